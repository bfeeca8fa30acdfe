// The operations of the file-system seam, and the process operations of the edit-safety sweep,
// under one set of names: the recording FakeFileSystem writes a call as "<name> <path>" and
// makes an operation fail by its name, and the sweep's processes count these operations in their
// operation index and name them in a case's description.
#pragma once

namespace selko::test {

enum class OpKind {
  Open,
  Read,
  Write,
  Flush,
  Seek,
  Size,
  Exists,
  Delete,
  Rename,
  Copy,
  Replace,
  Find,
  Stamp,
  Identity,
  Hold,
  Zone,
  Mkdir,
  Owner,
  Marked,
  Rights,
  Space,
  Probe,
  ClaimMarker,
  Pause,
  StartProcess,
};

// "open", "read", ..., "claim-marker", "pause", "start-process".
const char* NameOf(OpKind kind);

}  // namespace selko::test

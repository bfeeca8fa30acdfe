// Where the content of a container goes when it is released, and the release itself. A program
// goes to the path its caller names; a document goes into the release folder under a name of
// the module's own, followed by the stored name's extension.
#pragma once

#include <memory>
#include <string>

#include "app/run/RunFiles.h"
#include "formats/Container.h"
#include "formats/Progress.h"
#include "platform/Platform.h"

namespace selko {

struct ReleasePlace {
  // Where a program (a stored name with a program extension) is written.
  std::string programPath;
  // The folder, with its trailing separator, where a document is written.
  std::string directory;
  // The name under which a document is written, before its extension; a run that must not share
  // its file with another run passes a name of its own that still begins with
  // kReleasedDocumentName and a dot.
  std::string documentName{kReleasedDocumentName};
  // A document is written under its name followed by kReleasingSuffix, and moved to its name
  // only once it is whole and on the disk (the move flushed as well), so that a release cut
  // short by a fault, a kill or a power loss never passes for the document that the user may
  // have edited. A file that took the document's name meanwhile is not replaced: the release
  // fails, and the partial file goes.
  bool movedWhenWhole = false;
  // A document that an earlier reading released under the same name is deleted first, as a
  // reading of the container replaces the previous one's document; the new file is still made
  // afresh.
  bool replacesEarlierDocument = false;
};

struct Release {
  // True when `failureText` is one of the reader's failure texts.
  bool failed = false;
  std::string failureText;
  // The path of the released document; empty when the content went to the program path.
  std::string document;
  // A released program's stream, still open, shared with readers only.
  std::unique_ptr<Stream> program;
  // The content does not fit the free space where it was to go; `failureText` then says so in
  // the words the user is shown.
  bool noSpace = false;
};

// Releases the content of the container that `reader` has read the header of. A program is
// written to a new file that only the current user may open (OpenMode::CreatePrivate), shared
// with readers only; a document to such a file shared with no one. A file that has the name
// already (a leftover, a planted file or link) fails the release like an output that cannot be
// created. An
// extension that could name another file (see IsSafeFileNameSuffix) is refused like an output
// that cannot be created, with its failure text. Errors of the content are raised as
// ContainerReader raises them, the content size below 1 only once the output was created; the
// output then keeps what was written. A content that would leave less than the larger of 64 MiB
// and 1% of the output's volume free is refused before anything is written: a container can
// declare any size, and its content would fill the disk. Where the system does not tell the free
// space, a write that fails for lack of space (NoSpaceError) deletes the output and gives the
// same refusal. A released document is flushed to the disk before it is returned (a failure is
// raised as Stream::Flush raises it).
// `progress`, when given, is told how far the content has got.
Release ReleaseContent(FileSystem& files, ContainerReader& reader, const ReleasePlace& place,
                       Progress* progress = nullptr);

// True when `bytes` more in `directory` leave what a release leaves free on its volume: the
// larger of 64 MiB and 1% of it. Also true where the system does not tell the free space; a
// write that finds the disk full fails then instead.
bool RoomFor(FileSystem& files, const std::string& directory, int64_t bytes);

// Puts what the file at `path` holds, and its name in its folder, on the disk; false when it
// could not be opened or flushed.
bool FlushFile(FileSystem& files, const std::string& path);

}  // namespace selko

// One reading of a container as the module does it: the header, and in extract mode the content
// released by the module's rules (app/run/Release.h). For the tests of the reader and of the
// release, which state their cases as the result of such a reading.
#pragma once

#include <string>

#include "formats/Progress.h"
#include "platform/Platform.h"

namespace selko::test {

enum class ReadMode { Password, Extract };

struct ReadOutcome {
  // True when `text` is one of the reader's failure texts.
  bool failed = false;
  // Password mode: the stored password text, trimmed and not decoded. On failure the failure
  // text; empty after a release.
  std::string text;
  // Extract mode: the path of the released document; empty when the content went to the
  // program path.
  std::string releasedDocument;
};

// Reads the container at `containerPath`; extract mode releases a program to `programPath` and a
// document into `directory` as "TmpZuvFile" and its extension. `storedName` is set once the
// header was read. Raises what the reader and the release raise.
ReadOutcome ReadAndRelease(FileSystem& files, const std::string& containerPath,
                           const std::string& programPath, ReadMode mode,
                           const std::string& directory, std::string& storedName,
                           Progress* progress = nullptr);

}  // namespace selko::test

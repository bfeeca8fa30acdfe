// The container behind a protected program, extracted into a file as the module extracts it:
// the executable held with HoldExecutable, then ExtractPayloadToNewFile. For the tests that check
// the bytes that a protection or an append left behind the program.
#pragma once

#include <memory>
#include <string>

#include "formats/Payload.h"

namespace selko::test {

// Extracts the container behind `executablePath` into a new file at `payloadPath` and closes
// both; false when ExtractPayloadToNewFile fails or the executable cannot be opened.
inline bool ExtractPayloadFile(FileSystem& files, const std::string& executablePath,
                               const std::string& payloadPath, Progress* progress = nullptr) {
  const std::unique_ptr<Stream> executable = HoldExecutable(files, executablePath);
  return executable && ExtractPayloadToNewFile(files, *executable, payloadPath, progress);
}

}  // namespace selko::test

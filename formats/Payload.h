// The layout of a self-extracting protected program: the unlock module's executable, then a
// container of N bytes, then a 14-byte tail of the 32-bit little-endian length N + 4 and the
// ten bytes "ZuvEncrypt". The reader relies on the length alone, never on the marker.
#pragma once

#include <memory>
#include <string>

#include "formats/Progress.h"
#include "platform/Platform.h"

namespace selko {

// The executable at `executablePath` opened for reading while letting others only read it: as
// long as the stream is held, no one can change, rename or delete the file, so that what is read
// from it later is the file that was there at the open. nullptr when it cannot be opened.
std::unique_ptr<Stream> HoldExecutable(FileSystem& files, const std::string& executablePath);

// Copies the container behind the bytes of `executable` (held with HoldExecutable) into a new
// file at `payloadPath` made with OpenMode::CreatePrivate and shared with no one, and returns that
// file open at its start: the one copy that a caller checks and releases from, which no one can
// change meanwhile. The tail length L (a signed 32-bit number) places the container L + 10 bytes
// before the end, L - 4 bytes long. nullptr on any failure, a file under the name included; a
// file that the call created is then deleted. Nothing is raised. `progress`, when given, is told
// how far the copy has got.
std::unique_ptr<Stream> ExtractPayloadToNewFile(FileSystem& files, Stream& executable,
                                                const std::string& payloadPath,
                                                Progress* progress = nullptr);

// Appends the container at `containerPath` and the tail to the existing file at `headerPath`.
// False on any failure, a missing header file included (none is created then); a failure after
// the copy has begun leaves the header file partly extended. Nothing is raised.
bool AppendPayload(FileSystem& files, const std::string& containerPath,
                   const std::string& headerPath);

}  // namespace selko

#include "formats/Payload.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>

#include "base/ByteOrder.h"
#include "formats/StreamCopy.h"

namespace selko {
namespace {

constexpr std::string_view kTailMarker = "ZuvEncrypt";
constexpr int64_t kTailSize = 4 + static_cast<int64_t>(kTailMarker.size());

// The length of the container behind the executable's bytes; the stream is left at the
// container's start. nullopt when the tail does not fit the file.
std::optional<int64_t> FindContainer(Stream& executable) {
  if (executable.Seek(-kTailSize, SeekOrigin::End) < 0) return std::nullopt;
  std::array<unsigned char, 4> lengthBytes{};
  if (executable.Read(lengthBytes.data(), lengthBytes.size()) != lengthBytes.size())
    return std::nullopt;
  const auto tailLength = LoadLittleEndian<int32_t>(lengthBytes.data());
  if (tailLength < 4) return std::nullopt;

  int64_t fileSize = executable.Size();
  int64_t start = fileSize - (int64_t{tailLength} + 10);
  if (fileSize < 0 || start < 0) return std::nullopt;
  if (executable.Seek(start, SeekOrigin::Begin) != start) return std::nullopt;
  return int64_t{tailLength} - 4;
}

}  // namespace

std::unique_ptr<Stream> HoldExecutable(FileSystem& files, const std::string& executablePath) {
  return files.Open(executablePath, OpenMode::Read, ShareMode::Read);
}

std::unique_ptr<Stream> ExtractPayloadToNewFile(FileSystem& files, Stream& executable,
                                                const std::string& payloadPath,
                                                Progress* progress) {
  std::unique_ptr<Stream> payload;
  bool copied = false;
  try {
    const std::optional<int64_t> length = FindContainer(executable);
    if (length) payload = files.Open(payloadPath, OpenMode::CreatePrivate, ShareMode::None);
    copied = payload && CopyExactly(executable, *payload, *length, progress) &&
             payload->Seek(0, SeekOrigin::Begin) == 0;
  } catch (const std::exception&) {
    copied = false;
  }
  if (copied) return payload;
  if (payload) {
    payload.reset();
    files.DeleteFile(payloadPath);
  }
  return nullptr;
}

bool AppendPayload(FileSystem& files, const std::string& containerPath,
                   const std::string& headerPath) {
  try {
    std::unique_ptr<Stream> container = files.Open(containerPath, OpenMode::Read, ShareMode::None);
    if (!container) return false;
    // The header file must exist already; its bytes stay and the container goes behind them.
    std::unique_ptr<Stream> header =
        files.Open(headerPath, OpenMode::WriteExisting, ShareMode::None);
    if (!header) return false;
    if (header->Seek(0, SeekOrigin::End) < 0) return false;

    // The whole container, to its end.
    const int64_t containerSize =
        CopyBytes(*container, *header, std::numeric_limits<int64_t>::max());

    // The tail length counts the container and itself, kept to 32 bits.
    std::array<unsigned char, 4 + kTailMarker.size()> tail{};
    StoreLittleEndian(static_cast<uint32_t>(containerSize + 4), tail.data());
    std::copy(kTailMarker.begin(), kTailMarker.end(), tail.begin() + 4);
    header->Write(tail.data(), tail.size());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace selko

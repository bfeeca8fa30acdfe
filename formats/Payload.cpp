#include "formats/Payload.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <string_view>

#include "base/ByteOrder.h"
#include "formats/StreamCopy.h"

namespace selko {
namespace {

constexpr std::string_view kTailMarker = "ZuvEncrypt";
constexpr int64_t kTailSize = 4 + static_cast<int64_t>(kTailMarker.size());

// Writes the container bytes to the stream that `openOutput` gives once the tail has been read
// (nullptr fails the copy); false on any failure.
template <typename OpenOutput>
bool CopyContainerOut(FileSystem& files, const std::string& executablePath, OpenOutput openOutput,
                      Progress* progress) {
  // The system holds the running executable's image open, so others may read and write it.
  std::unique_ptr<Stream> executable =
      files.Open(executablePath, OpenMode::Read, ShareMode::ReadWrite);
  if (!executable) return false;

  if (executable->Seek(-kTailSize, SeekOrigin::End) < 0) return false;
  std::array<unsigned char, 4> lengthBytes{};
  if (executable->Read(lengthBytes.data(), lengthBytes.size()) != lengthBytes.size()) return false;
  const auto tailLength = LoadLittleEndian<int32_t>(lengthBytes.data());
  if (tailLength < 4) return false;

  int64_t fileSize = executable->Size();
  int64_t start = fileSize - (int64_t{tailLength} + 10);
  if (fileSize < 0 || start < 0) return false;
  if (executable->Seek(start, SeekOrigin::Begin) != start) return false;

  Stream* output = openOutput();
  if (!output) return false;
  return CopyExactly(*executable, *output, int64_t{tailLength} - 4, progress);
}

}  // namespace

bool ExtractPayload(FileSystem& files, const std::string& executablePath,
                    const std::string& payloadPath, Progress* progress) {
  std::string partialPath = payloadPath + kPartialPayloadSuffix;
  bool copied = false;
  try {
    std::unique_ptr<Stream> partial;
    copied = CopyContainerOut(
        files, executablePath,
        [&] {
          // Held exclusively, as the payload file is while it is written.
          partial = files.Open(partialPath, OpenMode::Create, ShareMode::None);
          return partial.get();
        },
        progress);
  } catch (const std::exception&) {
    copied = false;
  }
  if (copied && files.ReplaceFile(partialPath, payloadPath)) return true;
  if (files.FileExists(partialPath)) files.DeleteFile(partialPath);
  return false;
}

std::unique_ptr<Stream> ExtractPayloadToNewFile(FileSystem& files,
                                                const std::string& executablePath,
                                                const std::string& payloadPath,
                                                Progress* progress) {
  std::unique_ptr<Stream> payload;
  bool copied = false;
  try {
    copied = CopyContainerOut(
                 files, executablePath,
                 [&] {
                   FileError why = FileError::None;
                   payload = files.Open(payloadPath, OpenMode::CreatePrivate, ShareMode::None, why);
                   return payload.get();
                 },
                 progress) &&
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

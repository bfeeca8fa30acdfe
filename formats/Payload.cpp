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

// The running executable, opened and placed at the start of the container behind it, and the
// container's length; no stream when the tail does not fit the file.
struct ContainerInExecutable {
  std::unique_ptr<Stream> executable;
  int64_t length = 0;
};

ContainerInExecutable FindContainer(FileSystem& files, const std::string& executablePath) {
  // The system holds the running executable's image open, so others may read and write it.
  std::unique_ptr<Stream> executable =
      files.Open(executablePath, OpenMode::Read, ShareMode::ReadWrite);
  if (!executable) return {};

  if (executable->Seek(-kTailSize, SeekOrigin::End) < 0) return {};
  std::array<unsigned char, 4> lengthBytes{};
  if (executable->Read(lengthBytes.data(), lengthBytes.size()) != lengthBytes.size()) return {};
  const auto tailLength = LoadLittleEndian<int32_t>(lengthBytes.data());
  if (tailLength < 4) return {};

  int64_t fileSize = executable->Size();
  int64_t start = fileSize - (int64_t{tailLength} + 10);
  if (fileSize < 0 || start < 0) return {};
  if (executable->Seek(start, SeekOrigin::Begin) != start) return {};
  return {std::move(executable), int64_t{tailLength} - 4};
}

}  // namespace

bool ExtractPayload(FileSystem& files, const std::string& executablePath,
                    const std::string& payloadPath, Progress* progress) {
  std::string partialPath = payloadPath + kPartialPayloadSuffix;
  bool copied = false;
  try {
    ContainerInExecutable found = FindContainer(files, executablePath);
    // Held exclusively, as the payload file is while it is written.
    std::unique_ptr<Stream> partial =
        found.executable ? files.Open(partialPath, OpenMode::Create, ShareMode::None) : nullptr;
    copied = partial && CopyExactly(*found.executable, *partial, found.length, progress);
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
    ContainerInExecutable found = FindContainer(files, executablePath);
    FileError why = FileError::None;
    if (found.executable) payload = files.Open(payloadPath, OpenMode::CreatePrivate, ShareMode::None, why);
    copied = payload && CopyExactly(*found.executable, *payload, found.length, progress) &&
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

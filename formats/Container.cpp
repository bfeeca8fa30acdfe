#include "formats/Container.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/ByteOrder.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "formats/ByteBuffer.h"
#include "formats/StreamCopy.h"
#include "formats/ZlibStream.h"
#include "platform/TextEncoding.h"

namespace selko {
namespace {

constexpr std::string_view kMagic = "ZuvCompress";

// Text fields grow by at most this much per read, as the stream delivers their bytes.
constexpr size_t kTextChunkSize = size_t{1} << 16;

void ReadExactly(ZlibReader& reader, void* data, size_t count) {
  if (reader.Read(data, count) != count) throw Error(texts::kStreamReadError);
}

template <typename Integer>
Integer ReadLittleEndian(ZlibReader& reader) {
  std::array<unsigned char, sizeof(Integer)> bytes;
  ReadExactly(reader, bytes.data(), bytes.size());
  return LoadLittleEndian<Integer>(bytes.data());
}

// A text field of `length` bytes; a length of 0 or less gives an empty text.
std::string ReadText(ZlibReader& reader, int32_t length) {
  std::string text;
  if (length <= 0) return text;
  if (length > kMaxContainerTextLength) throw Error(texts::kContainerHeaderError);
  auto remaining = static_cast<size_t>(length);
  while (remaining > 0) {
    size_t piece = std::min(remaining, kTextChunkSize);
    size_t start = text.size();
    text.resize(start + piece);
    ReadExactly(reader, text.data() + start, piece);
    remaining -= piece;
  }
  return text;
}

template <typename Integer>
void AppendLittleEndian(std::string& text, Integer value) {
  std::array<unsigned char, sizeof(Integer)> bytes;
  StoreLittleEndian(value, bytes.data());
  text.append(bytes.begin(), bytes.end());
}

// The header's layout, read and written here alone.

// Reads the magic, the stored name and the stored-password text into `header`. Returns the
// reader's failure text when the stream is no container: kCompressedStreamFailedText when its
// first bytes cannot be read, kNotCompressedText when they are not the magic; empty otherwise.
// The fields after the magic raise as ContainerReader says.
std::string ReadHeaderFields(ZlibReader& reader, ContainerHeader& header) {
  // A stream shorter than the magic leaves zero bytes in its place, which fail the comparison.
  std::array<char, kMagic.size()> magic{};
  try {
    reader.Read(magic.data(), magic.size());
  } catch (const Error&) {
    return std::string(texts::kCompressedStreamFailedText);
  }
  if (std::string_view(magic.data(), magic.size()) != kMagic)
    return std::string(texts::kNotCompressedText);
  header.name = ReadText(reader, ReadLittleEndian<int32_t>(reader));
  header.storedPasswordAsStored = ReadText(reader, ReadLittleEndian<int32_t>(reader));
  header.storedPassword = Trimmed(header.storedPasswordAsStored);
  return {};
}

// The header that ReadHeaderFields and ContainerReader::ReadContentSize read.
std::string HeaderBytes(const std::string& name, const std::string& storedPassword,
                        int64_t contentSize) {
  std::string header(kMagic);
  AppendLittleEndian(header, static_cast<int32_t>(name.size()));
  header += name;
  AppendLittleEndian(header, static_cast<int32_t>(storedPassword.size()));
  header += storedPassword;
  AppendLittleEndian(header, contentSize);
  return header;
}

}  // namespace

ContainerReader::ContainerReader(FileSystem& files, const std::string& containerPath) {
  if (containerPath.empty() || !files.FileExists(containerPath)) {
    failureText_ = texts::kSourceMissingText;
    return;
  }
  // Held exclusively: another process that has the container open makes this open fail, and
  // no one changes the container while it is read.
  container_ = files.Open(containerPath, OpenMode::Read, ShareMode::None);
  if (!container_) {
    failureText_ = texts::SourceStreamFailedText(containerPath);
    return;
  }
  ReadHeader(*container_);
}

ContainerReader::ContainerReader(Stream& container) {
  ReadHeader(container);
}

void ContainerReader::ReadHeader(Stream& container) {
  reader_ =
      std::make_unique<ZlibReader>(container, BufferSizeFor(container.Size(), kZlibBufferSize));
  if (!reader_->Started()) {
    failureText_ = texts::kCompressedStreamFailedText;
    return;
  }
  failureText_ = ReadHeaderFields(*reader_, header_);
}

ContainerReader::~ContainerReader() = default;

int64_t ContainerReader::ReadContentSize() {
  return ReadLittleEndian<int64_t>(*reader_);
}

void ContainerReader::CopyContent(int64_t size, Stream& output, Progress* progress) {
  if (size <= 0) throw Error(texts::kContainerHeaderError);
  if (!CopyExactly(*reader_, output, size, progress)) throw Error(texts::kStreamReadError);
  reader_->Finish();
}

bool WriteContainerFile(FileSystem& files, const std::string& sourcePath,
                        const std::string& containerPath, const std::string& storedPassword,
                        const std::string& storedFileName, Progress* progress,
                        ShareMode sourceShare, OpenMode containerMode) {
  // The stored name is code page 936, whatever the path's characters: one that code page 936
  // lacks is stored as '?', and the released name, which takes only the extension, still opens.
  const std::string name =
      storedFileName.empty() ? CodePage936FromUtf8(sourcePath) : storedFileName;
  constexpr auto kMaxField = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  if (name.size() > kMaxField || storedPassword.size() > kMaxField) return false;

  if (sourcePath.empty() || !files.FileExists(sourcePath)) return false;
  if (files.FileExists(containerPath) && !files.DeleteFile(containerPath)) return false;

  std::unique_ptr<Stream> source = files.Open(sourcePath, OpenMode::Read, sourceShare);
  if (!source) return false;
  int64_t contentSize = source->Size();
  if (contentSize <= 0) return false;

  std::unique_ptr<Stream> container = files.Open(containerPath, containerMode, ShareMode::None);
  if (!container) return false;
  ZlibWriter writer(*container, BufferSizeFor(contentSize, kZlibBufferSize));
  if (!writer.Started()) return false;

  const std::string header = HeaderBytes(name, storedPassword, contentSize);
  writer.Write(header.data(), header.size());

  if (!CopyExactly(*source, writer, contentSize, progress)) throw Error(texts::kStreamReadError);
  writer.Finish();
  container->Flush();
  return true;
}

namespace {

// Where the content check copies a container's content: with `compared`, the bytes must be the
// next ones of that file, or the write raises; without it, they go nowhere.
class ContentCheck final : public Stream {
 public:
  explicit ContentCheck(Stream* compared) : compared_(compared) {}

  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* data, size_t count) override {
    if (!compared_) return;
    // The copy hands over pieces of one size, all but the last: one buffer serves them all.
    if (other_.size() < count) other_ = ByteBuffer(count);
    if (compared_->Read(other_.data(), count) != count ||
        std::memcmp(data, other_.data(), count) != 0)
      throw Error(texts::kStreamWriteError);
  }
  int64_t Seek(int64_t, SeekOrigin) override { return -1; }
  int64_t Size() override { return 0; }
  void Flush() override {}

 private:
  Stream* compared_;
  ByteBuffer other_{0};
};

// Reads the container through to the end of its zlib stream, as ContainerReader reads it; with
// `compared`, also checks that the content equals that file's bytes.
bool ReadThrough(FileSystem& files, const std::string& containerPath, Stream* compared) {
  // Other readers (another run comparing its document, a virus scanner) may read it meanwhile;
  // no one may change it.
  std::unique_ptr<Stream> container = files.Open(containerPath, OpenMode::Read, ShareMode::Read);
  if (!container) return false;
  try {
    ContainerReader reader(*container);
    if (reader.Failed()) return false;
    const int64_t contentSize = reader.ReadContentSize();
    if (contentSize <= 0) return false;
    if (compared && compared->Size() != contentSize) return false;
    ContentCheck check(compared);
    reader.CopyContent(contentSize, check);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::optional<ContainerFingerprint> ReadContainerFingerprint(FileSystem& files,
                                                             const std::string& containerPath) {
  // A zlib stream's two header bytes and its four check bytes at the least.
  constexpr int64_t kShortestStream = 6;
  try {
    auto container = files.Open(containerPath, OpenMode::Read, ShareMode::ReadWrite);
    if (!container) return std::nullopt;
    const int64_t size = container->Size();
    if (size < kShortestStream || container->Seek(size - 4, SeekOrigin::Begin) != size - 4)
      return std::nullopt;
    std::array<unsigned char, 4> check{};
    if (container->Read(check.data(), check.size()) != check.size()) return std::nullopt;
    // The stream stores its check value with the most significant byte first.
    const uint32_t value = uint32_t{check[0]} << 24 | uint32_t{check[1]} << 16 |
                           uint32_t{check[2]} << 8 | uint32_t{check[3]};
    return ContainerFingerprint{size, value};
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool IsCompleteContainer(FileSystem& files, const std::string& containerPath) {
  return ReadThrough(files, containerPath, nullptr);
}

bool ContainerHoldsFile(FileSystem& files, const std::string& containerPath,
                        const std::string& filePath) {
  std::unique_ptr<Stream> file = files.Open(filePath, OpenMode::Read, ShareMode::ReadWrite);
  return file && ReadThrough(files, containerPath, file.get());
}

}  // namespace selko

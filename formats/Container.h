// The protected-content container: one zlib stream holding the magic "ZuvCompress", the stored
// name, the stored-password text, a 64-bit content size and the content, all integers
// little-endian:
//
//   "ZuvCompress" | N (int32) | name (N bytes) | M (int32) | password (M bytes) | S (int64) | S
//   bytes
//
// The writer compresses at level 0, so a container is as long as these bytes plus 5 bytes per
// stored block, 2 bytes of zlib header and 4 bytes of Adler-32 value. Content passes through in
// chunks; neither direction holds a whole content in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formats/Progress.h"
#include "platform/Platform.h"

namespace selko {

class ZlibReader;

// The header fields before the content size, as the reader found them.
struct ContainerHeader {
  // The stored name exactly as stored: code page 936 bytes.
  std::string name;
  // The stored-password text, trimmed and not decoded.
  std::string storedPassword;
  // The stored-password text byte for byte, blanks and all: what a container written again in
  // this one's place stores, so that the password that opened it still does.
  std::string storedPasswordAsStored;
};

// The longest name or stored-password text the reader accepts. Real ones are a path and the hex
// text of a typed password, far below this; the bound keeps a forged length from making the
// reader collect a text of up to 2 GiB that a small compressed file can expand to.
inline constexpr int32_t kMaxContainerTextLength = 1 << 20;

// Reads one container: first its header, then, when the caller wants it, the content into a
// stream that the caller opens. The container stays open, shared with no one, for as long as
// the reader lives, so that what the header said still holds when the content is copied; it is
// closed when the reader goes, also when the constructor raises.
class ContainerReader {
 public:
  // Opens `containerPath` and reads the header. Failures up to the magic check are kept as one
  // of the reader's failure texts (base/Texts.h); every error after it is raised as
  // Error: texts::kStreamReadError when the stream ends inside the header,
  // texts::kCompressedDataError for damaged data, texts::kContainerHeaderError for a text longer
  // than kMaxContainerTextLength.
  ContainerReader(FileSystem& files, const std::string& containerPath);
  // Reads the container that begins at the position of `container`, a stream that the caller
  // holds open for as long as the reader lives; failures after the open are kept and raised as
  // above.
  explicit ContainerReader(Stream& container);
  ~ContainerReader();
  ContainerReader(const ContainerReader&) = delete;
  ContainerReader& operator=(const ContainerReader&) = delete;

  bool Failed() const { return !failureText_.empty(); }
  // The reader's failure text; empty when the header was read.
  const std::string& FailureText() const { return failureText_; }
  // The header; only when the read did not fail.
  const ContainerHeader& Header() const { return header_; }

  // Reads the content size, the last field of the header. It is read only by a caller that
  // wants the content, so that a container that ends after its stored password still gives its
  // name and password. Raises as the constructor does.
  int64_t ReadContentSize();
  // Copies the content of `size` bytes (as ReadContentSize gave it) into `output` and checks
  // the end of the zlib stream. Raises Error: texts::kContainerHeaderError for a size below 1,
  // texts::kStreamReadError when the content ends early, texts::kStreamWriteError when the output
  // refuses bytes, texts::kCompressedDataError for damaged data, a wrong check value or content
  // beyond the size. `progress`, when given, is told how far the content has got.
  void CopyContent(int64_t size, Stream& output, Progress* progress = nullptr);

 private:
  // Reads the header from `container`, which outlives the reader.
  void ReadHeader(Stream& container);

  std::string failureText_;
  ContainerHeader header_;
  // Declared in this order so that the zlib reader goes before the container under it.
  std::unique_ptr<Stream> container_;
  std::unique_ptr<ZlibReader> reader_;
};

// Writes a container of the file at `sourcePath` to `containerPath`, storing `storedFileName`
// (code page 936) as the name byte for byte, or, when it is empty, `sourcePath` converted to code
// page 936 ('?' for a character that it lacks), and `storedPassword` unchanged. An existing
// container is deleted first, even when the call then fails. False, before anything is
// compressed, for an empty or missing source, a container that cannot be deleted or created, a
// source that cannot be opened or is empty, and a compressor that cannot start. Errors while
// compressing, or while the finished container is flushed to the disk, are raised as Error
// once everything is closed; the partial container stays. `progress`, when given, is told how
// far the content has got. The source is read sharing it as `sourceShare` says: with no one by
// default, so that the content cannot change under the reading. The container is created as
// `containerMode` says: OpenMode::CreatePrivate for a temporary container that only the current
// user may open, which a file that takes its name after the deletion makes fail.
bool WriteContainerFile(FileSystem& files, const std::string& sourcePath,
                        const std::string& containerPath, const std::string& storedPassword,
                        const std::string& storedFileName, Progress* progress = nullptr,
                        ShareMode sourceShare = ShareMode::None,
                        OpenMode containerMode = OpenMode::Create);

// A fingerprint of a container's content, by which its versions are told apart by their bytes
// rather than by the clock: its size and the Adler-32 value that ends its zlib stream, the check
// value of everything it holds. Two containers of one fingerprint hold the same name, password and
// content but for a chance of one in four billion; a change of time zone or daylight-saving time,
// which moves the last-write time that FAT media keep, changes nothing, and neither does a copy.
struct ContainerFingerprint {
  int64_t size = 0;
  uint32_t checkValue = 0;
  bool operator==(const ContainerFingerprint&) const = default;
};

// The fingerprint of the file at `containerPath`, read without keeping others from reading or
// writing it; nullopt when it cannot be read or is too short to be a container.
std::optional<ContainerFingerprint> ReadContainerFingerprint(FileSystem& files,
                                                             const std::string& containerPath);

// True when the file at `containerPath` is a whole container: every header field and every
// content byte can be read, and the zlib stream ends there with the right Adler-32 value.
// Raises nothing; a file that cannot be opened is no whole container.
bool IsCompleteContainer(FileSystem& files, const std::string& containerPath);

// True when the container at `containerPath` is whole and its content is exactly the bytes of
// the file at `filePath`.
bool ContainerHoldsFile(FileSystem& files, const std::string& containerPath,
                        const std::string& filePath);

}  // namespace selko

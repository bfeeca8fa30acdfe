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
#include <string>
#include <string_view>

#include "formats/NameRules.h"
#include "formats/Progress.h"
#include "platform/Platform.h"

namespace selko {

enum class ContainerMode { Password, Extract };

struct ContainerReadResult {
  // True when `text` is one of the reader's failure texts (base/Texts.h).
  bool failed = false;
  // Password mode: the stored password text, trimmed and not decoded. On failure the failure
  // text; empty after an extraction.
  std::string text;
  // Extract mode: the path of the released document; empty when the content went to the
  // program path.
  std::string releasedDocument;
};

// The longest name or stored-password text the reader accepts. Real ones are a path and the hex
// text of a typed password, far below this; the bound keeps a forged length from making the
// reader collect a text of up to 2 GiB that a small compressed file can expand to.
inline constexpr int32_t kMaxContainerTextLength = 1 << 20;

// Reads the container at `containerPath`. Failures up to the magic check and a failure to
// create the output file come back as failure texts. After the magic check `storedFileName` is
// set to the name exactly as stored. Extract mode writes the content to `programPath` when the
// trimmed name has a program extension, otherwise to `moduleDirectory` + `documentName` + the
// extension (a run that must not share its file with another run passes a name of its own that
// still begins with kReleasedDocumentName and a dot); an extension that could name another file
// (see IsSafeFileNameSuffix) is treated as an output file that cannot be created. Every other error
// after the magic check is raised as Error: kStreamReadError when the stream ends before the header
// or the content does, kStreamWriteError when the output refuses bytes, kCompressedDataError for
// damaged data or a wrong check value, kContainerHeaderError for impossible header fields. Every
// file is closed before the call returns or raises; the output keeps what was written. A
// program is written to a file created afresh, which fails when `programPath` exists, shared
// with readers only; when `heldProgram` is given, a released program's stream is handed over
// there, still open, instead of being closed.
// `progress`, when given, is told how far the content has got.
ContainerReadResult ReadContainerFile(FileSystem& files, const std::string& containerPath,
                                      const std::string& programPath, ContainerMode mode,
                                      const std::string& moduleDirectory,
                                      std::string& storedFileName,
                                      std::string_view documentName = kReleasedDocumentName,
                                      Progress* progress = nullptr,
                                      std::unique_ptr<Stream>* heldProgram = nullptr);

// Writes a container of the file at `sourcePath` to `containerPath`, storing `storedFileName`
// as the name, or `sourcePath` when it is empty, and `storedPassword` unchanged. An existing
// container is deleted first, even when the call then fails. False, before anything is
// compressed, for an empty or missing source, a container that cannot be deleted or created, a
// source that cannot be opened or is empty, and a compressor that cannot start. Errors while
// compressing, or while the finished container is flushed to the disk, are raised as Error
// once everything is closed; the partial container stays. `progress`, when given, is told how
// far the content has got.
bool WriteContainerFile(FileSystem& files, const std::string& sourcePath,
                        const std::string& containerPath, const std::string& storedPassword,
                        const std::string& storedFileName, Progress* progress = nullptr);

// True when the file at `containerPath` is a whole container: every header field and every
// content byte can be read, and the zlib stream ends there with the right Adler-32 value.
// Raises nothing; a file that cannot be opened is no whole container.
bool IsCompleteContainer(FileSystem& files, const std::string& containerPath);

// True when the container at `containerPath` is whole and its content is exactly the bytes of
// the file at `filePath`.
bool ContainerHoldsFile(FileSystem& files, const std::string& containerPath,
                        const std::string& filePath);

}  // namespace selko

// zlib streams (RFC 1950) layered over a Stream: a compressing writer and a decompressing
// reader. They never open files themselves, so they run over any Stream, memory included.
// Each owns its zlib state and releases it in its destructor.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "formats/ByteBuffer.h"
#include "platform/Platform.h"

namespace selko {

// The largest buffer between a zlib stream and its file. Large enough that level 0 copies whole
// stored blocks straight between the caller's buffer and this one, small enough that a call
// stays far below a few MiB of memory.
inline constexpr size_t kZlibBufferSize = size_t{1} << 20;

// Compresses at level 0 (stored blocks only) with a 32 KiB window and memory level 8.
class ZlibWriter {
 public:
  explicit ZlibWriter(Stream& output, size_t bufferSize = kZlibBufferSize);
  ~ZlibWriter();
  ZlibWriter(const ZlibWriter&) = delete;
  ZlibWriter& operator=(const ZlibWriter&) = delete;

  // False when zlib could not start; the writer must not be used then.
  bool Started() const { return started_; }
  // Raises Error with kStreamWriteError when the output refuses bytes.
  void Write(const void* data, size_t count);
  // Ends the stream: the remaining blocks and the Adler-32 value go to the output.
  void Finish();

 private:
  void Deflate(int flush);
  void FlushBuffer();

  Stream& output_;
  z_stream zlib_{};
  ByteBuffer buffer_;
  bool started_ = false;
};

// Decompresses a zlib stream read from the input's current position.
class ZlibReader {
 public:
  explicit ZlibReader(Stream& input, size_t bufferSize = kZlibBufferSize);
  ~ZlibReader();
  ZlibReader(const ZlibReader&) = delete;
  ZlibReader& operator=(const ZlibReader&) = delete;

  // False when zlib could not start; the reader must not be used then.
  bool Started() const { return started_; }
  // Reads up to `count` decompressed bytes. Fewer come back only when the zlib stream or the
  // input has ended. Raises Error with kCompressedDataError for damaged data, and passes on
  // the input's errors.
  size_t Read(void* data, size_t count);
  // Reads on to the end of the zlib stream, which verifies its Adler-32 value. Raises Error with
  // kCompressedDataError when decompressed bytes remain or the check fails, and with
  // kStreamReadError when the input ends first.
  void Finish();
  // True once the zlib stream has ended and its check value has been verified.
  bool Ended() const { return ended_; }

 private:
  Stream& input_;
  z_stream zlib_{};
  ByteBuffer buffer_;
  bool started_ = false;
  bool ended_ = false;
  bool inputEnded_ = false;
};

}  // namespace selko

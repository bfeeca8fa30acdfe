/*
 * Passes bytes through zlib between a caller and a Stream, with one buffer on the Stream's side.
 * The writer hands that buffer on whenever it is full, and its Finish must come last, because the
 * destructor frees zlib's state but writes nothing. The reader refills its buffer once zlib has
 * used it up, and its Finish confirms that the zlib stream really ended.
 */
#include "formats/ZlibStream.h"

#include <algorithm>
#include <climits>

#include "base/Error.h"
#include "base/Texts.h"

namespace selko {
namespace {

// zlib counts in 32-bit unsigned integers; larger requests are served in pieces of this size.
constexpr size_t kMaxZlibCount = UINT_MAX;
// A buffer always has room for some progress of zlib.
constexpr size_t kMinBufferSize = 64;

}  // namespace

ZlibWriter::ZlibWriter(Stream& output, size_t bufferSize)
    : output_(output), buffer_(std::clamp(bufferSize, kMinBufferSize, kMaxZlibCount)) {
  started_ = deflateInit2(&zlib_, 0, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  zlib_.next_out = buffer_.data();
  zlib_.avail_out = static_cast<uInt>(buffer_.size());
}

ZlibWriter::~ZlibWriter() {
  if (started_) deflateEnd(&zlib_);
}

void ZlibWriter::FlushBuffer() {
  size_t pending = buffer_.size() - zlib_.avail_out;
  if (pending > 0) output_.Write(buffer_.data(), pending);
  zlib_.next_out = buffer_.data();
  zlib_.avail_out = static_cast<uInt>(buffer_.size());
}

void ZlibWriter::Deflate(int flush) {
  for (;;) {
    if (zlib_.avail_out == 0) FlushBuffer();
    int result = deflate(&zlib_, flush);
    if (result == Z_STREAM_END) return;
    // Z_BUF_ERROR only means that no progress was possible. Without a flush the call returns once
    // the input is used up; with Z_FINISH only Z_STREAM_END ends the loop.
    if (result != Z_OK && result != Z_BUF_ERROR) throw Error(texts::kStreamWriteError);
    if (flush == Z_NO_FLUSH && zlib_.avail_in == 0) return;
  }
}

void ZlibWriter::Write(const void* data, size_t count) {
  auto* next = static_cast<const unsigned char*>(data);
  while (count > 0) {
    size_t piece = std::min(count, kMaxZlibCount);
    zlib_.next_in = const_cast<unsigned char*>(next);
    zlib_.avail_in = static_cast<uInt>(piece);
    Deflate(Z_NO_FLUSH);
    next += piece;
    count -= piece;
  }
}

void ZlibWriter::Finish() {
  zlib_.next_in = nullptr;
  zlib_.avail_in = 0;
  Deflate(Z_FINISH);
  // The last blocks and the check value may still lie in a partly filled buffer.
  FlushBuffer();
}

ZlibReader::ZlibReader(Stream& input, size_t bufferSize)
    : input_(input), buffer_(std::clamp(bufferSize, kMinBufferSize, kMaxZlibCount)) {
  started_ = inflateInit(&zlib_) == Z_OK;
}

ZlibReader::~ZlibReader() {
  if (started_) inflateEnd(&zlib_);
}

size_t ZlibReader::Read(void* data, size_t count) {
  auto* next = static_cast<unsigned char*>(data);
  size_t done = 0;
  while (done < count && !ended_) {
    if (zlib_.avail_in == 0) {
      if (inputEnded_) break;
      size_t got = input_.Read(buffer_.data(), buffer_.size());
      if (got == 0) {
        inputEnded_ = true;
        break;
      }
      zlib_.next_in = buffer_.data();
      zlib_.avail_in = static_cast<uInt>(got);
    }
    size_t piece = std::min(count - done, kMaxZlibCount);
    zlib_.next_out = next + done;
    zlib_.avail_out = static_cast<uInt>(piece);
    int result = inflate(&zlib_, Z_NO_FLUSH);
    // zlib leaves the unused room in avail_out: of a piece of 100 with 30 left, 70 bytes arrived.
    done += piece - zlib_.avail_out;
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result == Z_BUF_ERROR) {
      // No progress was possible without more input; the next round reads it.
      if (zlib_.avail_in != 0) throw Error(texts::kCompressedDataError);
    } else if (result != Z_OK) {
      throw Error(texts::kCompressedDataError);
    }
  }
  zlib_.next_out = nullptr;
  zlib_.avail_out = 0;
  return done;
}

void ZlibReader::Finish() {
  unsigned char extra[64];
  while (!ended_) {
    // The caller may have all the content while the check value is still unread, so one more Read
    // is needed. A byte from it is surplus content; nothing, without the stream's end, means the
    // input stopped early.
    if (Read(extra, sizeof extra) != 0) throw Error(texts::kCompressedDataError);
    if (!ended_) throw Error(texts::kStreamReadError);
  }
}

}  // namespace selko

// The one loop that moves bytes between streams: file to file, zlib stream to file and file to
// zlib stream. A source has `size_t Read(void*, size_t)` that returns 0 at its end and a sink
// has `void Write(const void*, size_t)` that takes every byte or raises, as Stream does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "formats/ByteBuffer.h"
#include "formats/Progress.h"

namespace selko {

// The largest buffer that bytes pass through on their way from a source to a sink.
inline constexpr size_t kCopyBufferSize = size_t{1} << 20;

// Moves bytes from `source` to `sink` until `count` bytes have gone or a read returns nothing,
// and returns how many went. Errors of either side pass through. `progress`, when given, is told
// after every piece.
template <typename Source, typename Sink>
int64_t CopyBytes(Source& source, Sink& sink, int64_t count, Progress* progress = nullptr) {
  ByteBuffer buffer(BufferSizeFor(count, kCopyBufferSize));
  int64_t done = 0;
  while (done < count) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, buffer.size()));
    const size_t got = source.Read(buffer.data(), want);
    if (got == 0) break;
    sink.Write(buffer.data(), got);
    done += static_cast<int64_t>(got);
    if (progress) progress->Advance(done, count);
  }
  return done;
}

// Moves exactly `count` bytes; false when the source ends first, after what it gave was written.
template <typename Source, typename Sink>
bool CopyExactly(Source& source, Sink& sink, int64_t count, Progress* progress = nullptr) {
  return CopyBytes(source, sink, count, progress) == count;
}

}  // namespace selko

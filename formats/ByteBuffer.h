// A heap buffer whose bytes start uninitialised: streams fill it before anything reads it, and
// zero-filling a megabyte for a file of a few bytes would cost more than the file itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace selko {

class ByteBuffer {
 public:
  explicit ByteBuffer(size_t size)
      : bytes_(std::make_unique_for_overwrite<unsigned char[]>(size)), size_(size) {}

  unsigned char* data() { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_;
};

// A buffer size for moving `expected` bytes (negative when unknown): no larger than needed, and
// between 512 bytes and `largest`.
inline size_t BufferSizeFor(int64_t expected, size_t largest) {
  constexpr size_t kSmallest = 512;
  if (expected < 0 || static_cast<uint64_t>(expected) >= largest) return largest;
  return std::max(static_cast<size_t>(expected), kSmallest);
}

}  // namespace selko

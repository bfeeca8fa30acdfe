// A Stream over bytes in memory, for running the layered streams without files. It can be told
// to refuse writes beyond a size, as a full disk does.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "base/Error.h"
#include "base/Texts.h"
#include "platform/Platform.h"

namespace selko::test {

class MemoryStream final : public Stream {
 public:
  explicit MemoryStream(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  const std::string& Bytes() const { return bytes_; }
  // Writes that would make the bytes longer than this raise texts::kStreamWriteError.
  size_t capacity = std::numeric_limits<size_t>::max();
  // Reads never deliver more than this many bytes at once, as a pipe or a slow file may not.
  size_t readPiece = std::numeric_limits<size_t>::max();

  size_t Read(void* buffer, size_t count) override {
    size_t got = std::min({count, bytes_.size() - position_, readPiece});
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return got;
  }
  void Write(const void* buffer, size_t count) override {
    if (position_ + count > capacity) throw Error(texts::kStreamWriteError);
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t target =
        (origin == SeekOrigin::Begin ? 0 : static_cast<int64_t>(bytes_.size())) + offset;
    if (target < 0) return -1;
    position_ = static_cast<size_t>(target);
    return target;
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  void Flush() override {}

 private:
  std::string bytes_;
  size_t position_ = 0;
};

}  // namespace selko::test

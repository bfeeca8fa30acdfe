// How far a long copy of file content has got. The copies that move a whole content (container
// read and write) tell it after every piece, so that a window on the same thread can keep
// answering and show the progress; a copy without one runs just the same.
#pragma once

#include <cstdint>

namespace selko {

class Progress {
 public:
  virtual ~Progress() = default;
  // `done` of `total` bytes have been moved; called after each piece, `done` growing to `total`.
  virtual void Advance(int64_t done, int64_t total) = 0;
};

}  // namespace selko

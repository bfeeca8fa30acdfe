// The project's own error type: what an operation raises to its caller instead of returning a
// result. It is caught in one place, around the dispatch of window events, and shown in the
// standard error box.
#pragma once

#include <stdexcept>
#include <string>

namespace selko {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Messages that streams raise; callers and tests compare them exactly.
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

}  // namespace selko

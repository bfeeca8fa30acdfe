// The project's own error type: what an operation raises to its caller instead of returning a
// result. It is caught in one place, around the dispatch of window events, and shown in the
// standard error box.
#pragma once

#include <exception>
#include <string>

namespace selko {

// It keeps its text itself rather than deriving from std::runtime_error, whose copy-on-write
// text brings a second string implementation into the module.
class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Messages that streams raise; callers and tests compare them exactly.
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

}  // namespace selko

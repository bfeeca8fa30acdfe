// The project's own error type. An operation raises Error to its caller instead of returning a
// result; it is caught in one place, around the dispatch of window events, and its message is
// shown in the standard error box. The messages are texts of the catalog (base/Texts.h), which
// callers and tests compare exactly.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace selko {

// It keeps its text itself rather than deriving from std::runtime_error, whose copy-on-write
// text brings a second string implementation into the module.
class Error : public std::exception {
 public:
  // `systemCode` is the system's own code for the failure (GetLastError(), errno, a registry
  // call's status), kept for diagnosis beside the message; 0 when the system gave none.
  explicit Error(std::string message, uint32_t systemCode = 0)
      : message_(std::move(message)), systemCode_(systemCode) {}
  const char* what() const noexcept override { return message_.c_str(); }

  uint32_t SystemCode() const noexcept { return systemCode_; }

 private:
  std::string message_;
  uint32_t systemCode_;
};

// Raised by a stream's write when the volume has no room left for the bytes, or the user's quota
// is used up; its message is the write error's. The release tells it apart from other write
// errors, to say so in the words of the free-space check.
class NoSpaceError : public Error {
 public:
  using Error::Error;
};

}  // namespace selko

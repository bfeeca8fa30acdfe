// The project's own error type. An operation raises Error to its caller instead of returning a
// result. An error that no unit handles reaches the dispatch of window events (app/win32), which
// shows it in the standard error box. Below that, a unit catches an error only where
// the error is one of its own outcomes, and then turns it into a result or raises it again once it
// has cleaned up: formats/ closes or deletes what it made and raises the error again, a file that
// cannot be read counts as unreadable (the recovery record), a fault of a process start is a false
// result (the launcher), and the write-back and the start-up recovery keep the user's edits
// whatever failed. The document run, which goes on while its dialog is hidden, shows a fault in
// the standard error box itself (Dialog::ShowFault) and then keeps the edits. The messages are
// texts of the catalog (base/Texts.h), which callers and tests compare exactly.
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

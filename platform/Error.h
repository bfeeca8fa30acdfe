// The project's own error type and the catalog of what it raises. An operation raises Error to
// its caller instead of returning a result; it is caught in one place, around the dispatch of
// window events, and its message is shown in the standard error box. Callers and tests compare
// the messages exactly, so every message is written here once.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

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

// A stream could not read or write: the system refused, or (for the readers of the formats) the
// bytes ended before the layout did.
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

// The zlib reader met damaged data: a bad block, a preset dictionary, a wrong Adler-32 value, or
// decompressed bytes beyond the declared end.
inline constexpr const char* kCompressedDataError = "Compressed data error";

// A container header field cannot belong to a container: a name or password text longer than
// kMaxContainerTextLength, or a content size below 1.
inline constexpr const char* kContainerHeaderError = "Invalid container header";

// RC6Init was given a key length outside 1 to 256 bytes.
inline constexpr const char* kRC6KeyLengthError = "RC6: Key length must be between 1 and 256 bytes";

// The registry refused to store the value `valueName`.
inline std::string SetDataError(std::string_view valueName) {
  return "Failed to set data for '" + std::string(valueName) + "'";
}

// The registry refused to give the default value of `keyPath`.
inline std::string GetDataError(std::string_view keyPath) {
  return "Failed to get data for '" + std::string(keyPath) + "'";
}

// The default value of `keyPath` is not text.
inline std::string InvalidDataTypeError(std::string_view keyPath) {
  return "Invalid data type for '" + std::string(keyPath) + "'";
}

}  // namespace selko

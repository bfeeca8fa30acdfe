// Hexadecimal digits of the stored-password text, of the key setting, of the names in a version
// resource and of the names that the module gives its markers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace selko {

// The digits that stored texts are written with: upper case only.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Appends the lowest `digits` hexadecimal digits of `value` to `text`, high one first, upper case:
// AppendUpperHex(text, 0x4F, 4) appends "004F".
inline void AppendUpperHex(std::string& text, uint64_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += kUpperHexDigits[(value >> shift) & 0xF];
}

// The value 0 to 15 of a hexadecimal digit, upper or lower case, or -1 for any other character.
constexpr int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// Reads the first 2 * `count` characters of `hex`, which must have that many, as `count` bytes,
// each written as two digits, high one first. False when a character is not a digit; the bytes
// before it are written then.
constexpr bool ParseHexPairs(std::string_view hex, uint8_t* bytes, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    const int high = HexDigitValue(hex[2 * n]);
    const int low = HexDigitValue(hex[2 * n + 1]);
    if (high < 0 || low < 0) return false;
    bytes[n] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace selko

// Hexadecimal digits of the stored-password text and of the key setting.
#pragma once

namespace selko {

// The digits that stored texts are written with: upper case only.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The value 0 to 15 of a hexadecimal digit, upper or lower case, or -1 for any other character.
constexpr int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

}  // namespace selko

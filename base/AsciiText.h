// Rules on the module's own text, UTF-8, in which every byte below 0x80 is an ASCII character of
// its own: no byte of a character beyond ASCII can be taken for one.
#pragma once

#include <string>
#include <string_view>

namespace selko {

// The ASCII capitals A to Z mapped to their small letters; every other character unchanged.
inline std::string AsciiLowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace selko

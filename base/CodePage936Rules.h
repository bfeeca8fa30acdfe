// How 8-bit code page 936 text is read byte by byte: a lead byte (0x81 to 0xFE) takes the next
// byte with it as one double-byte character, so a trail byte that happens to equal an ASCII
// letter, '\\' or '.' is part of its character and never read as that ASCII character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selko {

// True for the first byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// True for a byte that can follow a lead byte in a double-byte character.
constexpr bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// Calls `visit(position, byte)` for every single-byte character of `text`, skipping the two
// bytes of each double-byte character. A lead byte at the very end stands alone.
template <typename Visit>
void ForEachSingleByte(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    visit(i, byte);
  }
}

// The ASCII capitals A to Z mapped to their small letters; every other byte unchanged, and so
// both bytes of every double-byte character, whose trail byte can be a capital letter.
std::string LowerCased(std::string_view text);

}  // namespace selko

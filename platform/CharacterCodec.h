// The one step of the conversions of platform/TextEncoding.h that needs the system's tables:
// a single character from one encoding to the other. Each platform implements it.
#pragma once

#include <string>
#include <string_view>

namespace selko {

// Appends the UTF-8 form of one non-ASCII character of code page 936 (one or two bytes) to
// `out`; false, with `out` unchanged, when the bytes are no character.
bool AppendUtf8OfCodePage936Character(std::string_view character, std::string& out);

// Appends the code page 936 form of one non-ASCII character in UTF-8 to `out`; false, with `out`
// unchanged, when code page 936 has none.
bool AppendCodePage936OfUtf8Character(std::string_view character, std::string& out);

}  // namespace selko

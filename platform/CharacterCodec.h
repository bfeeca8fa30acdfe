// The one step of the conversions of platform/TextEncoding.h that needs the system's tables:
// a single character from one encoding to the other. Each platform implements it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selko {

// The UTF-8 form of one non-ASCII character of code page 936 (one or two bytes); nullopt when the
// bytes are no character.
std::optional<std::string> Utf8OfCodePage936Character(std::string_view character);

// The code page 936 form of one non-ASCII character in UTF-8; nullopt when code page 936 has none.
std::optional<std::string> CodePage936OfUtf8Character(std::string_view character);

}  // namespace selko

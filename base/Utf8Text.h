// The shape of UTF-8, the module's own text: which bytes form a character. Converting between it
// and other encodings is the platform's (platform/TextEncoding.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace selko {

// U+FFFD in UTF-8: what stands for bytes that are no character.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence that begins at `at`; 0 when the bytes there are no UTF-8.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// True when `text` is UTF-8 throughout.
bool IsUtf8(std::string_view text);

}  // namespace selko

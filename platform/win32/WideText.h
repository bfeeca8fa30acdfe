// Conversions between the module's UTF-8 texts and the system's UTF-16: every text that crosses
// the seam to the system goes through them.
#pragma once

#include <string>
#include <string_view>

namespace selko {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace selko

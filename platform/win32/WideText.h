// Conversions between the module's 8-bit texts and the system's UTF-16.
#pragma once

#include <string>

namespace selko {

// The module's own texts are code page 936 bytes; shown through the wide API they read
// correctly whatever the system's ANSI code page is.
std::wstring WideFromCodePage936(const std::string& text);
// Text that the system gives in UTF-16, in the system's ANSI code page (what the ANSI calls use).
std::string AnsiFromWide(const std::wstring& text);
std::wstring WideFromAnsi(const std::string& text);

}  // namespace selko

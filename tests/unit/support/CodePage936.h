// Converts UTF-8 text to code page 936 with the platform's own converter (iconv natively, the
// system's code-page tables on Windows), so that the project's byte literals can be compared
// with the Chinese text they stand for.
#pragma once

#include <string>

namespace selko::test {

std::string CodePage936FromUtf8(const std::string& utf8);

}  // namespace selko::test

// Text inside the module is UTF-8: paths, the catalog of texts, the messages. Code page 936 is
// the encoding of what the formats fix (a container's stored name, the stored password); these
// functions convert where the two meet. The Win32 build converts with the system's tables, the
// native build with iconv.
#pragma once

#include <string>
#include <string_view>

#include "base/Utf8Text.h"

namespace selko {

// `text`, code page 936 read by its double-byte rules, in UTF-8. A byte, or a pair of bytes, that
// is no character of code page 936 becomes kReplacementCharacter.
std::string Utf8FromCodePage936(std::string_view text);

// `text`, UTF-8, in code page 936. A character that code page 936 cannot hold, and a byte that is
// no UTF-8, becomes '?', and `replaced` (when given) is set.
std::string CodePage936FromUtf8(std::string_view text, bool* replaced = nullptr);

}  // namespace selko

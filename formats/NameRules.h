// The rules of a container's stored name: code page 936 text, read as base/CodePage936Rules.h
// says (a trail byte that happens to equal '\\' or '.' is never a separator or a dot). Its
// extension is converted to UTF-8 before it becomes part of a name; the rules on paths and names
// in UTF-8 are base/PathRules.h.
#pragma once

#include <string>
#include <string_view>

namespace selko {

// The suffix of a protected document's container: "report.doc" is protected as
// "report.doc.zuvec".
inline constexpr std::string_view kDocumentContainerSuffix = ".zuvec";

// The extension of code page 936 text, as Extension (base/PathRules.h) takes it of UTF-8: its
// double-byte characters count as whole characters.
std::string CodePage936Extension(std::string_view name);

// The extension under which the content of a container with `storedName` is released: that of
// the trimmed stored name, taken by the rules of code page 936 and converted to UTF-8. Bytes that
// are no character of code page 936 become U+FFFD, which IsSafeFileNameSuffix refuses.
std::string ReleasedExtension(std::string_view storedName);

// True for ".exe", ".com" and ".bat" in any ASCII case, in either encoding.
bool IsProgramExtension(std::string_view extension);

}  // namespace selko

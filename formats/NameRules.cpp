/*
 * Takes the extension of a stored name by the rules of code page 936 and tells whether an
 * extension is a program's.
 */
#include "formats/NameRules.h"

#include <array>

#include "base/AsciiText.h"
#include "base/CodePage936Rules.h"
#include "base/PathRules.h"
#include "platform/TextEncoding.h"

namespace selko {

std::string CodePage936Extension(std::string_view name) {
  return ExtensionAmong(name,
                        [](std::string_view text, auto visit) { ForEachSingleByte(text, visit); });
}

std::string ReleasedExtension(std::string_view storedName) {
  // Trimming first keeps trailing blanks out of the extension: "a.exe " gives ".exe", which
  // IsProgramExtension matches as a whole, dot included.
  return Utf8FromCodePage936(CodePage936Extension(Trimmed(storedName)));
}

bool IsProgramExtension(std::string_view extension) {
  static constexpr std::array<std::string_view, 3> kProgramExtensions{".exe", ".com", ".bat"};
  const std::string lower = AsciiLowerCased(extension);
  for (std::string_view program : kProgramExtensions)
    if (lower == program) return true;
  return false;
}

}  // namespace selko

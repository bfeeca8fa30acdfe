#include "base/AsciiText.h"

#include <gtest/gtest.h>

#include <string>

namespace selko {
namespace {

TEST(AsciiTextTest, LowerCasesAsciiCapitalsOnly) {
  struct Case {
    std::string input, expected;
  } cases[] = {
      {"SETUP.EXE", "setup.exe"},
      {"@AZ[`az{", "@az[`az{"},
      {"", ""},
      // Letters beyond ASCII keep their case.
      {"MÜLLER & ÑOÑO", "mÜller & ÑoÑo"},
      {"C:\\报告\\REPORT 😀.DOC", "c:\\报告\\report 😀.doc"},
      // The bytes of a character beyond ASCII are all 0x80 or above, never a capital letter.
      {"\xE6\xB5\x8B"
       "A",
       "\xE6\xB5\x8B"
       "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiLowerCased(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace selko

#include "formats/NameRules.h"

#include <gtest/gtest.h>

#include <string>

#include "base/PathRules.h"
#include "support/TextCase.h"

namespace selko {
namespace {

using namespace std::string_literals;

using test::TextCase;

class CodePage936ExtensionTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CodePage936ExtensionTest, RunsFromTheLastDotAfterTheLastSeparator) {
  EXPECT_EQ(CodePage936Extension(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePage936ExtensionTest,
    ::testing::Values(TextCase{"report.doc", ".doc"}, TextCase{"report.DOC", ".DOC"},
                      TextCase{"archive.exe.txt", ".txt"}, TextCase{"archive.txt.exe", ".exe"},
                      TextCase{"notes", ""}, TextCase{"", ""}, TextCase{"name.", "."},
                      TextCase{".profile", ".profile"}, TextCase{"C:\\old.exe\\readme", ""},
                      TextCase{"C:\\Work\\Plan.XLS", ".XLS"}, TextCase{"C:\\old.docs\\notes", ""},
                      TextCase{"C:x.y", ".y"}, TextCase{"a.b:c", ""},
                      TextCase{"/tmp/a.b/notes", ""}, TextCase{"/tmp/a.b/notes.txt", ".txt"},
                      TextCase{"a.t/../../x", ""},
                      // A trail byte 0x5C is part of its character, not a backslash.
                      TextCase{"a.b\x81\x5C", ".b\x81\x5C"}, TextCase{"C:\\d.x\\\x81\x5Cname", ""},
                      TextCase{"C:\\d\x81\x5C.txt", ".txt"},
                      // A trail byte 0x2E is part of its character, not a dot.
                      TextCase{"x\x81\x2Ey", ""}, TextCase{"x.a\x81\x2Ey", ".a\x81\x2Ey"},
                      TextCase{"\xc4\xbf\xc2\xbc.\xce\xc4", ".\xce\xc4"},
                      // A lead byte at the very end has no trail byte to take.
                      TextCase{"a.b\x81", ".b\x81"}));

// The released extension of a stored name (code page 936) in UTF-8, and whether it may name the
// released document.
struct ReleasedCase {
  std::string storedName;
  std::string extension;
  bool safe;
};

void PrintTo(const ReleasedCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.storedName) << " -> " << ::testing::PrintToString(c.extension);
}

class ReleasedExtensionTest : public ::testing::TestWithParam<ReleasedCase> {};

TEST_P(ReleasedExtensionTest, IsTheStoredNamesExtensionInUtf8) {
  EXPECT_EQ(ReleasedExtension(GetParam().storedName), GetParam().extension);
  EXPECT_EQ(IsSafeFileNameSuffix(ReleasedExtension(GetParam().storedName)), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleasedExtensionTest,
    ::testing::Values(
        ReleasedCase{"report.doc", ".doc", true}, ReleasedCase{" notes.txt ", ".txt", true},
        ReleasedCase{"C:\\Work\\Plan.XLS", ".XLS", true}, ReleasedCase{"notes", "", true},
        // 报告.文档
        ReleasedCase{"\xB1\xA8\xB8\xE6.\xCE\xC4\xB5\xB5", ".文档", true},
        // 乗 is 81 5C, 丄 is 81 41: their trail bytes are a backslash and a capital A.
        ReleasedCase{"C:\\d\x81\x5C.txt", ".txt", true}, ReleasedCase{"a.b\x81\x5C", ".b乗", true},
        ReleasedCase{"C:\\d.x\\\x81\x5Cname", "", true}, ReleasedCase{"a.\x81\x41", ".丄", true},
        // The name that protecting "C:\\Müller & Ñoño\\报告 😀.docx" stores: ü is A8 B9, and the
        // characters that code page 936 lacks are '?'.
        ReleasedCase{"C:\\M\xA8\xB9ller & ?o?o\\\xB1\xA8\xB8\xE6 ?.docx", ".docx", true},
        // Bytes that are no character of code page 936 become U+FFFD, and are refused.
        ReleasedCase{"a.b\x81", ".b\xEF\xBF\xBD", false},
        ReleasedCase{"x.a\x81\x2Ey", ".a\xEF\xBF\xBD.y", false},
        ReleasedCase{"a.t\\..\\x", "", true}, ReleasedCase{"a.b:c", "", true}));

struct ProgramCase {
  std::string extension;
  bool program;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.extension) << (c.program ? " is" : " is not") << " a program";
}

class ProgramExtensionTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramExtensionTest, AcceptsExeComBatInAnyCase) {
  EXPECT_EQ(IsProgramExtension(GetParam().extension), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramExtensionTest,
                         ::testing::Values(ProgramCase{".exe", true}, ProgramCase{".EXE", true},
                                           ProgramCase{".Com", true}, ProgramCase{".bAT", true},
                                           ProgramCase{"exe", false}, ProgramCase{".ex", false},
                                           ProgramCase{".exe ", false}, ProgramCase{".exe.", false},
                                           ProgramCase{".cmd", false}, ProgramCase{".txt", false},
                                           ProgramCase{"", false}, ProgramCase{".", false}));

}  // namespace
}  // namespace selko

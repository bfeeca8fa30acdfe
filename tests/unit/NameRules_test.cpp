#include "formats/NameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace selko {
namespace {

using namespace std::string_literals;

struct TextCase {
  std::string input;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.input) << " -> " << ::testing::PrintToString(c.expected);
}

class TrimmedTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TrimmedTest, RemovesBytesUpToBlankAtBothEnds) {
  EXPECT_EQ(Trimmed(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimmedTest,
    ::testing::Values(TextCase{"", ""}, TextCase{"   ", ""}, TextCase{"abc", "abc"},
                      TextCase{" \t\r\nabc \x01\x1f ", "abc"}, TextCase{"a b", "a b"},
                      TextCase{"\0x\0"s, "x"}, TextCase{"\x20\x21\x20", "\x21"},
                      // The full-width blank of code page 936 is a character, not a blank byte.
                      TextCase{"\xa1\xa1x\xa1\xa1", "\xa1\xa1x\xa1\xa1"},
                      TextCase{"notes.txt ", "notes.txt"}, TextCase{"\x7f", "\x7f"}));

class ExtensionTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExtensionTest, RunsFromTheLastDotAfterTheLastSeparator) {
  EXPECT_EQ(Extension(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionTest,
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

class DirectoryOfTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DirectoryOfTest, EndsWithTheLastSeparator) {
  EXPECT_EQ(DirectoryOf(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryOfTest,
                         ::testing::Values(TextCase{"C:\\Tools\\Editor.exe", "C:\\Tools\\"},
                                           TextCase{"C:\\Editor.exe", "C:\\"},
                                           TextCase{"/tmp/run/module", "/tmp/run/"},
                                           TextCase{"Editor.exe", ""}, TextCase{"", ""},
                                           TextCase{"C:\\\x81\x5C.exe", "C:\\"},
                                           TextCase{"C:\\a\x81\x5C\\b.exe", "C:\\a\x81\x5C\\"}));

class PayloadPathTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PayloadPathTest, ReplacesTheExtensionWithZuv) {
  EXPECT_EQ(PayloadPath(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadPathTest,
    ::testing::Values(TextCase{"C:\\Tools\\Editor.exe", "C:\\Tools\\Editorzuv"},
                      TextCase{"C:\\Tools\\Editor", "C:\\Tools\\Editorzuv"},
                      TextCase{"C:\\Tools.old\\Editor", "C:\\Tools.old\\Editorzuv"},
                      TextCase{"C:\\Tools\\Editor.tar.exe", "C:\\Tools\\Editor.tarzuv"},
                      TextCase{"C:\\Tools\\Editor.", "C:\\Tools\\Editorzuv"},
                      TextCase{"C:\\\x81\x2E"
                               "exe",
                               "C:\\\x81\x2E"
                               "exezuv"},
                      TextCase{"/tmp/d.x/app.exe", "/tmp/d.x/appzuv"}));

TEST(ProgramTargetTest, AppendsE) {
  EXPECT_EQ(ProgramTarget("C:\\Tools\\Editorzuv"), "C:\\Tools\\Editorzuve");
  EXPECT_EQ(ProgramTarget("D:\\doc\\report.doc.zuvec"), "D:\\doc\\report.doc.zuvece");
}

struct SuffixCase {
  std::string extension;
  bool safe;
};

void PrintTo(const SuffixCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.extension) << (c.safe ? " safe" : " refused");
}

class SafeSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(SafeSuffixTest, AcceptsOnlyPlainFileNameCharacters) {
  EXPECT_EQ(IsSafeFileNameSuffix(GetParam().extension), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeSuffixTest,
    ::testing::Values(SuffixCase{"", true}, SuffixCase{".txt", true}, SuffixCase{".DOC", true},
                      SuffixCase{".a b", true}, SuffixCase{".\xce\xc4", true},
                      SuffixCase{".a\x81\x5C", true}, SuffixCase{".~$!#%&'()+,;=@[]^_`{}", true},
                      SuffixCase{"txt", false}, SuffixCase{".", false}, SuffixCase{"..", false},
                      SuffixCase{".a.", false}, SuffixCase{".a ", false}, SuffixCase{".t/x", false},
                      SuffixCase{".t\\x", false}, SuffixCase{".a:b", false},
                      SuffixCase{".a<b", false}, SuffixCase{".a>b", false},
                      SuffixCase{".a\"b", false}, SuffixCase{".a|b", false},
                      SuffixCase{".a?b", false}, SuffixCase{".a*b", false},
                      SuffixCase{".a\x01"
                                 "b",
                                 false},
                      SuffixCase{".a\x1f", false}, SuffixCase{".a\tb", false},
                      SuffixCase{".a\0b"s, false}, SuffixCase{".a\x7f", false},
                      // Bytes that are no character of code page 936.
                      SuffixCase{".a\x80", false}, SuffixCase{".a\xff", false},
                      SuffixCase{".a\x81", false}, SuffixCase{".a\x81\x20", false},
                      SuffixCase{".a\x81\x2E", false}, SuffixCase{".a\x81\x7f", false},
                      SuffixCase{".a\x81\xff", false}));

}  // namespace
}  // namespace selko

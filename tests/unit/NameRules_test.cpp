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
    ::testing::Values(TextCase{"report.doc", ".doc"}, TextCase{"archive.exe.txt", ".txt"},
                      TextCase{"notes", ""}, TextCase{"", ""}, TextCase{"name.", "."},
                      TextCase{"C:\\old.exe\\readme", ""}, TextCase{"C:x.y", ".y"},
                      TextCase{"a.b:c", ""}, TextCase{"/tmp/a.b/notes.txt", ".txt"},
                      TextCase{"C:\\报告\\Plan.XLS", ".XLS"}, TextCase{"报告.文档", ".文档"},
                      TextCase{"C:\\Müller & Ñoño\\报告 😀.docx.zuvec", ".zuvec"},
                      TextCase{"C:\\d.x\\测\\name", ""},
                      // 测 is E6 B5 8B: read by the rules of code page 936, 8B would take the
                      // backslash behind it as its trail byte.
                      TextCase{"a.b测\\c", ""}, TextCase{"a.测", ".测"}));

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

class DirectoryOfTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DirectoryOfTest, EndsWithTheLastSeparator) {
  EXPECT_EQ(DirectoryOf(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryOfTest,
                         ::testing::Values(TextCase{"C:\\Tools\\Editor.exe", "C:\\Tools\\"},
                                           TextCase{"C:\\Editor.exe", "C:\\"},
                                           TextCase{"/tmp/run/module", "/tmp/run/"},
                                           TextCase{"Editor.exe", ""}, TextCase{"", ""},
                                           TextCase{"C:\\测\\b.exe", "C:\\测\\"},
                                           TextCase{"C:\\报告 😀\\a.doc", "C:\\报告 😀\\"},
                                           TextCase{"C:\\Müller & Ñoño\\", "C:\\Müller & Ñoño\\"}));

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
                      TextCase{"C:\\工具\\程序.exe", "C:\\工具\\程序zuv"},
                      TextCase{"C:\\工具.新\\程序", "C:\\工具.新\\程序zuv"},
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
                      SuffixCase{".a b", true}, SuffixCase{".文", true}, SuffixCase{".a乗", true},
                      SuffixCase{".ü", true}, SuffixCase{".😀", true}, SuffixCase{".한글", true},
                      // A device name is the whole stem of a name: TmpZuvFile.con is a file.
                      SuffixCase{".con", true}, SuffixCase{".~$!#%&'()+,;=@[]^_`{}", true},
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
                      // Bytes that are no UTF-8: alone, cut short, a longer form of '.', a
                      // surrogate; and U+FFFD, which stands for bytes that were no character.
                      SuffixCase{".a\x80", false}, SuffixCase{".a\xff", false},
                      SuffixCase{".a\xC3", false}, SuffixCase{".a\xC3\x20", false},
                      SuffixCase{".a\xE6\xB5", false}, SuffixCase{".a\xC0\xAE", false},
                      SuffixCase{".a\xED\xA0\x80", false}, SuffixCase{".a\xEF\xBF\xBD", false},
                      SuffixCase{".\xce\xc4", false}));

}  // namespace
}  // namespace selko

#include "base/PathRules.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TextCase.h"

namespace selko {
namespace {

using namespace std::string_literals;

using test::TextCase;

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

TEST(IsFullPath, NeedsADriveAndItsRootOrAServer) {
  struct Case {
    const char* program;
    bool full;
  } cases[] = {
      {"C:\\Program Files\\ed.exe", true},
      {"c:/tools/ed.exe", true},
      {"\\\\server\\share\\ed.exe", true},
      {"//server/share/ed.exe", true},
      // Read from the current folder, the current drive or its current folder.
      {"tools\\ed.exe", false},
      {"%ProgramFiles%\\ed.exe", false},
      {".\\ed.exe", false},
      {"\\tools\\ed.exe", false},
      {"C:ed.exe", false},
      {"C:", false},
      {"\\\\\\x", false},
      {"1:\\ed.exe", false},
      {"ed.exe", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFullPath(c.program), c.full) << c.program;
}

TEST(IsDriveAbsolutePath, OnlyAPathFromTheRootOfALocalDriveIsOne) {
  struct Case {
    const char* path;
    bool local;
  } cases[] = {
      {"C:\\Docs\\report.doc.zuvec", true},
      {"d:/Docs/report.doc.zuvec", true},
      {"Z:\\", true},
      // A trail byte of code page 936 that is a backslash.
      {"C:\\\xB1\x5C.zuvec", true},
      {"\\\\attacker\\share\\x.zuvec", false},
      {"//attacker/share/x.zuvec", false},
      {"\\\\?\\C:\\Docs\\x.zuvec", false},
      {"\\\\.\\C:\\Docs\\x.zuvec", false},
      {"\\\\?\\UNC\\attacker\\share\\x.zuvec", false},
      {"\\Docs\\x.zuvec", false},
      {"Docs\\x.zuvec", false},
      {"C:Docs\\x.zuvec", false},
      {"C:", false},
      {"1:\\Docs\\x.zuvec", false},
      {"C:\\Docs\\x.zuvec:Zone.Identifier", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDriveAbsolutePath(c.path), c.local) << c.path;
}

TEST(IsSharePath, OnlyAPathOfAFileOnAShareIsOne) {
  struct Case {
    const char* path;
    bool share;
  } cases[] = {
      {"\\\\server\\share\\report.doc.zuvec", true},
      {"//server/share/report.doc.zuvec", true},
      {"\\\\server\\share", false},
      {"\\\\server\\share\\", false},
      {"\\\\server\\共享\\报告.doc.zuvec", true},
      {"\\\\server\\", false},
      {"\\\\server", false},
      {"\\\\\\share\\x.zuvec", false},
      {"\\\\server\\\\x.zuvec", false},
      {"\\\\?\\UNC\\server\\share\\x.zuvec", false},
      {"\\\\.\\pipe\\x", false},
      {"\\\\server\\share\\x.zuvec:Zone.Identifier", false},
      {"C:\\Docs\\x.zuvec", false},
      {"\\Docs\\x.zuvec", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSharePath(c.path), c.share) << c.path;
}

// `given` is what a caller hands the seam; `full` is what GetFullPathNameW makes of it (nullptr
// for a path that goes to the system as it is, without being made full); `passed` is what the
// file call gets.
TEST(LongPathForm, FullDriveAndSharePathsTakeThePrefixOthersPassAsTheyAre) {
  struct Case {
    const char* given;
    const char* full;
    const char* passed;
  } cases[] = {
      {"C:\\Docs\\report.doc", "C:\\Docs\\report.doc", "\\\\?\\C:\\Docs\\report.doc"},
      {"z:\\", "z:\\", "\\\\?\\z:\\"},
      {"\\\\server\\share\\report.doc", "\\\\server\\share\\report.doc",
       "\\\\?\\UNC\\server\\share\\report.doc"},
      // The system's normalisation, which the prefix turns off, has been applied first.
      {"C:/Docs/report.doc", "C:\\Docs\\report.doc", "\\\\?\\C:\\Docs\\report.doc"},
      {"//server/share/report.doc", "\\\\server\\share\\report.doc",
       "\\\\?\\UNC\\server\\share\\report.doc"},
      {"C:\\Docs\\old\\..\\.\\report.doc", "C:\\Docs\\report.doc", "\\\\?\\C:\\Docs\\report.doc"},
      {"\\\\server\\share\\a\\..\\report.doc", "\\\\server\\share\\report.doc",
       "\\\\?\\UNC\\server\\share\\report.doc"},
      {"C:\\Docs\\report.doc. . ", "C:\\Docs\\report.doc", "\\\\?\\C:\\Docs\\report.doc"},
      {"C:\\Docs\\report.doc:Zone.Identifier", "C:\\Docs\\report.doc:Zone.Identifier",
       "\\\\?\\C:\\Docs\\report.doc:Zone.Identifier"},
      // Characters beyond ASCII are bytes of UTF-8 that no rule looks into.
      {"C:\\\xE6\x96\x87\\a", "C:\\\xE6\x96\x87\\a", "\\\\?\\C:\\\xE6\x96\x87\\a"},
      // Relative to the current folder, drive or drive's folder: the system resolves them.
      {"report.doc", nullptr, "report.doc"},
      {"..\\report.doc", nullptr, "..\\report.doc"},
      {"\\Docs\\report.doc", nullptr, "\\Docs\\report.doc"},
      {"C:report.doc", nullptr, "C:report.doc"},
      {"", nullptr, ""},
      // Device paths, prefixed already or naming a device.
      {"\\\\?\\C:\\Docs\\report.doc", nullptr, "\\\\?\\C:\\Docs\\report.doc"},
      {"\\\\?\\UNC\\server\\share\\x", nullptr, "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\.\\C:\\Docs\\report.doc", nullptr, "\\\\.\\C:\\Docs\\report.doc"},
      {"\\\\.\\COM1", nullptr, "\\\\.\\COM1"},
      {"//?/C:/Docs/report.doc", nullptr, "//?/C:/Docs/report.doc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TakesLongPathPrefix(c.given), c.full != nullptr) << c.given;
    EXPECT_EQ(LongPathForm(c.full ? c.full : c.given), c.passed) << c.given;
  }
}

// A path past 260 characters, which the prefix is for, keeps every character behind it.
TEST(LongPathForm, KeepsEveryCharacterOfALongPath) {
  const std::string deep = "C:\\" + std::string(300, 'a') + "\\report.doc";
  EXPECT_EQ(LongPathForm(deep), "\\\\?\\" + deep);
}

}  // namespace
}  // namespace selko

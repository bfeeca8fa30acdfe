#include "app/OpenCommand.h"

#include <gtest/gtest.h>

#include "support/FakePlatform.h"

namespace selko {
namespace {

const std::string kDocument = "C:\\Selko\\TmpZuvFile.doc";
const std::string kWindows = "C:\\WINDOWS";

struct CommandCase {
  std::string openCommand;
  std::string expected;
};

class BuildOpenCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BuildOpenCommandTest, InsertsTheQuotedDocument) {
  EXPECT_EQ(BuildOpenCommand(GetParam().openCommand, kDocument, kWindows), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildOpenCommandTest,
    ::testing::Values(
        CommandCase{"C:\\Office\\WINWORD.EXE %1",
                    "c:\\office\\winword.exe \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"\"C:\\Office\\WINWORD.EXE\" \"%1\"",
                    "\"c:\\office\\winword.exe\" \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"notepad.exe", "notepad.exe \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"viewer.exe %L", "viewer.exe \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"viewer.exe %l", "viewer.exe %l \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"viewer.exe %1 %1", "viewer.exe \"c:\\selko\\tmpzuvfile.doc\" %1"},
        CommandCase{"viewer.exe %L %1", "viewer.exe %l \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"%SystemRoot%\\system32\\NOTEPAD.EXE %1",
                    "C:\\WINDOWS\\system32\\notepad.exe \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"%SYSTEMROOT%\\a.exe %ProgramFiles%\\b %1",
                    "C:\\WINDOWS\\a.exe %programfiles%\\b \"c:\\selko\\tmpzuvfile.doc\""},
        CommandCase{"\"\"\"x.exe\"\"\" \"\"%1\"\"", "\"x.exe\" \"c:\\selko\\tmpzuvfile.doc\""},
        // Letters beyond ASCII keep their case; no byte of theirs is an ASCII capital.
        CommandCase{"C:\\工具 ÄÖ\\EDIT.EXE %1",
                    "c:\\工具 ÄÖ\\edit.exe \"c:\\selko\\tmpzuvfile.doc\""}));

TEST(FindOpenCommand, FollowsTheExtensionToItsClass) {
  struct Case {
    std::map<std::string, std::string> keys;
    std::string expected;
  } cases[] = {
      {{{".doc", "Word.Document"}, {"Word.Document\\shell\\open\\command", "word.exe %1"}},
       "word.exe %1"},
      // No key for the extension: the extension itself is the class.
      {{{".doc\\shell\\open\\command", "direct.exe"}}, "direct.exe"},
      // An empty class name or a class without a command: nothing to run.
      {{{".doc", ""}, {"\\shell\\open\\command", "never.exe"}}, ""},
      {{{".doc", "Word.Document"}}, ""},
      {{}, ""},
  };
  for (auto& c : cases) {
    test::FakeRegistry registry;
    registry.classesRoot = c.keys;
    EXPECT_EQ(FindOpenCommand(registry, ".doc"), c.expected);
  }
}

TEST(FindOpenCommand, ADefaultValueThatIsNotTextIsRaised) {
  test::FakeRegistry registry;
  registry.nonTextDefaults = {".doc"};
  EXPECT_THROW(FindOpenCommand(registry, ".doc"), Error);
}

}  // namespace
}  // namespace selko

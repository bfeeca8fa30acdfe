/*
 * Checks the way from a file extension to the command line that opens a document. The open command
 * comes from the shell or, failing that, from the registry's class keys; OpenCommandLine then
 * expands the variables and puts in the quoted document, and PartialProgramPath picks out a
 * program named by a partial path. BuildOpenCommand is checked on its own with just the Windows
 * folder, and leaves other variables in place. Fakes replace the registry and the system, so the
 * results do not depend on the machine.
 */
#include "app/shell/OpenCommand.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "support/FakePlatform.h"

namespace selko {
namespace {

// The capitals matter: results carry this path in lower case, so a missing conversion would show.
const std::string kDocument = "C:\\Selko\\TmpZuvFile.doc";
// Keeps its capitals in the results, because it goes in after the command's letters are lowered.
const std::string kWindows = "C:\\WINDOWS";

struct CommandCase {
  std::string openCommand;
  std::string expected;
};

class BuildOpenCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BuildOpenCommandTest, InsertsTheQuotedDocument) {
  EXPECT_EQ(BuildOpenCommand(GetParam().openCommand, kDocument, kWindows), GetParam().expected);
}

// One placeholder is filled, the first %1 or, without one, %L: in "viewer.exe %L %1" the %L stays
// and is merely lowered to %l. A command with neither gets the document appended, and a lower-case
// %l does not count as a placeholder. Doubled and tripled quotes shrink to single ones.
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

TEST(FindClassOpenCommand, FollowsTheExtensionToItsClass) {
  struct Case {
    // Each key is a path below the classes root, and its value is that key's default text.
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
    EXPECT_EQ(FindClassOpenCommand(registry, ".doc"), c.expected);
  }
}

// A missing key gives an empty command, but a default value of another type must not pass for one.
TEST(FindClassOpenCommand, ADefaultValueThatIsNotTextIsRaised) {
  test::FakeRegistry registry;
  registry.nonTextDefaults = {".doc"};
  EXPECT_THROW(FindClassOpenCommand(registry, ".doc"), Error);
}

TEST(FindOpenCommand, TheShellsAnswerComesFirst) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> shellCommands;
    std::string expected;
  } cases[] = {
      {"the user's own choice", {{".doc", "notepad.exe %1"}}, "notepad.exe %1"},
      {"no answer", {}, "word.exe %1"},
      {"an empty answer", {{".doc", ""}}, "word.exe %1"},
  };
  for (const auto& c : cases) {
    test::FakeSystem system;
    system.shellOpenCommands = c.shellCommands;
    test::FakeRegistry registry;
    // The registry has a command in every case, so "word.exe %1" in a result shows that the
    // fallback was taken.
    registry.classesRoot = {{".doc", "Word.Document"},
                            {"Word.Document\\shell\\open\\command", "word.exe %1"}};
    EXPECT_EQ(FindOpenCommand(system, registry, ".doc"), c.expected) << c.name;
  }
}

// Open commands as the registry holds them, in values of either type: the module expands the
// variables of both, since a REG_SZ value that names %ProgramFiles% means the same folder. A
// program that is then still named by a partial path is not started.
struct OpenCommandCase {
  // Only printed with a failing case; the code under test is not told the type.
  const char* type;
  std::string openCommand;
  std::string commandLine;
  std::string partialProgram;  // empty when the program may start
};

void PrintTo(const OpenCommandCase& c, std::ostream* out) {
  *out << c.type << " " << c.openCommand;
}

class OpenCommandLineTest : public ::testing::TestWithParam<OpenCommandCase> {};

TEST_P(OpenCommandLineTest, ExpandsEveryVariableAndKeepsOnlyFullPaths) {
  test::FakeSystem system;
  system.windowsDirectory = "C:\\WINDOWS";
  // Names match in any case: %programfiles% finds "ProgramFiles". NoSuchFolder has no entry, so
  // its percent signs stay in the line.
  system.environment = {{"SystemRoot", "C:\\WINDOWS"},
                        {"ProgramFiles", "C:\\Program Files"},
                        {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
                        {"Tools", "D:\\Tools"},
                        {"Editor", "notepad.exe"},
                        {"Relative", "apps"}};
  const std::string line = OpenCommandLine(system, GetParam().openCommand, kDocument);
  EXPECT_EQ(line, GetParam().commandLine);
  // The finished line is judged, so a variable's value decides: %Editor% becomes the bare name
  // notepad.exe and may start, %Relative% gives apps\ed.exe and may not.
  EXPECT_EQ(PartialProgramPath(line), GetParam().partialProgram);
}

// Values of variables are lowered here too, since the expansion comes first: %Tools% gives
// d:\tools. A path without a drive, as \Tools\ed.exe, and a drive without a backslash, as
// C:ed.exe, both count as partial.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenCommandLineTest,
    ::testing::Values(
        OpenCommandCase{"REG_EXPAND_SZ",
                        "\"%ProgramFiles(x86)%\\Windows Media Player\\wmplayer.exe\" /prefetch:6 "
                        "/Open \"%L\"",
                        "\"c:\\program files (x86)\\windows media player\\wmplayer.exe\" "
                        "/prefetch:6 /open \"c:\\selko\\tmpzuvfile.doc\"",
                        ""},
        OpenCommandCase{"REG_EXPAND_SZ",
                        "\"%ProgramFiles%\\Windows NT\\Accessories\\WORDPAD.EXE\" \"%1\"",
                        "\"c:\\program files\\windows nt\\accessories\\wordpad.exe\" "
                        "\"c:\\selko\\tmpzuvfile.doc\"",
                        ""},
        OpenCommandCase{"REG_SZ", "\"%programfiles%\\Ed\\ed.exe\" \"%1\"",
                        "\"c:\\program files\\ed\\ed.exe\" \"c:\\selko\\tmpzuvfile.doc\"", ""},
        OpenCommandCase{"REG_EXPAND_SZ", "%SystemRoot%\\system32\\NOTEPAD.EXE %1",
                        "c:\\windows\\system32\\notepad.exe \"c:\\selko\\tmpzuvfile.doc\"", ""},
        // A variable behind the quoted "%1" is expanded all the same.
        OpenCommandCase{"REG_EXPAND_SZ", "%Tools%\\view.exe \"%1\" /log \"%Tools%\\log\"",
                        "d:\\tools\\view.exe \"c:\\selko\\tmpzuvfile.doc\" /log "
                        "\"d:\\tools\\log\"",
                        ""},
        // A variable that holds a bare name leads to the system's folders.
        OpenCommandCase{"REG_EXPAND_SZ", "%Editor% %1", "notepad.exe \"c:\\selko\\tmpzuvfile.doc\"",
                        ""},
        // Still partial after the expansion: the current folder would decide.
        OpenCommandCase{"REG_EXPAND_SZ", "\"%NoSuchFolder%\\Ed\\ed.exe\" \"%1\"",
                        "\"%nosuchfolder%\\ed\\ed.exe\" \"c:\\selko\\tmpzuvfile.doc\"",
                        "%nosuchfolder%\\ed\\ed.exe"},
        OpenCommandCase{"REG_SZ", "%Relative%\\ed.exe %1",
                        "apps\\ed.exe \"c:\\selko\\tmpzuvfile.doc\"", "apps\\ed.exe"},
        OpenCommandCase{"REG_SZ", "\\Tools\\ed.exe %1",
                        "\\tools\\ed.exe \"c:\\selko\\tmpzuvfile.doc\"", "\\tools\\ed.exe"},
        OpenCommandCase{"REG_SZ", "C:ed.exe %1", "c:ed.exe \"c:\\selko\\tmpzuvfile.doc\"",
                        "c:ed.exe"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The document's path goes in after the expansion: percent signs in it are its own.
TEST(OpenCommandLine, LeavesTheDocumentsPathAsItIs) {
  test::FakeSystem system;
  // Tmp is defined although the command does not name it: if the document went in before the
  // expansion, its %Tmp% would turn into x:\elsewhere.
  system.environment = {{"ProgramFiles", "C:\\Program Files"}, {"Tmp", "X:\\elsewhere"}};
  EXPECT_EQ(OpenCommandLine(system, "\"%ProgramFiles%\\ed.exe\" \"%1\"", "C:\\%Tmp%\\a.doc"),
            "\"c:\\program files\\ed.exe\" \"c:\\%tmp%\\a.doc\"");
}

}  // namespace
}  // namespace selko

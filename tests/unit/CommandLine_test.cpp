/*
 * Checks how a command line splits into its program, the first argument after it and the raw rest,
 * using tables of literal lines and expected strings. Where the program ends decides where the
 * other two begin, so quoted paths with blanks occur in all three tables.
 */
#include "app/shell/CommandLine.h"

#include <gtest/gtest.h>

namespace selko {
namespace {

struct FirstArgumentCase {
  const char* commandLine;
  // Empty both when no argument follows and when it is an empty pair of quotes; the result cannot
  // tell them apart.
  const char* expected;
};

class FirstArgumentTest : public ::testing::TestWithParam<FirstArgumentCase> {};

TEST_P(FirstArgumentTest, TakesTheArgumentAfterTheProgramName) {
  EXPECT_EQ(FirstArgument(GetParam().commandLine), GetParam().expected);
}

// Quotes are dropped and only keep blanks from ending the argument: "x y"z tail gives x yz, since
// z touches the closing quote and the next blank is outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstArgumentTest,
    ::testing::Values(FirstArgumentCase{"module.exe", ""},
                      FirstArgumentCase{"\"C:\\Program Files\\m.exe\"", ""},
                      FirstArgumentCase{"\"C:\\Program Files\\m.exe\"   ", ""},
                      FirstArgumentCase{"m.exe report.doc.zuvec", "report.doc.zuvec"},
                      FirstArgumentCase{"m.exe \"C:\\My Docs\\a b.zuvec\" second",
                                        "C:\\My Docs\\a b.zuvec"},
                      FirstArgumentCase{"\"C:\\A B\\m.exe\" \"x y\"z tail", "x yz"},
                      FirstArgumentCase{"m.exe\t relative\\file.zuvec", "relative\\file.zuvec"},
                      FirstArgumentCase{"m.exe \"\"", ""},
                      // Characters beyond ASCII stay whole.
                      FirstArgumentCase{"m.exe \"C:\\密码\\a.zuvec\"", "C:\\密码\\a.zuvec"},
                      FirstArgumentCase{"m.exe \"C:\\Müller & Ñoño\\报告 😀.docx.zuvec\"",
                                        "C:\\Müller & Ñoño\\报告 😀.docx.zuvec"}));

TEST(ProgramOfCommandLine, ReadsTheProgramAsTheSystemDoes) {
  struct Case {
    const char *commandLine, *program;
    // True for a name without backslash, slash or colon: c:ed.exe is not bare, and neither is an
    // empty name.
    bool bare;
  } cases[] = {
      {"notepad.exe \"c:\\docs\\a.txt\"", "notepad.exe", true},
      {"  wordpad \"x\"", "wordpad", true},
      {"\"c:\\program files\\ed\\ed.exe\" \"x\"", "c:\\program files\\ed\\ed.exe", false},
      {"\"ed.exe\" \"x\"", "ed.exe", true},
      {"c:\\tools\\ed.exe x", "c:\\tools\\ed.exe", false},
      {"tools/ed.exe x", "tools/ed.exe", false},
      {"c:ed.exe x", "c:ed.exe", false},
      {"\"unclosed name", "unclosed name", true},
      {"", "", false},
      // No byte of a character beyond ASCII is a separator.
      {"程序\\.exe x", "程序\\.exe", false},
      {"程序.exe x", "程序.exe", true},
      {"\"Ñoño 😀.exe\" x", "Ñoño 😀.exe", true},
      {"\"E:\\工具\\ed.exe\" x", "E:\\工具\\ed.exe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramOfCommandLine(c.commandLine), c.program) << c.commandLine;
    // Takes the expected program, not the parsed one, so it stands even if the check above fails.
    EXPECT_EQ(IsBareProgramName(c.program), c.bare) << c.commandLine;
  }
}

TEST(ArgumentsOfCommandLine, FollowTheProgramAsTheSystemReadsIt) {
  struct Case {
    // Kept as written, quotes and inner blanks included; only blanks next to the program go. The
    // closing quote ends the program, so "C:\a.exe"x leaves x.
    const char *commandLine, *arguments;
  } cases[] = {
      {"\"C:\\Setup Files\\setup.exe\" /quiet \"x y\"", "/quiet \"x y\""},
      {"  c:\\tools\\ed.exe\t -n  a.txt", "-n  a.txt"},
      {"\"C:\\a.exe\"", ""},
      {"\"C:\\a.exe\"x", "x"},
      {"notepad.exe", ""},
      {"\"unclosed name", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ArgumentsOfCommandLine(c.commandLine), c.arguments) << c.commandLine;
}

}  // namespace
}  // namespace selko

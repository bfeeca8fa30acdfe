/*
 * Exercises how a command line is resolved to a program and then started, with real files in a
 * temporary folder and a fake system that records starts instead of making them.
 * ResolveCommandProgram is checked for what it reads out of a line, the two run functions through
 * the ProcessStart they fill and the lists in the fake. Two outcomes are kept apart: the returned
 * bool, and start.started, which tells whether the program started. The fakes live for a whole
 * test, so loops over cases clear the recorded lists before each start.
 */
#include "app/shell/Launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

// The launcher over the native file system and a recording system.
class LauncherTest : public test::TempDirTest {
 protected:
  // One FakeSystem fills the last three places, so all that the launcher asks of them is recorded
  // in the object that the tests read.
  Platform Seam() { return Platform{NativeFileSystem(), registry, system, system, system}; }

  test::FakeSystem system;
  test::FakeRegistry registry;
};

// "{dir}" in a case stands for the temporary folder, with its trailing separator.
std::string InDir(std::string text, const std::string& dir) {
  // The search begins again after each replacement until no marker is left; 5 is the length of
  // "{dir}". The folder's own path must not contain the marker, or the loop would never end.
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

// The program that a command line names, and the command line that starts it, over a folder
// where the named files exist or not. An unquoted program is never read up to a blank that
// comes before its ".exe": "My.exe" is planted in front of "My App" in every case.
TEST_F(LauncherTest, ResolvesTheProgramThatTheCommandMeans) {
  // An unquoted line can be cut after an ".exe" that a blank or the line's end follows, and files
  // on disk decide between the cuts: "{dir}a.exe dir/b.exe" means b.exe when only that exists, but
  // a.exe with the argument dir/b.exe when a.exe exists too.
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in the temporary folder
    std::string commandLine;
    // The program as the line names it, the path it resolves to, and the line that is started,
    // which gains quotes when an unquoted program holds a blank. Without a usable ".exe" the name
    // of a full path ends at the first blank: "{dir}My App/app.com" is named "{dir}My". A quoted
    // full path leaves the path empty and starts without its file being looked for.
    std::string named, path, startedLine;
    std::string refusal = {};  // empty for a program that starts
  } cases[] = {
      {"unquoted, with blanks",
       {"My App/app.exe"},
       "{dir}My App/app.exe \"D:\\a.doc\"",
       "{dir}My App/app.exe",
       "{dir}My App/app.exe",
       "\"{dir}My App/app.exe\" \"D:\\a.doc\""},
      {"unquoted, with blanks and more arguments",
       {"My App/app.exe"},
       "{dir}My App/app.exe /p  -x \"D:\\a.doc\"",
       "{dir}My App/app.exe",
       "{dir}My App/app.exe",
       "\"{dir}My App/app.exe\" /p  -x \"D:\\a.doc\""},
      {"unquoted, alone on the line",
       {"My App/app.exe"},
       "  {dir}My App/app.exe",
       "{dir}My App/app.exe",
       "{dir}My App/app.exe",
       "\"{dir}My App/app.exe\""},
      {"unquoted, \".exe\" in capitals",
       {"My App/APP.EXE"},
       "{dir}My App/APP.EXE \"D:\\a.doc\"",
       "{dir}My App/APP.EXE",
       "{dir}My App/APP.EXE",
       "\"{dir}My App/APP.EXE\" \"D:\\a.doc\""},
      {"unquoted, only the planted program exists",
       {},
       "{dir}My App/app.exe \"D:\\a.doc\"",
       "{dir}My App/app.exe",
       "",
       "",
       texts::kProgramNotFound},
      {"unquoted, without blanks",
       {"app.exe"},
       "{dir}app.exe \"D:\\a.doc\"",
       "{dir}app.exe",
       "{dir}app.exe",
       "{dir}app.exe \"D:\\a.doc\""},
      {"\".exe\" in a folder's name, only the program in the folder exists",
       {"a.exe dir/b.exe"},
       "{dir}a.exe dir/b.exe \"D:\\a.doc\"",
       "{dir}a.exe dir/b.exe",
       "{dir}a.exe dir/b.exe",
       "\"{dir}a.exe dir/b.exe\" \"D:\\a.doc\""},
      {"\".exe\" in a folder's name, a program of that name exists too",
       {"a.exe", "a.exe dir/b.exe"},
       "{dir}a.exe dir/b.exe \"D:\\a.doc\"",
       "{dir}a.exe",
       "{dir}a.exe",
       "{dir}a.exe dir/b.exe \"D:\\a.doc\""},
      {"\".exe\" that a blank does not follow",
       {"My App/app.exe"},
       "{dir}My App/app.exe/x.doc",
       "{dir}My",
       "",
       "",
       texts::kProgramNotFound},
      {"no \".exe\"",
       {"My App/app.com"},
       "{dir}My App/app.com \"D:\\a.doc\"",
       "{dir}My",
       "",
       "",
       texts::kProgramNotFound},
      {"a quoted argument is no part of the program",
       {"gone.exe \"x.exe"},
       "{dir}gone.exe \"x.exe y\"",
       "{dir}gone.exe",
       "",
       "",
       texts::kProgramNotFound},
      {"quoted, read by the system as it stands",
       {},
       "\"{dir}My App/app.exe\" \"D:\\a.doc\"",
       "{dir}My App/app.exe",
       "",
       "\"{dir}My App/app.exe\" \"D:\\a.doc\""},
      // Every variable is expanded before the launcher reads the line: the blank that a value
      // brings in is one like any other.
      {"a variable's value with blanks, expanded",
       {"Program Files/My App/app.exe"},
       "{dir}Program Files/My App/app.exe \"D:\\a.doc\"",
       "{dir}Program Files/My App/app.exe",
       "{dir}Program Files/My App/app.exe",
       "\"{dir}Program Files/My App/app.exe\" \"D:\\a.doc\""},
      {"a relative path is not looked for from the current folder",
       {},
       "My App/app.exe \"D:\\a.doc\"",
       "My App/app.exe",
       "",
       "",
       texts::kProgramNotFound},
      {"a bare name, from the system's folders",
       {"editor.exe"},
       "editor.exe \"D:\\a.doc\"",
       "editor.exe",
       "C:\\Windows\\system32\\editor.exe",
       "editor.exe \"D:\\a.doc\""},
      {"a bare name without \".exe\", from the system's folders",
       {},
       "editor \"D:\\a.doc\"",
       "editor",
       "C:\\Windows\\system32\\editor.exe",
       "editor \"D:\\a.doc\""},
      {"a bare name with a blank, from the system's folders",
       {},
       "my editor.exe \"D:\\a.doc\"",
       "my editor.exe",
       "C:\\Windows\\my editor.exe",
       "\"my editor.exe\" \"D:\\a.doc\""},
      {"a quoted bare name, from the system's folders",
       {},
       "\"editor.exe\" \"D:\\a.doc\"",
       "editor.exe",
       "C:\\Windows\\system32\\editor.exe",
       "\"editor.exe\" \"D:\\a.doc\""},
      {"a bare name that the system's folders lack",
       {"tool.exe"},
       "tool.exe \"D:\\a.doc\"",
       "tool.exe",
       "",
       "",
       texts::kProgramNotInSystemFolders},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, since a file left by an earlier one could change the answer:
    // the two "a.exe dir" cases differ only in whether a.exe exists.
    const std::string dir = PathOf("case" + std::to_string(run++) + "/");
    std::filesystem::create_directories(test::PathOfUtf8(dir + "My App"));
    // A reader that stopped at the first blank and added ".exe" would find this file. WriteFile
    // takes a path below Dir(), so that prefix is cut off.
    WriteFile(dir.substr(Dir().size()) + "My.exe", "planted");
    for (const std::string& file : c.files) {
      const std::string path = dir + file;
      std::filesystem::create_directories(test::PathOfUtf8(path).parent_path());
      WriteFile(path.substr(Dir().size()), "MZ");
    }
    // Bare names are answered from this table. The case that also writes an editor.exe into its
    // own folder must still resolve to the one in system32.
    system.systemPrograms = {{"editor.exe", "C:\\Windows\\system32\\editor.exe"},
                             {"editor", "C:\\Windows\\system32\\editor.exe"},
                             {"my editor.exe", "C:\\Windows\\my editor.exe"}};

    const CommandProgram command = ResolveCommandProgram(Seam(), InDir(c.commandLine, dir));
    EXPECT_EQ(command.named, InDir(c.named, dir));
    EXPECT_EQ(command.path, InDir(c.path, dir));
    EXPECT_EQ(command.refusal, c.refusal);
    if (c.refusal.empty()) {
      EXPECT_EQ(command.commandLine, InDir(c.startedLine, dir));
    }

    // The start takes the program and the command line apart; a refused one starts nothing.
    system.started.clear();
    system.startedPrograms.clear();
    ProcessStart start;
    // True even for a refused program: the refusal is reported in start, not by the return value.
    EXPECT_TRUE(RunCommandLineIn(Seam(), InDir(c.commandLine, dir), "D:\\Run\\", true, start));
    EXPECT_EQ(start.started, c.refusal.empty());
    if (c.refusal.empty()) {
      // For the quoted full path the list holds one empty text, which leaves the program to be
      // read from the line.
      EXPECT_EQ(system.startedPrograms, std::vector<std::string>{InDir(c.path, dir)});
      ASSERT_EQ(system.started.size(), 1u);
      EXPECT_EQ(system.started[0].first, InDir(c.startedLine, dir));
    } else {
      EXPECT_TRUE(system.started.empty());
      EXPECT_EQ(start.program, InDir(c.named, dir));
      EXPECT_EQ(start.reason, c.refusal);
    }
  }
}

TEST_F(LauncherTest, StartsTheProcessInTheFolderGiven) {
  ProcessStart start;
  EXPECT_TRUE(RunCommandLineIn(Seam(), "\"C:\\Apps\\ed.exe\" \"D:\\Run\\a.doc\"", "D:\\Run\\", true,
                               start));
  EXPECT_TRUE(start.started);
  EXPECT_EQ(system.startedDirectories, std::vector<std::string>{"D:\\Run\\"});
  // Without a folder the process starts in the module's own.
  EXPECT_TRUE(RunCommandLine(Seam(), "\"C:\\Apps\\ed.exe\"", true, start));
  // The list was not cleared, so the first start's folder is still in front of the empty text that
  // stands for no folder.
  EXPECT_EQ(system.startedDirectories, (std::vector<std::string>{"D:\\Run\\", ""}));
}

// A program whose manifest asks for an administrator is started again through the shell's
// elevated start, by the same program, with the same arguments, folder and wait.
TEST_F(LauncherTest, AProgramThatNeedsElevationIsStartedElevated) {
  struct Case {
    const char* name;
    // The elevated start takes the program and its parameters apart: the program loses its quotes,
    // while /quiet "x y" keeps those of its argument. A line without arguments gives empty
    // parameters.
    std::string commandLine, startedLine, program, parameters;
  } cases[] = {
      {"a full path", "\"C:\\Setup Files\\setup.exe\" /quiet \"x y\"",
       "\"C:\\Setup Files\\setup.exe\" /quiet \"x y\"", "C:\\Setup Files\\setup.exe",
       "/quiet \"x y\""},
      {"a bare name found in the system's folders", "installer.exe", "installer.exe",
       "C:\\Windows\\installer.exe", ""},
      {"an unquoted full path with blanks", "{dir}Setup Files/setup.exe /quiet \"x y\"",
       "\"{dir}Setup Files/setup.exe\" /quiet \"x y\"", "{dir}Setup Files/setup.exe",
       "/quiet \"x y\""},
  };
  std::filesystem::create_directory(test::PathOfUtf8(PathOf("Setup Files")));
  WriteFile("Setup Files/setup.exe", "MZ");
  // Stands in front of "Setup Files" as "My.exe" does in front of "My App": the unquoted case must
  // not stop at the blank.
  WriteFile("Setup.exe", "planted");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system.elevatedStarts.clear();
    system.started.clear();
    system.systemPrograms = {{"installer.exe", "C:\\Windows\\installer.exe"}};
    // The fake is keyed by the line as it is started, with the added quotes, not by the line in
    // the case.
    system.needElevation = {InDir(c.startedLine, Dir())};
    std::vector<std::string> ran;
    system.onStart = [&](const std::string& line) {
      ran.push_back(line);
      return true;
    };
    ProcessStart start;
    EXPECT_TRUE(RunCommandLineIn(Seam(), InDir(c.commandLine, Dir()), "D:\\Run\\", true, start));
    EXPECT_TRUE(start.started);
    EXPECT_EQ(start.program, InDir(c.program, Dir()));
    EXPECT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.elevatedStarts,
              (std::vector<test::FakeSystem::ElevatedStart>{
                  {InDir(c.program, Dir()), c.parameters, "D:\\Run\\", true}}));
    // One plain and one elevated attempt were recorded, but the hook was reached once, so the
    // program ran a single time.
    EXPECT_EQ(ran.size(), 1u);
  }
}

// Declining counts as an ordinary failed start: the call still returns true, and start carries the
// program and the reason.
TEST_F(LauncherTest, AnElevationTheUserDeclinesIsAFailedStart) {
  system.needElevation = {"\"C:\\Setup\\setup.exe\""};
  system.elevationConfirmed = false;
  ProcessStart start;
  EXPECT_TRUE(RunCommandLine(Seam(), "\"C:\\Setup\\setup.exe\"", false, start));
  EXPECT_FALSE(start.started);
  EXPECT_EQ(start.program, "C:\\Setup\\setup.exe");
  EXPECT_EQ(start.reason, "The operation was canceled by the user.");
  ASSERT_EQ(system.elevatedStarts.size(), 1u);
  // The caller asked not to wait, and the elevated retry must keep to that.
  EXPECT_FALSE(system.elevatedStarts[0].wait);
}

// The line is not in needElevation, so the hook's false is a plain refusal, and the system's
// reason is passed on unchanged.
TEST_F(LauncherTest, OtherRefusalsAreNotTriedElevated) {
  system.onStart = [](const std::string&) { return false; };
  ProcessStart start;
  EXPECT_TRUE(RunCommandLineIn(Seam(), "\"C:\\Apps\\gone.exe\"", "D:\\Run\\", true, start));
  EXPECT_FALSE(start.started);
  EXPECT_EQ(start.reason, system.startFailureReason);
  EXPECT_TRUE(system.elevatedStarts.empty());
}

// A false return is kept for a fault: an exception from the system is caught and turned into
// false, while a system that merely refuses gives true.
TEST_F(LauncherTest, RunCommandLineIsTrueAlsoWhenTheSystemDidNotStartIt) {
  ProcessStart start;
  system.onStart = [](const std::string&) { return false; };
  EXPECT_TRUE(RunCommandLine(Seam(), "\"C:\\missing.exe\"", true, start));
  system.onStart = [](const std::string&) -> bool { throw std::runtime_error("fault"); };
  EXPECT_FALSE(RunCommandLine(Seam(), "\"C:\\x.exe\"", false, start));
  // Both attempts are recorded, although one was refused and the other threw; each entry pairs the
  // line with its wait flag.
  ASSERT_EQ(system.started.size(), 2u);
  EXPECT_EQ(system.started[0], std::make_pair(std::string("\"C:\\missing.exe\""), true));
  EXPECT_EQ(system.started[1].second, false);
}

TEST_F(LauncherTest, RunCommandLineStartsABareNameFromTheSystemFoldersOnly) {
  system.systemPrograms = {{"notepad.exe", "C:\\Windows\\system32\\notepad.exe"},
                           {"wordpad", "C:\\Program Files\\Windows NT\\wordpad.exe"}};
  struct Case {
    const char* commandLine;
    bool started;
    // A path in exactProgram is the program handed to the system beside the line, an empty text
    // leaves the program to the line, and nullptr marks a refused case in which nothing starts.
    // The program that start reports is set in the refused case too.
    const char *exactProgram, *program;
  } cases[] = {
      {"notepad.exe \"c:\\a.txt\"", true, "C:\\Windows\\system32\\notepad.exe",
       "C:\\Windows\\system32\\notepad.exe"},
      {"wordpad \"c:\\a.rtf\"", true, "C:\\Program Files\\Windows NT\\wordpad.exe",
       "C:\\Program Files\\Windows NT\\wordpad.exe"},
      {"\"C:\\Apps\\ed.exe\" \"c:\\a.txt\"", true, "", "C:\\Apps\\ed.exe"},
      {"planted.exe \"c:\\a.txt\"", false, nullptr, "planted.exe"},
  };
  for (const auto& c : cases) {
    system.started.clear();
    system.startedPrograms.clear();
    ProcessStart start;
    EXPECT_TRUE(RunCommandLine(Seam(), c.commandLine, true, start)) << c.commandLine;
    EXPECT_EQ(start.started, c.started) << c.commandLine;
    EXPECT_EQ(start.program, c.program) << c.commandLine;
    if (c.exactProgram) {
      ASSERT_EQ(system.started.size(), 1u) << c.commandLine;
      // The line goes out unchanged: the path that was found is passed beside it and does not
      // replace the bare name.
      EXPECT_EQ(system.started[0].first, c.commandLine);
      EXPECT_EQ(system.startedPrograms[0], c.exactProgram);
    } else {
      EXPECT_TRUE(system.started.empty()) << c.commandLine;
      EXPECT_EQ(start.reason, texts::kProgramNotInSystemFolders);
    }
  }
}

}  // namespace
}  // namespace selko

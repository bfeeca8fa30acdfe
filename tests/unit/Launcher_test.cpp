#include "app/Launcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Texts.h"
#include "support/FakePlatform.h"

namespace selko {
namespace {

TEST(RunCommandLineIn, StartsTheProcessInTheFolderGiven) {
  test::FakeSystem system;
  ProcessStart start;
  EXPECT_TRUE(RunCommandLineIn(system, "\"C:\\Apps\\ed.exe\" \"D:\\Run\\a.doc\"", "D:\\Run\\", true,
                               start));
  EXPECT_TRUE(start.started);
  EXPECT_EQ(system.startedDirectories, std::vector<std::string>{"D:\\Run\\"});
  // Without a folder the process starts in the module's own.
  EXPECT_TRUE(RunCommandLine(system, "\"C:\\Apps\\ed.exe\"", true, start));
  EXPECT_EQ(system.startedDirectories, (std::vector<std::string>{"D:\\Run\\", ""}));
}

// A program whose manifest asks for an administrator is started again through the shell's
// elevated start, with the same arguments, folder and wait.
TEST(RunCommandLineIn, AProgramThatNeedsElevationIsStartedElevated) {
  struct Case {
    const char* name;
    std::string commandLine, program, parameters;
  } cases[] = {
      {"a full path", "\"C:\\Setup Files\\setup.exe\" /quiet \"x y\"", "C:\\Setup Files\\setup.exe",
       "/quiet \"x y\""},
      {"a bare name found in the system's folders", "installer.exe", "C:\\Windows\\installer.exe",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeSystem system;
    system.systemPrograms = {{"installer.exe", "C:\\Windows\\installer.exe"}};
    system.needElevation = {c.commandLine};
    std::vector<std::string> ran;
    system.onStart = [&](const std::string& line) {
      ran.push_back(line);
      return true;
    };
    ProcessStart start;
    EXPECT_TRUE(RunCommandLineIn(system, c.commandLine, "D:\\Run\\", true, start));
    EXPECT_TRUE(start.started);
    EXPECT_EQ(start.program, c.program);
    EXPECT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.elevatedStarts, (std::vector<test::FakeSystem::ElevatedStart>{
                                         {c.program, c.parameters, "D:\\Run\\", true}}));
    EXPECT_EQ(ran.size(), 1u);
  }
}

TEST(RunCommandLineIn, AnElevationTheUserDeclinesIsAFailedStart) {
  test::FakeSystem system;
  system.needElevation = {"\"C:\\Setup\\setup.exe\""};
  system.elevationConfirmed = false;
  ProcessStart start;
  EXPECT_TRUE(RunCommandLine(system, "\"C:\\Setup\\setup.exe\"", false, start));
  EXPECT_FALSE(start.started);
  EXPECT_EQ(start.program, "C:\\Setup\\setup.exe");
  EXPECT_EQ(start.reason, "The operation was canceled by the user.");
  ASSERT_EQ(system.elevatedStarts.size(), 1u);
  EXPECT_FALSE(system.elevatedStarts[0].wait);
}

TEST(RunCommandLineIn, OtherRefusalsAreNotTriedElevated) {
  test::FakeSystem system;
  system.onStart = [](const std::string&) { return false; };
  ProcessStart start;
  EXPECT_TRUE(RunCommandLineIn(system, "\"C:\\Apps\\gone.exe\"", "D:\\Run\\", true, start));
  EXPECT_FALSE(start.started);
  EXPECT_EQ(start.reason, system.startFailureReason);
  EXPECT_TRUE(system.elevatedStarts.empty());
}

TEST(RunCommandLine, IsTrueAlsoWhenTheSystemDidNotStartIt) {
  test::FakeSystem system;
  ProcessStart start;
  system.onStart = [](const std::string&) { return false; };
  EXPECT_TRUE(RunCommandLine(system, "\"C:\\missing.exe\"", true, start));
  system.onStart = [](const std::string&) -> bool { throw std::runtime_error("fault"); };
  EXPECT_FALSE(RunCommandLine(system, "\"C:\\x.exe\"", false, start));
  ASSERT_EQ(system.started.size(), 2u);
  EXPECT_EQ(system.started[0], std::make_pair(std::string("\"C:\\missing.exe\""), true));
  EXPECT_EQ(system.started[1].second, false);
}

TEST(RunCommandLine, StartsABareNameFromTheSystemFoldersOnly) {
  test::FakeSystem system;
  system.systemPrograms = {{"notepad.exe", "C:\\Windows\\system32\\notepad.exe"},
                           {"wordpad", "C:\\Program Files\\Windows NT\\wordpad.exe"}};
  struct Case {
    const char* commandLine;
    bool started;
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
    EXPECT_TRUE(RunCommandLine(system, c.commandLine, true, start)) << c.commandLine;
    EXPECT_EQ(start.started, c.started) << c.commandLine;
    EXPECT_EQ(start.program, c.program) << c.commandLine;
    if (c.exactProgram) {
      ASSERT_EQ(system.started.size(), 1u) << c.commandLine;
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

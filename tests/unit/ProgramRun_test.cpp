// The program run, through OKButtonClick in program mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/PasswordForm.h"
#include "app/run/RunFiles.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "support/FormTest.h"

namespace selko {
namespace {

// "密码" in code page 936, and a password of more than one block.
const std::string kChinesePassword = "\xC3\xDC\xC2\xEB";
const std::string kLongPassword = "a password longer than sixteen bytes";

class ProgramUnlockTest : public test::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    exe = PathOf("Editor.exe");
    payload = PathOf("Editorzuv");
    target = PathOf("Editorzuve");
    system.executablePath = exe;
    // While the released program "runs", the test looks at what exists.
    system.onStart = [this](const std::string&) {
      releasedWhileRunning = ReadFile("Editorzuve");
      hiddenWhileRunning = dialog.Saw("hide");
      return true;
    };
  }
  void Protect(const std::string& storedName, const std::string& password,
               const std::string& content = "program bytes") {
    test::MakeProtectedProgram(NativeFileSystem(), exe, "MZ stub", storedName, password, content);
  }
  void Unlock(const std::string& typed) {
    dialog.typed = typed;
    TPasswordForm form = MakeForm();
    form.FormShow();
    form.OKButtonClick();
  }

  std::string exe, payload, target;
  std::string releasedWhileRunning;
  bool hiddenWhileRunning = false;
};

TEST(ProgramUnlockPaths, PayloadAndTargetFollowTheExecutableName) {
  struct Case {
    const char *exe, *payload;
  } cases[] = {{"C:\\Tools\\Editor.exe", "C:\\Tools\\Editorzuv"},
               {"C:\\Tools\\Editor", "C:\\Tools\\Editorzuv"},
               {"C:\\Tools.old\\Editor", "C:\\Tools.old\\Editorzuv"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PayloadPath(c.exe), c.payload);
    EXPECT_EQ(ProgramTarget(PayloadPath(c.exe)), std::string(c.payload) + "e");
  }
}

TEST_F(ProgramUnlockTest, TheRightPasswordRunsTheProgramAndCleansUp) {
  const std::string passwords[] = {"secret", "", kChinesePassword, kLongPassword, " blank "};
  for (const auto& password : passwords) {
    system.started.clear();
    dialog.events.clear();
    Protect("SETUP.EXE", password, "program " + password);
    Unlock(password);
    EXPECT_TRUE(dialog.errors.empty()) << password;
    ASSERT_EQ(system.started.size(), 1u) << password;
    EXPECT_EQ(system.started[0].first, "\"" + target + "\"");
    EXPECT_TRUE(system.started[0].second);
    EXPECT_EQ(releasedWhileRunning, "program " + password);
    EXPECT_TRUE(hiddenWhileRunning);
    EXPECT_FALSE(Exists("Editorzuv"));
    EXPECT_FALSE(Exists("Editorzuve"));
    EXPECT_EQ(dialog.events.back(), "terminate");
  }
}

TEST_F(ProgramUnlockTest, AProgramThatDoesNotStartIsCleanedUpAtOnce) {
  Protect("x.exe", "pw");
  system.onStart = [](const std::string&) { return false; };
  Unlock("pw");
  EXPECT_FALSE(Exists("Editorzuv"));
  EXPECT_FALSE(Exists("Editorzuve"));
  EXPECT_TRUE(dialog.Saw("terminate"));
}

TEST_F(ProgramUnlockTest, AWrongPasswordIsRefusedAndLeavesNoPayload) {
  Protect("x.exe", "Secret");
  for (const std::string typed : {"secret", "Secret ", "", "Secre"}) {
    dialog.errors.clear();
    dialog.events.clear();
    Unlock(typed);
    ASSERT_EQ(dialog.errors.size(), 1u) << typed;
    EXPECT_EQ(dialog.errors[0], texts::kWrongPassword);
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "error", "focus"}));
    EXPECT_FALSE(Exists("Editorzuv"));
    EXPECT_FALSE(Exists("Editorzuve"));
    EXPECT_TRUE(system.started.empty());
  }
}

TEST_F(ProgramUnlockTest, AnExecutableWithoutContainerGivesTheReleaseFailure) {
  WriteFile("Editor.exe", "MZ only");
  WriteFile("Editorzuve", "left from before");
  Unlock("x");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::ReleaseFailure(exe));
  // The focus is not moved.
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "error"}));
  EXPECT_TRUE(Exists("Editorzuve"));  // nothing is deleted
}

TEST_F(ProgramUnlockTest, APayloadThatIsNoContainerIsAWrongPasswordWhateverIsTyped) {
  // A payload that is no container gives the reader's failure text "文件未被压缩。"; the flow
  // never takes that text for a password, so typing exactly that text is refused as well.
  const std::string notCompressed = "\xCE\xC4\xBC\xFE\xCE\xB4\xB1\xBB\xD1\xB9\xCB\xF5\xA1\xA3";
  for (const std::string typed : {std::string("pw"), notCompressed}) {
    dialog.errors.clear();
    WriteFile("Editor.exe",
              std::string("MZ") + "" + std::string("\x04\x00\x00\x00", 4) + "ZuvEncrypt");
    Unlock(typed);
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(dialog.errors[0], texts::kWrongPassword);
    EXPECT_FALSE(Exists("Editorzuv"));
    EXPECT_TRUE(system.started.empty());
  }
}

// A protected program whose container holds a document, of whatever type its maker chose, leaves
// nothing beside the module: the document is never written there.
TEST_F(ProgramUnlockTest, ADocumentInsteadOfAProgramIsAnExtractionFailureAndLeavesNoFile) {
  struct Case {
    const char *storedName, *released;
  } cases[] = {{"notes.txt", "TmpZuvFile.txt"},
               {"payload.hta", "TmpZuvFile.hta"},
               {"run.js", "TmpZuvFile.js"},
               {"invoice.doc", "TmpZuvFile.doc"}};
  for (const auto& [storedName, released] : cases) {
    dialog = test::FakeDialog();
    Protect(storedName, "pw");
    Unlock("pw");
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::ExtractionFailure(exe)}) << storedName;
    // Only the payload moved, as one piece of work.
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "error", "focus"}))
        << storedName;
    EXPECT_FALSE(files.Called("open", PathOf(released))) << storedName;
    EXPECT_FALSE(Exists(released)) << storedName;
    EXPECT_FALSE(Exists("Editorzuv"));
    EXPECT_FALSE(Exists("Editorzuve"));
    EXPECT_TRUE(system.started.empty());
  }
}

TEST_F(ProgramUnlockTest, AnErrorRaisedByTheReaderPassesThroughAndDeletesNothing) {
  Protect("x.exe", "pw", std::string(100000, 'p'));
  // Damage the content: flip a byte in the middle of the stored data.
  std::string bytes = ReadFile("Editor.exe");
  bytes[bytes.size() / 2] ^= 0x55;
  WriteFile("Editor.exe", bytes);
  dialog.typed = "pw";
  TPasswordForm form(Platform{NativeFileSystem(), registry, system, system, system}, dialog,
                     test::ConfiguredKey());
  form.FormShow();
  EXPECT_THROW(form.OKButtonClick(), Error);
  EXPECT_TRUE(Exists("Editorzuv"));
  EXPECT_TRUE(system.started.empty());
  EXPECT_FALSE(dialog.Saw("hide"));
}

TEST_F(ProgramUnlockTest, ABatchProgramKeepsItsExtensionSoThatItCanRun) {
  Protect("Run.BAT", "pw", "@echo off\r\n");
  system.onStart = [this](const std::string&) {
    releasedWhileRunning = ReadFile("Editorzuve.bat");
    return true;
  };
  Unlock("pw");
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(system.started[0].first, "\"" + target + ".bat\"");
  EXPECT_EQ(releasedWhileRunning, "@echo off\r\n");
  EXPECT_FALSE(Exists("Editorzuve.bat"));
  EXPECT_FALSE(Exists("Editorzuve"));
  EXPECT_FALSE(Exists("Editorzuv"));
}

TEST_F(ProgramUnlockTest, TheProgramIsMadeAfreshAndHeldAgainstOthersUntilItHasRun) {
  struct Case {
    const char *storedName, *released;
  } cases[] = {{"Setup.exe", "Editorzuve"}, {"Run.bat", "Editorzuve.bat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedName);
    // A file of an earlier run, whose access rights must not carry over.
    WriteFile(c.released, "old file");
    Protect(c.storedName, "pw", "new program");
    files.calls.clear();
    files.opens.clear();
    bool heldWhileStarting = false;
    system.onStart = [&](const std::string&) {
      releasedWhileRunning = ReadFile(c.released);
      heldWhileStarting = files.HeldOpen(PathOf(c.released), ShareMode::Read);
      return true;
    };
    Unlock("pw");
    EXPECT_EQ(releasedWhileRunning, "new program");
    EXPECT_TRUE(heldWhileStarting);
    // Deleted first, then created as a new file that others may only read.
    auto deleted =
        std::find(files.calls.begin(), files.calls.end(), "delete " + PathOf(c.released));
    auto created = std::find_if(files.opens.begin(), files.opens.end(), [&](const auto& open) {
      return open.path == PathOf(c.released) && open.mode == OpenMode::CreatePrivate;
    });
    ASSERT_NE(deleted, files.calls.end());
    ASSERT_NE(created, files.opens.end());
    EXPECT_EQ(created->share, ShareMode::Read);
    EXPECT_TRUE(created->privately);
    EXPECT_LT(deleted - files.calls.begin(),
              std::find(files.calls.begin(), files.calls.end(), "open " + PathOf(c.released)) -
                  files.calls.begin());
    EXPECT_TRUE(files.Called("hold", PathOf(c.released)));
    EXPECT_FALSE(Exists(c.released));
    EXPECT_EQ(files.OpenStreams(), 0);
  }
}

TEST_F(ProgramUnlockTest, AProgramThatCannotBeHeldIsNotStarted) {
  Protect("x.exe", "pw");
  files.failing.insert("hold");
  Unlock("pw");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::ExtractionFailure(exe));
  EXPECT_TRUE(system.started.empty());
  EXPECT_FALSE(Exists("Editorzuv"));
  EXPECT_FALSE(Exists("Editorzuve"));
}

TEST_F(ProgramUnlockTest, AProgramLargerThanTheFreeSpaceIsRefusedBeforeItIsWritten) {
  Protect("x.exe", "pw", "program bytes");
  files.freeSpace[Dir()] = {12, 0};
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::NotEnoughSpace(Dir())});
  EXPECT_FALSE(files.Called("open", target));
  EXPECT_TRUE(system.started.empty());
  EXPECT_FALSE(Exists("Editorzuv"));
  EXPECT_FALSE(Exists("Editorzuve"));
  EXPECT_EQ(dialog.events.back(), "focus");
}

// Where the system does not tell the free space, a disk that fills during the release gives the
// same message, and the partial program goes at once.
TEST_F(ProgramUnlockTest, ADiskThatFillsWhereTheFreeSpaceIsUnknownRefusesAndDeletesTheProgram) {
  Protect("x.exe", "pw", std::string(100000, 'p'));
  files.spaceUnknown.insert(Dir());
  files.writeLimit[target] = 4096;
  files.fullDisk.insert(target);
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::NotEnoughSpace(Dir())});
  EXPECT_TRUE(files.Called("open", target));
  EXPECT_FALSE(Exists("Editorzuve"));
  EXPECT_FALSE(Exists("Editorzuv"));
  EXPECT_TRUE(system.started.empty());
  EXPECT_EQ(dialog.events.back(), "focus");
  EXPECT_EQ(files.OpenStreams(), 0);
}

// A setup program that asks for an administrator's rights is started elevated and waited for,
// and the released files go only once it has ended.
TEST_F(ProgramUnlockTest, AProgramThatNeedsElevationIsStartedElevatedAndWaitedFor) {
  Protect("SETUP.EXE", "pw", "setup bytes");
  system.needElevation = {"\"" + target + "\""};
  Unlock("pw");
  EXPECT_TRUE(dialog.errors.empty());
  EXPECT_EQ(system.elevatedStarts,
            (std::vector<test::FakeSystem::ElevatedStart>{{target, "", "", true}}));
  EXPECT_EQ(releasedWhileRunning, "setup bytes");
  EXPECT_FALSE(Exists("Editorzuve"));
}

TEST_F(ProgramUnlockTest, AProgramThatDoesNotStartIsReportedBeforeTheCleanUp) {
  Protect("x.exe", "pw");
  system.onStart = [](const std::string&) { return false; };
  system.startFailureReason = "This app can't run on your PC.";
  bool releasedWhenReported = false;
  dialog.onError = [&](const std::string&) { releasedWhenReported = Exists("Editorzuve"); };
  Unlock("pw");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::StartFailure(target, "This app can't run on your PC."));
  EXPECT_TRUE(releasedWhenReported);
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "work", "worked", "hide",
                                                     "error", "terminate"}));
  EXPECT_FALSE(Exists("Editorzuv"));
  EXPECT_FALSE(Exists("Editorzuve"));
}

// The container is copied out of the executable once, into a private file made afresh and shared
// with no one: the password is checked and the program released from that one copy.
TEST_F(ProgramUnlockTest, ThePayloadIsOnePrivateCopyHeldFromItsCreationUntilTheProgramIsHeld) {
  Protect("Setup.exe", "pw");
  bool heldWhileReleasing = false;
  bool heldWhileRunning = true;
  bool existsWhileRunning = false;
  files.onOpen = [&](const std::string& path) {
    if (path == target) heldWhileReleasing = files.HeldOpen(payload, ShareMode::None);
  };
  system.onStart = [&](const std::string&) {
    heldWhileRunning = files.HeldOpen(payload, ShareMode::None);
    existsWhileRunning = Exists("Editorzuv");
    return true;
  };
  Unlock("pw");
  ASSERT_EQ(system.started.size(), 1u);
  std::vector<test::FakeFileSystem::OpenCall> payloadOpens;
  std::copy_if(files.opens.begin(), files.opens.end(), std::back_inserter(payloadOpens),
               [&](const auto& open) { return open.path == payload; });
  ASSERT_EQ(payloadOpens.size(), 1u);
  EXPECT_EQ(payloadOpens[0].mode, OpenMode::CreatePrivate);
  EXPECT_TRUE(payloadOpens[0].privately);
  EXPECT_EQ(payloadOpens[0].share, ShareMode::None);
  // Never put in place by a replace, which would let another file stand under its name first.
  EXPECT_TRUE(std::none_of(files.calls.begin(), files.calls.end(), [&](const std::string& call) {
    return call.rfind("replace ", 0) == 0 && call.ends_with(" " + payload);
  }));
  EXPECT_TRUE(heldWhileReleasing);
  // A second start of the same program meets the held program, not the payload.
  EXPECT_FALSE(heldWhileRunning);
  EXPECT_TRUE(existsWhileRunning);
  EXPECT_FALSE(Exists("Editorzuv"));
}

// Another process of the user may put a container of its own under the payload's name at any
// moment after the copy was made (Windows refuses that while the copy is held; here the swap goes
// through): the program released is still the one whose password was checked.
TEST_F(ProgramUnlockTest, APayloadSwappedAfterItsCopyChangesNothing) {
  Protect("Setup.exe", "pw", "checked program");
  test::MakeContainer(NativeFileSystem(), PathOf("other"), "Setup.exe", "pw", "other program",
                      PathOf("scratch"));
  int swaps = 0;
  files.onOpen = [&](const std::string&) {
    if (!Exists("Editorzuv")) return;
    std::error_code ignored;
    std::filesystem::copy_file(PathOf("other"), PathOf("other copy"),
                               std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::rename(PathOf("other copy"), payload, ignored);
    ++swaps;
  };
  Unlock("pw");
  // At least between the check and the program's creation.
  EXPECT_GE(swaps, 1);
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(releasedWhileRunning, "checked program");
}

// While the dialog waits for the password, another process of the user may try to rename the
// running module and put a protected program of its own under its name (Windows lets a running
// executable be renamed unless someone holds it without sharing it for deletion, and refuses it
// here; natively the swap goes through): the program released is still the one carried by the
// executable that was started.
TEST_F(ProgramUnlockTest, AnExecutableReplacedWhileTheDialogWaitsChangesNothing) {
  Protect("Setup.exe", "pw", "started program");
  TPasswordForm form = MakeForm();
  form.FormShow();
  EXPECT_TRUE(files.HeldOpen(exe, ShareMode::Read));
  std::error_code refused;
  std::filesystem::rename(exe, PathOf("Editor.old"), refused);
#ifdef _WIN32
  EXPECT_TRUE(refused) << "the held executable could be renamed";
#endif
  if (!refused) Protect("Setup.exe", "pw", "other program");
  dialog.typed = "pw";
  form.OKButtonClick();
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(releasedWhileRunning, "started program");
}

// A file or link that someone puts under a temporary name, before the unlock or just before the
// module creates the file, makes that step fail: nothing is read from it or written through it.
TEST_F(ProgramUnlockTest, AFilePlantedUnderATemporaryNameIsNeverFollowed) {
  enum class Plant { HeldByAnother, AtCreation, LinkAtCreation };
  struct Case {
    const char* what;
    const char* name;
    Plant plant;
    bool payload;  // the payload's name, else the program's
  } cases[] = {
      {"payload held by another", "Editorzuv", Plant::HeldByAnother, true},
      {"payload at its creation", "Editorzuv", Plant::AtCreation, true},
      {"payload link at its creation", "Editorzuv", Plant::LinkAtCreation, true},
      {"program held by another", "Editorzuve", Plant::HeldByAnother, false},
      {"program at its creation", "Editorzuve", Plant::AtCreation, false},
      {"program link at its creation", "Editorzuve", Plant::LinkAtCreation, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeFileSystem planted{NativeFileSystem()};
    const std::string path = PathOf(c.name);
    WriteFile("victim", "victim");
    std::error_code linkError;
    planted.onOpen = [&](const std::string& opened) {
      if (opened != path || c.plant == Plant::HeldByAnother || std::filesystem::exists(path))
        return;
      if (c.plant == Plant::LinkAtCreation)
        std::filesystem::create_symlink(PathOf("victim"), path, linkError);
      else
        WriteFile(c.name, "planted");
    };
    if (c.plant == Plant::HeldByAnother) {
      WriteFile(c.name, "planted");
      planted.heldWithoutDeleteSharing.insert(path);
    }
    Protect("Setup.exe", "pw");
    system.started.clear();
    dialog.errors.clear();
    dialog.typed = "pw";
    {
      TPasswordForm form(Platform{planted, registry, system, system, system}, dialog,
                         test::ConfiguredKey());
      form.FormShow();
      form.OKButtonClick();
    }
    // Where the system lets no test make links, there is nothing to follow.
    if (linkError) continue;
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(dialog.errors[0],
              c.payload ? texts::ReleaseFailure(exe) : texts::ExtractionFailure(exe));
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(ReadFile("victim"), "victim");
    if (Exists(c.name)) {
      EXPECT_EQ(ReadFile(c.name), c.plant == Plant::LinkAtCreation ? "victim" : "planted");
    }
    EXPECT_EQ(planted.OpenStreams(), 0);
    std::filesystem::remove(path);
  }
}

// The released program keeps the protected program's mark of the web; it is given before the
// program is held, while the module may still write to it.
TEST_F(ProgramUnlockTest, TheProgramCarriesTheMarkOfTheWebOfTheProtectedProgram) {
  const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\n";
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "unmarked");
    files.zoneMarks.clear();
    files.calls.clear();
    system.started.clear();
    if (marked) files.zoneMarks[exe] = mark;
    Protect("Setup.exe", "pw");
    std::optional<std::string> markWhileRunning;
    system.onStart = [&](const std::string&) {
      auto found = files.zoneMarks.find(target);
      if (found != files.zoneMarks.end()) markWhileRunning = found->second;
      return true;
    };
    Unlock("pw");
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(markWhileRunning, marked ? std::optional<std::string>(mark) : std::nullopt);
    const auto zone =
        std::find(files.calls.begin(), files.calls.end(), "zone " + exe + " " + target);
    const auto hold = std::find(files.calls.begin(), files.calls.end(), "hold " + target);
    EXPECT_LT(zone, hold);
  }
}

}  // namespace
}  // namespace selko

// The document run, through OKButtonClick in document mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <utility>

#include "app/PasswordForm.h"
#include "app/document/EditorWatch.h"
#include "app/document/RecoveryRecord.h"
#include "app/document/ReleaseFolder.h"
#include "app/run/RunFiles.h"
#include "app/shell/OpenCommand.h"
#include "base/AsciiText.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "platform/NativePlatform.h"
#include "support/FormTest.h"
#include "support/RecoveryRecordFile.h"

namespace selko {
namespace {

class DocumentUnlockTest : public test::ModuleFolderTest {
 protected:
  void SetUp() override {
    ModuleFolderTest::SetUp();
    container = PathOf("docs/report.doc.zuvec");
    released = PathOf("appdata/Selko/TmpZuvFile.4242.doc");
    system.commandLine = "m.exe \"" + container + "\"";
    registry.classesRoot = {{".doc", "Word.Document"},
                            {"Word.Document\\shell\\open\\command", "EDITOR.EXE \"%1\""}};
    system.systemPrograms = {{"editor.exe", "C:\\Windows\\system32\\editor.exe"}};
    // The "application" appends a line to the document it was given.
    system.onStart = [this](const std::string&) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
                ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
      return true;
    };
  }
  void Protect(const std::string& storedName, const std::string& password,
               const std::string& content = "original\n") {
    test::MakeContainer(NativeFileSystem(), container, storedName, password, content,
                        PathOf("docs/plain"));
  }
  void Unlock(const std::string& typed) {
    dialog.typed = typed;
    TPasswordForm form = MakeForm();
    form.FormShow();
    ASSERT_EQ(form.DocumentPath(), container);
    form.OKButtonClick();
  }
  // A case of a table starts from an empty per-user folder, a container of "original\n" and a
  // dialog that has shown nothing.
  void StartAfresh() {
    std::filesystem::remove_all(PathOf("appdata/Selko"));
    std::filesystem::create_directories(PathOf("appdata/Selko"));
    Protect("report.doc", "pw");
    dialog = test::FakeDialog();
  }
  // Reads the container back as the module reads it.
  test::ContainerContents Read() { return test::ReadBack(NativeFileSystem(), container); }
  std::vector<std::string> ModuleFiles() { return EntriesOf("module"); }
  std::vector<std::string> PerUserFiles() { return EntriesOf("appdata/Selko"); }

  std::string container, released;
};

TEST_F(DocumentUnlockTest, TheEditedDocumentGoesBackIntoItsContainer) {
  Protect("C:\\Work\\report.doc", " pw ");
  Unlock(" pw ");
  EXPECT_TRUE(dialog.errors.empty());
  ASSERT_EQ(system.started.size(), 1u);
  // The whole command is lower-cased; the temporary folder's path is plain ASCII.
  std::string folder = Dir();
  std::transform(folder.begin(), folder.end(), folder.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_EQ(system.started[0].first,
            "editor.exe \"" + folder + "appdata/selko/tmpzuvfile.4242.doc\"");
  // The run waits for the application itself, watching the document meanwhile.
  EXPECT_FALSE(system.started[0].second);
  test::ContainerContents back = Read();
  EXPECT_EQ(back.name, "C:\\Work\\report.doc");
  // Stored again as it was stored: the password that opened the container still opens it.
  EXPECT_EQ(back.password, " pw ");
  EXPECT_EQ(back.content, "original\nedited\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_FALSE(Exists("docs/report.doc.zuvece"));
  EXPECT_FALSE(Exists("docs/report.doc.zuvec.4242.zuvtmp"));
  EXPECT_EQ(dialog.events.back(), "terminate");
}

// The stored name is code page 936 and goes back into the container byte for byte, whatever
// its bytes: characters whose trail byte is a backslash, the '?' that stands for a character
// code page 936 lacks, bytes that are no character. Only its extension names the released file.
TEST_F(DocumentUnlockTest, TheStoredNameGoesBackByteForByte) {
  const std::string storedNames[] = {
      // C:\报告\Müller & ?o?o\报告 ?.doc
      "C:\\\xB1\xA8\xB8\xE6\\M\xA8\xB9ller & ?o?o\\\xB1\xA8\xB8\xE6 ?.doc",
      "C:\\d\x81\x5C\\r\x81\x5C.doc",
      "\xFF\x80\x81 report .doc ",
  };
  for (const std::string& storedName : storedNames) {
    Protect(storedName, "pw");
    Unlock("pw");
    const test::ContainerContents back = Read();
    EXPECT_EQ(back.name, storedName);
    EXPECT_EQ(back.content, "original\nedited\n") << back.name;
  }
}

// The container's stored password goes back byte for byte, also where this module would store
// the same password otherwise: lower-case digits, blanks around the text.
TEST_F(DocumentUnlockTest, TheStoredPasswordGoesBackByteForByte) {
  std::string encoded;
  EncodePassword(test::ConfiguredKey(), "pw", encoded);
  for (const std::string& stored : {encoded, AsciiLowerCased(encoded), " " + encoded + "  "}) {
    SCOPED_TRACE(stored);
    test::MakeContainerStoring(NativeFileSystem(), container, "report.doc", stored, "original\n",
                               PathOf("docs/plain"));
    dialog = test::FakeDialog();
    Unlock("pw");
    EXPECT_TRUE(dialog.errors.empty());
    const test::ContainerContents back = Read();
    EXPECT_EQ(back.content, "original\nedited\n");
    EXPECT_EQ(back.storedPassword, stored);
  }
}

// Two containers of the same name in different folders: each notice of kept edits names the
// container that they belong to.
TEST_F(DocumentUnlockTest, EachKeptNoticeNamesTheContainerItsEditsBelongTo) {
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
              ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
    files.failing.insert("replace");
    return true;
  };
  std::vector<std::string> expected;
  for (const std::string folder : {"docs/a", "docs/b"}) {
    std::filesystem::create_directories(PathOf(folder));
    container = PathOf(folder + "/report.doc.zuvec");
    system.commandLine = "m.exe \"" + container + "\"";
    Protect("report.doc", "pw");
    files.failing.clear();
    Unlock("pw");
    expected.push_back(texts::EditsKept(
        container,
        PathOf("appdata/Selko/SelkoRecovered" + std::to_string(expected.size() + 1) + ".zuvec")));
    EXPECT_EQ(dialog.errors, expected);
  }
}

// A container whose path holds characters that code page 936 lacks is reached by that path, and
// the messages name it exactly.
TEST_F(DocumentUnlockTest, AContainerInAFolderOfAnyNameGoesBackIntoItself) {
  std::filesystem::create_directories(test::PathOfUtf8(PathOf("Müller & Ñoño 😀")));
  container = PathOf("Müller & Ñoño 😀/报告 😀 한글.doc.zuvec");
  system.commandLine = "m.exe \"" + container + "\"";
  Protect("report.doc", "pw");
  Unlock("pw");
  EXPECT_TRUE(dialog.errors.empty());
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_EQ(EntriesOf("Müller & Ñoño 😀"), std::vector<std::string>{"报告 😀 한글.doc.zuvec"});
}

TEST_F(DocumentUnlockTest, AnotherLiveRunsDocumentIsNeitherSweptNorTaken) {
  // Another run of the module has released its own document of the same extension.
  WriteFile("appdata/Selko/TmpZuvFile.1111.doc", "the other run's document");
  system.heldMarkers.insert("SelkoDecryption.TmpZuvFile.1111");
  Protect("report.doc", "pw");
  Unlock("pw");
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "the other run's document");
  // This run's marker ends with the run.
  EXPECT_EQ(system.heldMarkers, std::set<std::string>{"SelkoDecryption.TmpZuvFile.1111"});
}

TEST_F(DocumentUnlockTest, AWrongPasswordKeepsTheDialogAndDeletesTheProgramTarget) {
  Protect("report.doc", "Secret");
  WriteFile("docs/report.doc.zuvece", "stale");
  Unlock("secret");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::kDocumentWrongPassword);
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"error", "focus"}));
  EXPECT_FALSE(Exists("docs/report.doc.zuvece"));
  EXPECT_TRUE(system.started.empty());
}

// The reader's failure text is never taken for a password: typing it is refused like any other
// text.
TEST_F(DocumentUnlockTest, AContainerThatCannotBeReadIsAWrongPasswordWhateverIsTyped) {
  WriteFile("docs/report.doc.zuvec", "This is a plain text file, no zlib stream.");
  for (const std::string typed :
       {std::string("pw"), std::string(texts::kCompressedStreamFailedText)}) {
    SCOPED_TRACE(typed);
    dialog = test::FakeDialog();
    Unlock(typed);
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::kDocumentWrongPassword});
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"error", "focus"}));
    EXPECT_TRUE(system.started.empty());
  }
}

// One reading of the container serves the password check and the release: it is opened once,
// and nobody else can open it until the content is out.
TEST_F(DocumentUnlockTest, OneReadingOfTheContainerServesThePasswordAndTheRelease) {
  Protect("report.doc", "pw");
  std::optional<bool> heldWhileReleasing;
  files.onOpen = [&](const std::string& path) {
    if (path == released && !heldWhileReleasing)
      heldWhileReleasing = files.HeldOpen(container, ShareMode::None);
  };
  // What the write-back opens once the application has the document is not part of the reading.
  size_t opensBeforeTheApplication = 0;
  system.onStart = [&](const std::string&) {
    opensBeforeTheApplication = files.opens.size();
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
              ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
    return true;
  };
  Unlock("pw");
  // Reading the container's version shares it with everyone; the one reading holds it alone.
  EXPECT_EQ(
      std::count_if(files.opens.begin(),
                    files.opens.begin() + static_cast<std::ptrdiff_t>(opensBeforeTheApplication),
                    [&](const auto& open) {
                      return open.path == container && open.share == ShareMode::None;
                    }),
      1);
  EXPECT_EQ(heldWhileReleasing, std::optional<bool>(true));
  EXPECT_EQ(Read().content, "original\nedited\n");
}

TEST_F(DocumentUnlockTest, AContainerHoldingAProgramIsAnExtractionFailure) {
  Protect("x.exe", "pw");
  Unlock("pw");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::kDocumentExtractionFailure);
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "error", "focus"}));
  EXPECT_FALSE(Exists("docs/report.doc.zuvece"));
  EXPECT_FALSE(dialog.Saw("hide"));
}

TEST_F(DocumentUnlockTest, AFailureTextThatCarriesTheReleasePrefixIsNoRelease) {
  // The extension ".True->" names no file the reader may create; its failure text holds
  // "True->" in the middle.
  Protect("x.True->", "pw");
  Unlock("pw");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::kDocumentExtractionFailure);
  EXPECT_FALSE(dialog.Saw("hide"));
  EXPECT_TRUE(system.started.empty());
}

TEST_F(DocumentUnlockTest, ADocumentWithoutExtensionIsNotOpened) {
  Protect("C:\\old.doc\\readme", "pw");
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_TRUE(system.started.empty());
  EXPECT_TRUE(dialog.shellOpened.empty());
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_EQ(Read().content, "original\n");
  EXPECT_EQ(dialog.events.back(), "terminate");
}

TEST_F(DocumentUnlockTest, WithoutAnOpenCommandTheShellOpensItAndItIsProtectedAfterwards) {
  registry.classesRoot.clear();
  Protect("report.doc", "pw");
  dialog.dialogOpenHook = [this] {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
              ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "by shell\n");
  };
  Unlock("pw");
  EXPECT_EQ(dialog.shellOpened, std::vector<std::string>{released});
  EXPECT_TRUE(system.started.empty());
  EXPECT_EQ(Read().content, "original\nby shell\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

TEST_F(DocumentUnlockTest, AShellWithoutProcessLetsTheUserSayWhenTheDocumentIsDone) {
  registry.classesRoot.clear();
  dialog.shellGivesProcess = false;
  Protect("report.doc", "pw");
  dialog.onNotice = [this] {
    EXPECT_TRUE(Exists("appdata/Selko/TmpZuvFile.4242.doc"));
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "edited while the notice was up\n");
  };
  Unlock("pw");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::kShellOpenedNotice});
  EXPECT_EQ(Read().content, "edited while the notice was up\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

TEST_F(DocumentUnlockTest, ADocumentStillHeldByAnotherProcessIsWaitedFor) {
  Protect("report.doc", "pw");
  // The started application hands the document to another process and ends at once; that
  // process holds it for three more looks.
  int looks = 0;
  system.onStart = [&](const std::string&) {
    files.heldByOthers.insert(released);
    return true;
  };
  files.onOpen = [&](const std::string& path) {
    if (path == released && files.heldByOthers.count(path) && ++looks == 3) {
      files.heldByOthers.erase(path);
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved late\n");
    }
  };
  Unlock("pw");
  // Two looks while held; from the save on, six of quiet (a checkpoint among them) and ten of
  // looking for a late save after the document's deletion.
  EXPECT_EQ(system.pauses.size(), 18u);
  EXPECT_EQ(Read().content, "saved late\n");
}

TEST_F(DocumentUnlockTest, AnEmptiedDocumentLeavesTheContainerAsItWas) {
  Protect("report.doc", "pw");
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "");
    return true;
  };
  Unlock("pw");
  EXPECT_TRUE(dialog.errors.empty());
  EXPECT_EQ(Read().content, "original\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

TEST_F(DocumentUnlockTest, WhenProtectingAgainFailsTheEditsAreKeptAndNamed) {
  Protect("report.doc", "pw");
  // A file in the new container's place that cannot be deleted makes the container write fail.
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
              ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc.zuvec", "held");
    files.heldByOthers.insert(PathOf("appdata/Selko/TmpZuvFile.4242.doc.zuvec"));
    return true;
  };
  Unlock("pw");
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::EditsKept(container, kept));
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "original\nedited\n");
  EXPECT_FALSE(Exists("appdata/Selko/TmpZuvFile.4242.doc"));
  EXPECT_EQ(Read().content, "original\n");  // the old container is untouched
}

TEST_F(DocumentUnlockTest, WhenTheCopyBackFailsTheNewContainerIsKeptAndNamed) {
  Protect("report.doc", "pw");
  // The record is in place before the application starts; the replace of the container fails.
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
              ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
    files.failing.insert("replace");
    return true;
  };
  Unlock("pw");
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::EditsKept(container, kept));
  EXPECT_TRUE(Exists("appdata/Selko/SelkoRecovered1.zuvec"));
  EXPECT_FALSE(Exists("docs/report.doc.zuvec.4242.zuvtmp"));
  EXPECT_EQ(Read().content, "original\n");
  // The kept container opens like any other.
  std::filesystem::rename(PathOf("appdata/Selko/SelkoRecovered1.zuvec"), container);
  EXPECT_EQ(Read().content, "original\nedited\n");
}

TEST_F(DocumentUnlockTest, AFaultAfterTheDialogIsHiddenIsShownAndEndsTheModule) {
  Protect("report.doc", "pw");
  registry.nonTextDefaults = {".doc"};
  Unlock("pw");
  ASSERT_EQ(dialog.faults.size(), 1u);
  EXPECT_EQ(dialog.events.back(), "terminate");
  EXPECT_TRUE(system.started.empty());
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_EQ(Read().content, "original\n");
}

TEST_F(DocumentUnlockTest, AWriteErrorWhileProtectingAgainKeepsTheEdits) {
  Protect("report.doc", "pw");
  files.writeLimit[PathOf("appdata/Selko/TmpZuvFile.4242.doc.zuvec")] = 10;
  Unlock("pw");
  ASSERT_EQ(dialog.faults.size(), 1u);
  EXPECT_EQ(dialog.faults[0], texts::kStreamWriteError);
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "original\nedited\n");
  EXPECT_EQ(Read().content, "original\n");
  EXPECT_EQ(dialog.events.back(), "terminate");
}

// The release and the protection each report their progress as one piece of work, which ends
// before anything else is shown; the protection's is the new container's writing, then its copy
// beside the container.
TEST_F(DocumentUnlockTest, ReleaseAndProtectionAreEachOnePieceOfWork) {
  Protect("report.doc", "pw");
  Unlock("pw");
  const int64_t original = 9, edited = 16;  // "original\n", then "edited\n" appended
  const auto newContainerSize = ReadContainerFingerprint(NativeFileSystem(), container);
  ASSERT_TRUE(newContainerSize.has_value());
  const int64_t copied = newContainerSize->size;
  ASSERT_EQ(dialog.works.size(), 2u);
  EXPECT_EQ(dialog.works[0], (std::vector<std::pair<int64_t, int64_t>>{{original, original}}));
  EXPECT_EQ(dialog.works[1],
            (std::vector<std::pair<int64_t, int64_t>>{{edited, edited}, {copied, copied}}));
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "hide", "work", "worked",
                                                     "process", "terminate"}));
}

// The session may end at any wait of a document run. A document that no other process holds
// then goes back into its container before the module ends; one that another process still
// holds stays with its edits for the next start. Either way the run ends without touching the
// document again.
struct SessionEndCase {
  const char* name;
  const char* waitPoint;  // "application", "shell", "notice" or "poll"
  bool held;
};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionEndTest : public DocumentUnlockTest,
                       public ::testing::WithParamInterface<SessionEndCase> {};

TEST_P(SessionEndTest, ProtectsAFreeDocumentAndLeavesAHeldOne) {
  Protect("report.doc", "pw");
  dialog.typed = "pw";
  TPasswordForm form = MakeForm();
  const std::string waitPoint = GetParam().waitPoint;
  auto endSession = [&] {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "original\nedited\n");
    if (GetParam().held) {
      files.heldByOthers.insert(released);
    } else {
      files.heldByOthers.erase(released);
    }
    form.EndSession();
    EXPECT_EQ(dialog.events.back(), "terminate") << "the module does not end";
  };
  if (waitPoint == "application") {
    system.onStart = [&](const std::string&) {
      endSession();
      return true;
    };
  } else if (waitPoint == "shell") {
    registry.classesRoot.clear();
    dialog.dialogOpenHook = endSession;
  } else if (waitPoint == "notice") {
    registry.classesRoot.clear();
    dialog.shellGivesProcess = false;
    dialog.onNotice = endSession;
  } else {
    system.onStart = [&](const std::string&) {
      files.heldByOthers.insert(released);
      return true;
    };
    system.onPause = endSession;
  }
  form.FormShow();
  form.OKButtonClick();

  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_EQ(dialog.faults, std::vector<std::string>{});
  // Before the notice the running instance is given five seconds, ten looks, to show a sign.
  EXPECT_EQ(system.pauses.size(), waitPoint == "poll" ? 1u : waitPoint == "notice" ? 10u : 0u);
  if (GetParam().held) {
    EXPECT_EQ(dialog.works.size(), 1u) << "the document was protected";
    EXPECT_EQ(Read().content, "original\n");
    EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.4242.doc"), "original\nedited\n");
  } else {
    EXPECT_EQ(dialog.works.size(), 2u) << "not protected exactly once";
    EXPECT_EQ(Read().content, "original\nedited\n");
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  }
  EXPECT_FALSE(Exists("docs/report.doc.zuvece"));
  EXPECT_EQ(dialog.events.back(), "terminate");
}

INSTANTIATE_TEST_SUITE_P(Waits, SessionEndTest,
                         ::testing::Values(SessionEndCase{"ApplicationFree", "application", false},
                                           SessionEndCase{"ApplicationHeld", "application", true},
                                           SessionEndCase{"ShellFree", "shell", false},
                                           SessionEndCase{"ShellHeld", "shell", true},
                                           SessionEndCase{"NoticeFree", "notice", false},
                                           SessionEndCase{"NoticeHeld", "notice", true},
                                           SessionEndCase{"PollFree", "poll", false},
                                           SessionEndCase{"PollHeld", "poll", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the document is being protected, the end of the session does not start that again: the
// work goes on, and the module ends after it.
TEST_F(DocumentUnlockTest, TheEndOfTheSessionWhileProtectingLetsTheWorkFinish) {
  Protect("report.doc", "pw");
  dialog.typed = "pw";
  TPasswordForm form = MakeForm();
  dialog.onProgress = [&] {
    if (dialog.works.size() == 2) form.EndSession();
  };
  form.FormShow();
  form.OKButtonClick();
  EXPECT_EQ(dialog.works.size(), 2u);
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_EQ(dialog.events.back(), "terminate");
}

TEST_F(DocumentUnlockTest, WithNothingReleasedTheEndOfTheSessionOnlyEndsTheModule) {
  Protect("report.doc", "pw");
  TPasswordForm form = MakeForm();
  form.FormShow();
  form.EndSession();
  form.EndSession();
  EXPECT_EQ(dialog.events, std::vector<std::string>{"terminate"});
  EXPECT_EQ(Read().content, "original\n");
  EXPECT_TRUE(system.started.empty());
}

}  // namespace
}  // namespace selko

namespace selko {
namespace {

// What a later start needs lies beside the released document while the application runs, and
// goes with it.
TEST_F(DocumentUnlockTest, TheRunRecordsWhatRecoveryNeedsWhileTheDocumentIsOpen) {
  Protect("report.doc", "pw");
  const auto version = ReadContainerFingerprint(NativeFileSystem(), container);
  ASSERT_TRUE(version.has_value());
  std::optional<RecoveryRecord> seen;
  system.onStart = [&](const std::string&) {
    seen = test::ReadRecoveryRecord(NativeFileSystem(),
                                    PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini"));
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "edited\n");
    return true;
  };
  Unlock("pw");
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(*seen, (RecoveryRecord{container, *version, "TmpZuvFile.4242.doc", false, {}, {}}));
  EXPECT_EQ(Read().content, "edited\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

// The new container is on the disk and whole before it replaces the old one, and the plain
// document goes only once its content is in the container.
TEST_F(DocumentUnlockTest, TheWriteBackIsFlushedAndReadBackBeforeTheContainerIsReplaced) {
  Protect("report.doc", "pw");
  Unlock("pw");
  const std::string replacement = container + ".4242.zuvtmp";
  auto at = [&](const std::string& call) {
    return std::find(files.calls.begin(), files.calls.end(), call) - files.calls.begin();
  };
  const auto replaced = at("replace " + replacement + " " + container);
  ASSERT_LT(replaced, static_cast<long>(files.calls.size()));
  EXPECT_LT(at("flush " + replacement), replaced);
  EXPECT_LT(at("open " + replacement), at("flush " + replacement));
  EXPECT_GT(at("delete " + released), replaced);
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// Another run of the same container wrote its edits back while this one was open: they stay,
// and this run's edits are kept beside them.
TEST_F(DocumentUnlockTest, AContainerChangedSinceTheReleaseIsNotOverwritten) {
  Protect("report.doc", "pw");
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "this run's edits\n");
    Protect("report.doc", "pw", "the other run's edits\n");
    return true;
  };
  Unlock("pw");
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::ContainerChanged(container, kept)});
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "this run's edits\n");
  EXPECT_EQ(Read().content, "the other run's edits\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{"SelkoRecovered1.doc"});
  EXPECT_FALSE(Exists("docs/report.doc.zuvec.4242.zuvtmp"));
}

// A single-instance editor hands the document to its running instance and ends at once,
// keeping no file open: the user says when the document is done with.
TEST_F(DocumentUnlockTest, AnApplicationThatEndsAtOnceLeavesTheDocumentToTheUser) {
  Protect("report.doc", "pw");
  system.processRunsMilliseconds = 300;
  system.onStart = [](const std::string&) { return true; };
  dialog.onNotice = [this] {
    EXPECT_FALSE(files.Called("replace", container + ".4242.zuvtmp"));
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved after the editor ended\n");
  };
  Unlock("pw");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::kShellOpenedNotice});
  EXPECT_EQ(Read().content, "saved after the editor ended\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

TEST_F(DocumentUnlockTest, NoNoticeWhenTheApplicationRanAWhileOrChangedTheDocument) {
  struct Case {
    const char* what;
    uint64_t runs;
    bool changes;
  } cases[] = {{"ran for five seconds", 5000, false}, {"changed it at once", 300, true}};
  for (const auto& c : cases) {
    Protect("report.doc", "pw");
    dialog = test::FakeDialog();
    system.processRunsMilliseconds = c.runs;
    system.onStart = [&](const std::string&) {
      if (c.changes) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "quick edit\n");
      return true;
    };
    Unlock("pw");
    EXPECT_EQ(dialog.notices, std::vector<std::string>{}) << c.what;
    EXPECT_EQ(Read().content, c.changes ? "quick edit\n" : "original\n") << c.what;
  }
}

// A word processor that was already running takes the document from the application started
// for it and saves it three times by writing a new file and moving it over the document: at
// each save the name is free for a moment. Whichever sign shows that it has the document, each
// save is in the container before the next one (and the recovery record knows its version),
// and the last one when the editor has closed the document.
TEST_F(DocumentUnlockTest, AnEditorAlreadyRunningGetsEverySaveIntoTheContainer) {
  const std::string owner = PathOf("appdata/Selko/~$pZuvFile.4242.doc");
  const std::string record = PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini");
  for (const std::string sign : {"held", "title", "owner file"}) {
    SCOPED_TRACE(sign);
    Protect("report.doc", "pw");
    dialog = test::FakeDialog();
    auto show = [&](bool shown) {
      if (sign == "held") {
        if (shown) files.sharedByOthers.insert(released);
        if (!shown) files.sharedByOthers.erase(released);
      } else if (sign == "title") {
        system.windowTitles = shown ? std::vector<std::string>{"TmpZuvFile.4242.doc - Writer"}
                                    : std::vector<std::string>{};
      } else if (shown) {
        WriteFile("appdata/Selko/~$pZuvFile.4242.doc", "owner");
      } else {
        std::filesystem::remove(owner);
      }
    };
    uint64_t openedAt = 0;
    int saves = 0;
    bool nameFree = false;
    bool closed = false;
    std::vector<std::string> inContainerAtSave;
    bool recordFollowed = false;
    system.processRunsMilliseconds = 300;
    system.onStart = [&](const std::string&) {
      openedAt = system.now;
      show(true);
      return true;
    };
    system.onPause = [&] {
      const uint64_t editing = system.now - openedAt;
      if (saves < 3 && editing >= 10000u * static_cast<uint64_t>(saves + 1)) {
        if (!nameFree) {
          inContainerAtSave.push_back(Read().content);
          if (sign == "held") files.sharedByOthers.erase(released);
          std::filesystem::remove(released);
        } else {
          WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "save " + std::to_string(++saves) + "\n");
          if (sign == "held") files.sharedByOthers.insert(released);
        }
        nameFree = !nameFree;
      } else if (saves == 3 && !closed && editing >= 40000) {
        const auto recorded = test::ReadRecoveryRecord(NativeFileSystem(), record);
        recordFollowed = recorded && recorded->containerVersion ==
                                         ReadContainerFingerprint(NativeFileSystem(), container);
        show(false);
        closed = true;
      }
    };
    Unlock("pw");
    EXPECT_TRUE(closed);
    EXPECT_EQ(inContainerAtSave, (std::vector<std::string>{"original\n", "save 1\n", "save 2\n"}));
    EXPECT_TRUE(recordFollowed);
    EXPECT_EQ(Read().content, "save 3\n");
    EXPECT_EQ(dialog.notices, std::vector<std::string>{});
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  }
}

// The user says the document is done with before the single-instance editor has closed it, and
// the editor saves once more as it closes it, after the write-back: that save goes into the
// container too, and nothing plain is left.
TEST_F(DocumentUnlockTest, ASaveAfterTheWriteBackIsProtectedAsWell) {
  Protect("report.doc", "pw");
  system.processRunsMilliseconds = 300;
  system.onStart = [](const std::string&) { return true; };
  bool noticed = false;
  bool savedLate = false;
  dialog.onNotice = [&] {
    noticed = true;
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved\n");
  };
  system.onPause = [&] {
    if (noticed && !savedLate && !Exists("appdata/Selko/TmpZuvFile.4242.doc")) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved once more on closing\n");
      savedLate = true;
    }
  };
  Unlock("pw");
  EXPECT_TRUE(savedLate);
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::kShellOpenedNotice});
  EXPECT_EQ(Read().content, "saved once more on closing\n");
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

// A word processor kept open with other documents: every save that settles is in the container
// while the application still runs, and the recovery record follows it.
TEST_F(DocumentUnlockTest, ASaveIsInTheContainerWhileTheApplicationStillRuns) {
  const std::string record = PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini");
  Protect("report.doc", "pw");
  system.onStart = [](const std::string&) { return true; };
  uint64_t startedAt = 0;
  std::vector<std::string> inContainerWhileRunning;
  bool recordFollowed = false;
  system.applicationRuns = [&] {
    if (startedAt == 0) startedAt = system.now;
    const uint64_t running = system.now - startedAt;
    if (running == 10000) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "save 1\n");
    if (running == 20000) {
      inContainerWhileRunning.push_back(Read().content);
      const auto recorded = test::ReadRecoveryRecord(NativeFileSystem(), record);
      recordFollowed = recorded && recorded->containerVersion ==
                                       ReadContainerFingerprint(NativeFileSystem(), container);
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "save 2\n");
    }
    if (running == 30000) inContainerWhileRunning.push_back(Read().content);
    return running < 40000;
  };
  Unlock("pw");
  EXPECT_EQ(inContainerWhileRunning, (std::vector<std::string>{"save 1\n", "save 2\n"}));
  EXPECT_TRUE(recordFollowed);
  EXPECT_EQ(Read().content, "save 2\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

// A start that gives no process (the shell's hand-off by DDE, a handler of the system's own;
// here the system's start itself) is watched like an application that handed the document on:
// the editor's signs say when it is done, and without one the user is asked, never waited for
// without a word.
TEST_F(DocumentUnlockTest, AStartWithoutAProcessIsWatchedLikeAHandOff) {
  for (const bool titleShows : {true, false}) {
    SCOPED_TRACE(titleShows);
    Protect("report.doc", "pw");
    dialog = test::FakeDialog();
    system.windowTitles.clear();
    system.startGivesProcess = false;
    uint64_t openedAt = 0;
    system.onStart = [&](const std::string&) {
      openedAt = system.now;
      if (titleShows) system.windowTitles = {"TmpZuvFile.4242.doc - Viewer"};
      return true;
    };
    system.onPause = [&] {
      if (system.now - openedAt == 10000)
        WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved in the viewer\n");
      if (system.now - openedAt == 20000) system.windowTitles.clear();
    };
    dialog.onNotice = [&] {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved in the viewer\n");
    };
    Unlock("pw");
    EXPECT_EQ(system.started.size(), 1u);
    EXPECT_EQ(dialog.notices, titleShows ? std::vector<std::string>{}
                                         : std::vector<std::string>{texts::kShellOpenedNotice});
    EXPECT_EQ(Read().content, "saved in the viewer\n");
    EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
    system.started.clear();
  }
}

// A running browser takes the document over and the started application ends at once; its
// window shows the document's name, then another tab for longer than the watch's quiet time,
// then the document again, which the user saves and closes. The window that showed the name
// keeps the watch going all along: the late save reaches the container, and nothing plain is
// left.
TEST_F(DocumentUnlockTest, AWindowThatShowedTheNameKeepsTheWatchWhileItShowsAnotherTab) {
  Protect("report.pdf", "pw");
  registry.classesRoot = {{".pdf", "Browser.Pdf"},
                          {"Browser.Pdf\\shell\\open\\command", "EDITOR.EXE \"%1\""}};
  released = PathOf("appdata/Selko/TmpZuvFile.4242.pdf");
  system.processRunsMilliseconds = 300;
  uint64_t openedAt = 0;
  system.onStart = [&](const std::string&) {
    openedAt = system.now;
    system.windows = {{7, "TmpZuvFile.4242.pdf - Browser"}, {8, "Mail"}};
    return true;
  };
  bool savedLate = false;
  system.onPause = [&] {
    const uint64_t shown = system.now - openedAt;
    if (shown == 5000) system.windows[0].title = "News - Browser";
    if (shown == 5000 + 4 * EditorWatch::kQuietMilliseconds)
      system.windows[0].title = "TmpZuvFile.4242.pdf - Browser";
    if (shown == 20000 && Exists("appdata/Selko/TmpZuvFile.4242.pdf")) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.pdf", "annotated\n");
      savedLate = true;
    }
    if (shown == 30000) system.windows = {{8, "Mail"}};
  };
  Unlock("pw");
  EXPECT_TRUE(savedLate);
  EXPECT_EQ(Read().content, "annotated\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
}

// A running instance takes the document over; its container cannot take the edits back, so the
// save is kept elsewhere once the instance's window has gone. The instance saves once more as it
// closes, after that: the late save is kept as well, and the user told of both.
TEST_F(DocumentUnlockTest, ALateSaveAfterTheEditsWereKeptElsewhereIsKeptToo) {
  Protect("report.doc", "pw");
  files.deleteRefused.insert(container);
  system.processRunsMilliseconds = 300;
  uint64_t openedAt = 0;
  system.onStart = [&](const std::string&) {
    openedAt = system.now;
    system.windows = {{7, "TmpZuvFile.4242.doc - Writer"}};
    return true;
  };
  bool savedLate = false;
  system.onPause = [&] {
    const uint64_t shown = system.now - openedAt;
    if (shown == 2000) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "edited\n");
    if (shown == 5000) system.windows.clear();
    if (!savedLate && Exists("appdata/Selko/SelkoRecovered1.zuvec") &&
        !Exists("appdata/Selko/TmpZuvFile.4242.doc")) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved late\n");
      savedLate = true;
    }
  };
  Unlock("pw");
  files.deleteRefused.clear();
  EXPECT_TRUE(savedLate);
  EXPECT_EQ(dialog.errors,
            (std::vector<std::string>{
                texts::EditsKept(container, PathOf("appdata/Selko/SelkoRecovered1.zuvec")),
                texts::EditsKept(container, PathOf("appdata/Selko/SelkoRecovered2.zuvec"))}));
  EXPECT_EQ(
      test::ReadBack(NativeFileSystem(), PathOf("appdata/Selko/SelkoRecovered1.zuvec")).content,
      "edited\n");
  EXPECT_EQ(
      test::ReadBack(NativeFileSystem(), PathOf("appdata/Selko/SelkoRecovered2.zuvec")).content,
      "saved late\n");
  EXPECT_EQ(Read().content, "original\n");
  EXPECT_EQ(PerUserFiles(),
            (std::vector<std::string>{"SelkoRecovered1.zuvec", "SelkoRecovered2.zuvec"}));
}

// An application that ended at once leaves the user to say when the document is done with.
// While the notice is shown the watch goes on: a save is in the container before the notice
// closes, and once the editor's window that showed the document has gone for the quiet time,
// the notice closes by itself and the run ends without the user's OK.
TEST_F(DocumentUnlockTest, TheNoticeClosesItselfWhenTheWatchConcludes) {
  Protect("report.doc", "pw");
  system.processRunsMilliseconds = 300;
  system.onStart = [](const std::string&) { return true; };
  dialog.noticeLooksBeforeOK = 100;
  int looks = 0;
  std::string inContainerWhileShown;
  dialog.onNoticeLook = [&] {
    ++looks;
    if (looks == 2) system.windowTitles = {"TmpZuvFile.4242.doc - Editor"};
    if (looks == 4) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved during the notice\n");
    if (looks == 12) {
      inContainerWhileShown = Read().content;
      system.windowTitles.clear();
    }
  };
  Unlock("pw");
  EXPECT_TRUE(dialog.noticeClosedItself);
  EXPECT_LT(looks, 100);
  EXPECT_EQ(inContainerWhileShown, "saved during the notice\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::kShellOpenedNotice});
  EXPECT_EQ(Read().content, "saved during the notice\n");
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
}

// A document that nobody changed is not written back: the container keeps its bytes and its
// last-write time, whether the application ran or the user said when it was done.
TEST_F(DocumentUnlockTest, AnUnchangedDocumentLeavesItsContainerUntouched) {
  for (const uint64_t runs : {uint64_t{60000}, uint64_t{300}}) {
    SCOPED_TRACE(runs);
    Protect("report.doc", "pw");
    const std::string bytes = ReadFile("docs/report.doc.zuvec");
    const auto stamp = NativeFileSystem().Stamp(container);
    dialog = test::FakeDialog();
    files.calls.clear();
    system.processRunsMilliseconds = runs;
    system.onStart = [](const std::string&) { return true; };
    Unlock("pw");
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_FALSE(files.Called("replace", container + ".zuvtmp"));
    EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), bytes);
    EXPECT_EQ(NativeFileSystem().Stamp(container), stamp);
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  }
}

// Only a sharing violation passes with time; the wait ends on any other refusal, and the edits
// are kept where the message says.
TEST_F(DocumentUnlockTest, TheWaitEndsOnARefusalOtherThanASharingViolation) {
  Protect("report.doc", "pw");
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "edited\n");
    files.denied.insert(released);
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(system.pauses, std::vector<int>{});
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, kept)});
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "edited\n");
  EXPECT_EQ(Read().content, "original\n");
}

// Every way the write-back can fail leaves the old container or the new one whole, and the
// edits where the message says.
TEST_F(DocumentUnlockTest, EveryFailedWriteBackKeepsTheEditsWhereTheMessageSays) {
  const std::string replacement = container + ".4242.zuvtmp";
  struct Case {
    const char* what;
    std::function<void()> obstacle;
    std::string keptName;  // in the module's folder
    bool keptIsContainer;
  } cases[] = {
      {"the copy beside the container fails", [&] { files.writeLimit[replacement] = 10; },
       "SelkoRecovered1.zuvec", true},
      {"the container's access list cannot be given to the copy",
       [&] { files.failing = {"rights"}; }, "SelkoRecovered1.zuvec", true},
      {"the copy beside the container cannot be flushed",
       [&] {
         files.onOpen = [&](const std::string& path) {
           files.failing.erase("flush");
           if (path == replacement) files.failing.insert("flush");
         };
       },
       "SelkoRecovered1.zuvec", true},
      {"the copy beside the container does not read back",
       [&] { files.readLimit[replacement] = 100; }, "SelkoRecovered1.zuvec", true},
      {"the container cannot be replaced", [&] { files.failing = {"replace"}; },
       "SelkoRecovered1.zuvec", true},
      {"the kept container cannot be renamed either",
       [&] {
         files.failing = {"replace", "rename"};
       },
       "SelkoRecovered1.zuvec", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PathOf("appdata/Selko/SelkoRecovered1.zuvec"));
    Protect("report.doc", "pw");
    files.failing.clear();
    files.readLimit.clear();
    files.writeLimit.clear();
    files.onOpen = nullptr;
    dialog = test::FakeDialog();
    // The obstacles meet the write-back, once the record is in place.
    system.onStart = [&](const std::string&) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
                ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
      c.obstacle();
      return true;
    };
    Unlock("pw");
    const std::string kept = PathOf("appdata/Selko/" + c.keptName);
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, kept)});
    EXPECT_EQ(Read().content, "original\n");   // the old container, whole
    std::filesystem::rename(kept, container);  // the kept one opens like any other
    EXPECT_EQ(Read().content, "original\nedited\n");
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
    EXPECT_FALSE(Exists("docs/report.doc.zuvec.4242.zuvtmp"));
  }
}

// When nothing can keep the edits under another name, the released document stays, its record
// says so, and later starts leave both alone.
TEST_F(DocumentUnlockTest, EditsThatNothingCanMoveStayAndAreNeverSwept) {
  Protect("report.doc", "pw");
  // The obstacles meet the write-back, once the document is released.
  const auto edit = system.onStart;
  system.onStart = [&](const std::string& line) {
    files.failing = {"rights", "rename"};
    return edit(line);
  };
  files.denied = {PathOf("appdata/Selko/SelkoRecovered1.zuvec"),
                  PathOf("appdata/Selko/SelkoRecovered1.doc")};
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, released)});
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.4242.doc"), "original\nedited\n");
  const auto record = test::ReadRecoveryRecord(
      NativeFileSystem(), PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini"));
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->editsKeptInDocument);

  // A later start, by a process that happens to have the same id.
  files.failing.clear();
  files.denied.clear();
  dialog = test::FakeDialog();
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4243.doc", "another run\n");
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.4242.doc"), "original\nedited\n");
  EXPECT_EQ(Read().content, "another run\n");
  EXPECT_EQ(PerUserFiles(),
            (std::vector<std::string>{"TmpZuvFile.4242.doc", "TmpZuvFile.4242.recovery.ini"}));
}

}  // namespace
}  // namespace selko

namespace selko {
namespace {

// Another run of the same container is putting its edits back: this run waits for it, then
// finds the container changed and keeps its own edits.
TEST_F(DocumentUnlockTest, TwoRunsOfOneContainerWriteBackOneAfterTheOther) {
  Protect("report.doc", "pw");
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "this run's edits\n");
    system.heldMarkers.insert(WriteBackMarkerName(NativeFileSystem(), container));
    return true;
  };
  // The other run finishes during this run's first pause.
  system.onPause = [this] {
    if (!system.heldMarkers.erase(WriteBackMarkerName(NativeFileSystem(), container))) return;
    Protect("report.doc", "pw", "the other run's edits\n");
  };
  Unlock("pw");
  EXPECT_EQ(system.pauses, std::vector<int>{100});
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::ContainerChanged(container, kept)});
  EXPECT_EQ(Read().content, "the other run's edits\n");
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "this run's edits\n");
}

TEST_F(DocumentUnlockTest, AWriteBackThatNeverGetsItsTurnKeepsTheEdits) {
  Protect("report.doc", "pw");
  system.heldMarkers.insert(WriteBackMarkerName(NativeFileSystem(), container));
  Unlock("pw");
  EXPECT_EQ(system.pauses.size(), 99u);
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, kept)});
  EXPECT_EQ(Read().content, "original\n");
}

// A program that holds the container when the editor is done (a sync client uploading the last
// checkpoint, a scanner) is waited for, the watch going on, for up to a minute: the edits go into
// the container once it lets go, and are kept elsewhere only when it holds on longer.
TEST_F(DocumentUnlockTest, AContainerHeldByAnotherProgramIsWaitedForUpToAMinute) {
  struct Case {
    const char* what;
    uint64_t heldMilliseconds;
    bool inContainer;
  } cases[] = {
      {"held for a few seconds", 5000, true},
      {"held for most of a minute", 50000, true},
      {"held for good", UINT64_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    files.heldByOthers.clear();
    uint64_t heldSince = 0;
    system.onStart = [&](const std::string&) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
                ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
      files.heldByOthers.insert(container);
      // The application has run by now.
      heldSince = system.now;
      return true;
    };
    system.onPause = [&] {
      if (system.now - heldSince >= c.heldMilliseconds) files.heldByOthers.erase(container);
    };
    Unlock("pw");
    system.onPause = nullptr;
    files.heldByOthers.clear();
    if (c.inContainer) {
      EXPECT_EQ(dialog.errors, std::vector<std::string>{});
      EXPECT_EQ(Read().content, "original\nedited\n");
    } else {
      const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
      EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, kept)});
      EXPECT_EQ(Read().content, "original\n");
      std::filesystem::rename(kept, container);
      EXPECT_EQ(Read().content, "original\nedited\n");
    }
    EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
    EXPECT_FALSE(Exists("docs/report.doc.zuvec.4242.zuvtmp"));
  }
}

// A container that cannot take the edits back at all is found as its document is released: the
// user is told before the document opens, can still read it, and the edits are kept elsewhere
// at the end, without a try to put them into the container meanwhile.
TEST_F(DocumentUnlockTest, AContainerThatCannotBeWrittenIsToldAtTheReleaseAndStillOpens) {
  struct Case {
    const char* what;
    std::function<void()> refuse;
  } cases[] = {
  // Wine keeps the read-only attribute as the owner's write permission, which does not hold
  // against root, the user of the build machines; Windows itself refuses the write.
#if !defined(_WIN32)
    {"a read-only container",
     [&] {
       std::filesystem::permissions(container, std::filesystem::perms::owner_write,
                                    std::filesystem::perm_options::remove);
     }},
#endif
    {"a share that refuses deletes", [&] { files.deleteRefused.insert(container); }},
    {"a folder that refuses new files", [&] { files.denied.insert(container + ".4242.zuvprobe"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(container);
    StartAfresh();
    files.deleteRefused.clear();
    files.denied.clear();
    c.refuse();
    bool toldBeforeOpening = false;
    system.onStart = [&](const std::string&) {
      toldBeforeOpening =
          dialog.notices == std::vector<std::string>{texts::ContainerNotWritable(container)};
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc",
                ReadFile("appdata/Selko/TmpZuvFile.4242.doc") + "edited\n");
      return true;
    };
    files.calls.clear();
    Unlock("pw");
    EXPECT_TRUE(toldBeforeOpening);
    EXPECT_EQ(dialog.notices.size(), 1u);
    ASSERT_EQ(system.started.size(), 1u);
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(dialog.errors[0],
              texts::EditsKept(container, PathOf("appdata/Selko/SelkoRecovered1.zuvec")));
    EXPECT_EQ(Read().content, "original\n");
    // Nothing of the probe stays beside the container.
    EXPECT_EQ(EntriesOf("docs"), std::vector<std::string>{"report.doc.zuvec"});
    std::filesystem::permissions(container, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    system.started.clear();
  }
}

constexpr char kInternetZone[] = "[ZoneTransfer]\r\nZoneId=3\r\n";

TEST_F(DocumentUnlockTest, TheContainersMarkOfTheWebIsOnTheDocumentBeforeItOpens) {
  Protect("report.doc", "pw");
  files.zoneMarks[container] = kInternetZone;
  std::string markWhileOpen;
  system.onStart = [&](const std::string&) {
    markWhileOpen = files.zoneMarks[released];
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "edited\n");
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(markWhileOpen, kInternetZone);
  // The container written back keeps the mark.
  EXPECT_EQ(files.zoneMarks[container + ".4242.zuvtmp"], kInternetZone);
  EXPECT_EQ(Read().content, "edited\n");
}

// What the released document is marked with, while it is open, for a container whose mark
// cannot be copied whole, or that has none and lies where the system's zone mapping says.
struct PassedMarkCase {
  const char* name;
  std::string containerMark;  // empty: the container has no mark
  bool copyFails;
  std::optional<UrlZone> containerZone;
  std::string documentMark;  // empty: the document has no mark
};

class DocumentMarkTest : public DocumentUnlockTest,
                         public ::testing::WithParamInterface<PassedMarkCase> {};

TEST_P(DocumentMarkTest, TheDocumentIsMarkedUnlessTheContainerIsSurelyNotFromOutside) {
  const PassedMarkCase& c = GetParam();
  Protect("report.doc", "pw");
  if (!c.containerMark.empty()) files.zoneMarks[container] = c.containerMark;
  if (c.copyFails) files.failing.insert("zone");
  if (c.containerZone) files.pathZones[container] = *c.containerZone;
  std::optional<std::string> markWhileOpen;
  system.onStart = [&](const std::string&) {
    if (auto mark = files.zoneMarks.find(released); mark != files.zoneMarks.end())
      markWhileOpen = mark->second;
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(markWhileOpen.value_or(""), c.documentMark);
  EXPECT_TRUE(dialog.errors.empty());
  EXPECT_EQ(system.started.size(), 1u);
}

const std::string kLongMark = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.test/" +
                              std::string(64 * 1024, 'a') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Marks, DocumentMarkTest,
    ::testing::Values(
        PassedMarkCase{"NoMarkOnThisComputer", "", false, std::nullopt, ""},
        PassedMarkCase{"MarkLongerThan64KiB", kLongMark, false, std::nullopt, kInternetZone},
        PassedMarkCase{"CopyFails", kInternetZone, true, std::nullopt, kInternetZone},
        PassedMarkCase{"TrustedMarkThatCannotBeCopied", "[ZoneTransfer]\r\nZoneId=2\r\n", true,
                       std::nullopt, kInternetZone},
        PassedMarkCase{"NoMarkInTheInternetZone", "", false, UrlZone::Internet, kInternetZone},
        PassedMarkCase{"NoMarkInTheRestrictedZone", "", false, UrlZone::Restricted,
                       "[ZoneTransfer]\r\nZoneId=4\r\n"},
        PassedMarkCase{"NoMarkInTheIntranetZone", "", false, UrlZone::Intranet, ""},
        PassedMarkCase{"NoMarkInAnUnknownZone", "", false, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentUnlockTest, EditsKeptElsewhereCarryTheContainersMark) {
  Protect("report.doc", "pw");
  files.zoneMarks[container] = kInternetZone;
  system.heldMarkers.insert(WriteBackMarkerName(NativeFileSystem(), container));
  Unlock("pw");
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, kept)});
  EXPECT_EQ(files.zoneMarks[kept], kInternetZone);
}

TEST_F(DocumentUnlockTest, AScriptIsOpenedOnlyWhenTheUserSaysYes) {
  registry.classesRoot[".js"] = "JSFile";
  registry.classesRoot["JSFile\\shell\\open\\command"] = "wscript.exe \"%1\"";
  system.systemPrograms["wscript.exe"] = "C:\\Windows\\system32\\wscript.exe";
  released = PathOf("appdata/Selko/TmpZuvFile.4242.js");
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.js", "edited();\n");
    return true;
  };
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    Protect(" invoice.js ", "pw", "run();\n");
    const std::string before = ReadFile("docs/report.doc.zuvec");
    dialog.answerYes = yes;
    dialog.warnings.clear();
    dialog.events.clear();
    system.started.clear();
    Unlock("pw");
    ASSERT_EQ(dialog.warnings.size(), 1u);
    EXPECT_EQ(dialog.warnings[0], texts::RunsCodeQuestion("invoice.js", ".js"));
    EXPECT_FALSE(Exists("appdata/Selko/TmpZuvFile.4242.js"));
    EXPECT_EQ(dialog.events.back(), "terminate");
    if (yes) {
      ASSERT_EQ(system.started.size(), 1u);
      EXPECT_EQ(Read().content, "edited();\n");
    } else {
      EXPECT_TRUE(system.started.empty());
      EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), before);
      EXPECT_TRUE(dialog.errors.empty());
    }
  }
}

TEST_F(DocumentUnlockTest, AnOrdinaryDocumentIsOpenedWithoutAQuestion) {
  Protect("report.doc", "pw");
  Unlock("pw");
  EXPECT_TRUE(dialog.warnings.empty());
  EXPECT_EQ(system.started.size(), 1u);
}

TEST_F(DocumentUnlockTest, ABareProgramNameIsStartedFromTheSystemFolders) {
  Protect("report.doc", "pw");
  Unlock("pw");
  ASSERT_EQ(system.startedPrograms.size(), 1u);
  EXPECT_EQ(system.startedPrograms[0], "C:\\Windows\\system32\\editor.exe");
  // The command line itself is the one built from the association.
  EXPECT_EQ(system.started[0].first, "editor.exe \"" + AsciiLowerCased(released) + "\"");
}

TEST_F(DocumentUnlockTest, AProgramNamedWithItsFolderIsLeftToTheSystem) {
  registry.classesRoot["Word.Document\\shell\\open\\command"] = "\"C:\\Apps\\Editor.exe\" \"%1\"";
  Protect("report.doc", "pw");
  Unlock("pw");
  ASSERT_EQ(system.startedPrograms.size(), 1u);
  EXPECT_EQ(system.startedPrograms[0], "");
}

TEST_F(DocumentUnlockTest, AnApplicationThatDoesNotStartIsReportedAndNothingIsProtectedAgain) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> systemPrograms;
    bool systemRefuses;
    std::string program, reason;
    std::string openCommand = "EDITOR.EXE \"%1\"";
  } cases[] = {
      {"refused by the system",
       {{"editor.exe", "C:\\Windows\\system32\\editor.exe"}},
       true,
       "C:\\Windows\\system32\\editor.exe",
       "The system cannot find the file specified."},
      {"not in the system folders", {}, false, "editor.exe", texts::kProgramNotInSystemFolders},
      // The system would look for these from the current folder.
      {"a variable that is not set",
       {},
       false,
       "%nosuchfolder%\\editor\\editor.exe",
       texts::kProgramPathNotFull,
       "\"%NoSuchFolder%\\Editor\\EDITOR.EXE\" \"%1\""},
      {"a relative path",
       {},
       false,
       "apps\\editor.exe",
       texts::kProgramPathNotFull,
       "apps\\editor.exe %1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Protect("report.doc", "pw");
    const std::string before = ReadFile("docs/report.doc.zuvec");
    registry.classesRoot["Word.Document\\shell\\open\\command"] = c.openCommand;
    system.systemPrograms = c.systemPrograms;
    system.onStart = [&](const std::string&) { return !c.systemRefuses; };
    dialog.errors.clear();
    dialog.events.clear();
    files.calls.clear();
    // The session may end while the box is shown: the document was never opened, so it is not
    // protected again then either.
    bool recordWhenReported = false;
    dialog.typed = "pw";
    TPasswordForm form = MakeForm();
    dialog.onError = [&](const std::string&) {
      recordWhenReported = Exists("appdata/Selko/" + RunRecordName(4242));
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "original\nedited\n");
      form.EndSession();
    };
    form.FormShow();
    form.OKButtonClick();
    dialog.onError = nullptr;
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(dialog.errors[0], texts::StartFailure(c.program, c.reason));
    EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), before);
    EXPECT_FALSE(files.Called("open", released + ".zuvec"));
    EXPECT_TRUE(recordWhenReported);
    EXPECT_FALSE(Exists("appdata/Selko/TmpZuvFile.4242.doc"));
    EXPECT_FALSE(Exists("appdata/Selko/" + RunRecordName(4242)));
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "hide", "error",
                                                       "terminate", "process", "terminate"}));
  }
}

// The association names its program through the variables of the module's environment; the
// program is started by the path they give, in the released document's folder, never in the
// folder that the module was started in.
TEST_F(DocumentUnlockTest, TheApplicationIsTheOneItsVariablesNameAndStartsInTheDocumentsFolder) {
  registry.classesRoot["Word.Document\\shell\\open\\command"] =
      "\"%ProgramFiles%\\Windows NT\\Accessories\\WORDPAD.EXE\" \"%1\"";
  Protect("report.doc", "pw");
  Unlock("pw");
  EXPECT_TRUE(dialog.errors.empty());
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(system.started[0].first,
            "\"c:\\program files\\windows nt\\accessories\\wordpad.exe\" \"" +
                AsciiLowerCased(released) + "\"");
  EXPECT_EQ(system.startedDirectories, std::vector<std::string>{PathOf("appdata/Selko/")});
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// Since Windows 8 the default program is often the user's own choice, or set by policy, rather
// than the class's: the shell's answer decides.
TEST_F(DocumentUnlockTest, TheUsersOwnChoiceOfApplicationOpensTheDocument) {
  system.shellOpenCommands = {{".doc", "\"C:\\Chosen\\Viewer.exe\" \"%1\""}};
  Protect("report.doc", "pw");
  Unlock("pw");
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(system.started[0].first,
            "\"c:\\chosen\\viewer.exe\" \"" + AsciiLowerCased(released) + "\"");
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// An application that asks for an administrator's rights is started elevated, in the same
// folder, and waited for like any other.
TEST_F(DocumentUnlockTest, AnApplicationThatNeedsElevationIsStartedElevatedAndWaitedFor) {
  registry.classesRoot["Word.Document\\shell\\open\\command"] =
      "\"C:\\Admin\\Editor.exe\" /edit \"%1\"";
  system.needElevation = {"\"c:\\admin\\editor.exe\" /edit \"" + AsciiLowerCased(released) + "\""};
  Protect("report.doc", "pw");
  Unlock("pw");
  EXPECT_TRUE(dialog.errors.empty());
  EXPECT_EQ(system.elevatedStarts,
            (std::vector<test::FakeSystem::ElevatedStart>{
                {"c:\\admin\\editor.exe", "/edit \"" + AsciiLowerCased(released) + "\"",
                 PathOf("appdata/Selko/"), false}}));
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// A container may declare a content far larger than the disk can take: it is refused before
// anything is written, the dialog stays, and the container is as it was.
TEST_F(DocumentUnlockTest, AContentLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten) {
  Protect("report.doc", "pw");
  const std::string before = ReadFile("docs/report.doc.zuvec");
  files.freeSpace[PathOf("appdata/Selko/")] = {5, 0};
  Unlock("pw");
  EXPECT_EQ(dialog.errors,
            std::vector<std::string>{texts::NotEnoughSpace(PathOf("appdata/Selko/"))});
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"work", "worked", "error", "focus"}));
  EXPECT_FALSE(files.Called("open", released + ".releasing"));
  EXPECT_TRUE(system.started.empty());
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), before);
  // A content that fits, and leaves 64 MiB free, is released; the application frees room for
  // the write-back.
  files.freeSpace[PathOf("appdata/Selko/")] = {9 + (int64_t{64} << 20), 0};
  dialog = test::FakeDialog();
  const auto edit = system.onStart;
  system.onStart = [&](const std::string& line) {
    files.freeSpace.clear();
    return edit(line);
  };
  Unlock("pw");
  EXPECT_TRUE(dialog.errors.empty());
  EXPECT_EQ(system.started.size(), 1u);
  // The reading back releases the edited content, which is longer.
  files.freeSpace.clear();
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// A checkpoint or a write-back whose files would leave less room than a release leaves, beside
// the editor's next save of the document, writes nothing: checkpoints are tried later, and the
// write-back keeps the edits as they are and says why.
TEST_F(DocumentUnlockTest, ProtectingADocumentNeverFillsTheDisk) {
  const int64_t margin = int64_t{64} << 20;
  struct Case {
    const char* what;
    std::string folder;
    int64_t free;
  } cases[] = {
      // The new container and the editor's next save do not both fit.
      {"beside the document", PathOf("appdata/Selko/"), margin + 40},
      {"beside the container", PathOf("docs/"), margin + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    files.calls.clear();
    files.freeSpace.clear();
    // An editor that was running already shows the document in its title and saves it twice.
    system.processRunsMilliseconds = 300;
    uint64_t openedAt = 0;
    system.onStart = [&](const std::string&) {
      openedAt = system.now;
      system.windowTitles = {"TmpZuvFile.4242.doc - Writer"};
      files.freeSpace[c.folder] = {c.free, int64_t{1} << 30};
      return true;
    };
    system.onPause = [&] {
      const uint64_t editing = system.now - openedAt;
      if (editing == 5000) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "save 1\n");
      if (editing == 15000) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "save 2\n");
      if (editing == 30000) system.windowTitles.clear();
    };
    Unlock("pw");
    system.onPause = nullptr;
    const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKeptNoSpace(container, kept)});
    EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "save 2\n");
    EXPECT_EQ(Read().content, "original\n");
    EXPECT_FALSE(files.Called("open", released + ".zuvec"));
    EXPECT_FALSE(files.Called("open", container + ".4242.zuvtmp"));
    files.freeSpace.clear();
    system.windowTitles.clear();
  }
}

// A checkpoint of a large document is a piece of work whose progress the dialog shows, so that
// the windows keep answering; when the session ends meanwhile, the checkpoint stops and the
// document stays for the next start, which puts it into the container.
TEST_F(DocumentUnlockTest, ACheckpointShowsItsProgressAndStopsWhenTheSessionEnds) {
  for (const bool sessionEnds : {false, true}) {
    SCOPED_TRACE(sessionEnds);
    StartAfresh();
    dialog.typed = "pw";
    std::optional<TPasswordForm> form;
    form.emplace(Seam(), dialog, test::ConfiguredKey());
    system.processRunsMilliseconds = 300;
    uint64_t openedAt = 0;
    system.onStart = [&](const std::string&) {
      openedAt = system.now;
      system.windowTitles = {"TmpZuvFile.4242.doc - Writer"};
      return true;
    };
    system.onPause = [&] {
      const uint64_t editing = system.now - openedAt;
      if (editing == 5000) WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "save 1\n");
      if (editing == 30000) system.windowTitles.clear();
    };
    // The first report of the checkpoint's progress, the second piece of work after the release.
    dialog.onProgress = [&] {
      if (sessionEnds && dialog.works.size() == 2) form->EndSession();
    };
    form->FormShow();
    form->OKButtonClick();
    // The module ends, and its run's marker with it.
    form.reset();
    system.onPause = nullptr;
    dialog.onProgress = nullptr;
    system.windowTitles.clear();
    EXPECT_EQ(dialog.errors, std::vector<std::string>{});
    EXPECT_EQ(dialog.faults, std::vector<std::string>{});
    EXPECT_EQ(dialog.events.back(), "terminate");
    ASSERT_GE(dialog.works.size(), 2u);
    ASSERT_FALSE(dialog.works[1].empty());
    if (!sessionEnds) {
      EXPECT_EQ(dialog.works[1].front(), (std::pair<int64_t, int64_t>{7, 7}));
      EXPECT_EQ(Read().content, "save 1\n");
      EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(dialog.works.size(), 2u);
    EXPECT_EQ(Read().content, "original\n");
    EXPECT_EQ(PerUserFiles(),
              (std::vector<std::string>{"TmpZuvFile.4242.doc", "TmpZuvFile.4242.recovery.ini"}));
    EXPECT_EQ(EntriesOf("docs"), std::vector<std::string>{"report.doc.zuvec"});
    // The next start puts the save into the container.
    dialog = test::FakeDialog();
    MakeForm().FormShow();
    EXPECT_EQ(Read().content, "save 1\n");
    EXPECT_EQ(dialog.notices.size(), 1u);
  }
}

// Also where the module's folder lets this process create files: others may reach it.
TEST_F(DocumentUnlockTest, TheDocumentIsReleasedIntoThePerUserFolderAndOnlyThere) {
  std::filesystem::remove_all(PathOf("appdata/Selko"));
  // The per-user folder as the module names it, relative to the test's folder.
  const std::string perUser =
      PerUserReleaseDirectory(system).substr(Dir().size()) + "TmpZuvFile.4242.doc";
  std::string startedWith;
  system.onStart = [&](const std::string& line) {
    startedWith = line;
    WriteFile(perUser, ReadFile(perUser) + "edited\n");
    return true;
  };
  Protect("report.doc", "pw");
  Unlock("pw");
  EXPECT_EQ(startedWith, "editor.exe \"" + AsciiLowerCased(PathOf(perUser)) + "\"");
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("appdata/Selko")));
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

// Without a folder of the user's own the document is not released into one that others may
// reach: the user is told, and the dialog stays.
TEST_F(DocumentUnlockTest, WithoutAPerUserFolderNothingIsReleased) {
  Protect("report.doc", "pw");
  for (const std::string& localAppData : {std::string(), PathOf("missing/deeper")}) {
    SCOPED_TRACE(localAppData);
    system.localAppData = localAppData;
    dialog = test::FakeDialog();
    Unlock("pw");
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::kNoPrivateFolder});
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"error", "focus"}));
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
    EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
    system.localAppData = PathOf("appdata");
    EXPECT_EQ(Read().content, "original\n");
  }
}

}  // namespace
}  // namespace selko

namespace selko {
namespace {

// Where `call` stands among the calls of `files`; past the end when it was never made.
long CallIndex(const test::FakeFileSystem& files, const std::string& call) {
  return std::find(files.calls.begin(), files.calls.end(), call) - files.calls.begin();
}

// A run that has no record, because the record cannot be written or the container's version
// cannot be read, opens nothing: the user is told, nothing released is left, and the container
// stays as it was.
TEST_F(DocumentUnlockTest, NoDocumentIsOpenedWithoutARecoveryRecord) {
  const std::string recordWritten = PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini.new");
  struct Case {
    const char* what;
    std::function<void()> obstacle;
    size_t pauses;
  } cases[] = {
      {"the record cannot be written", [&] { files.denied = {recordWritten}; }, 4},
      {"the container's version cannot be read",
       [&] {
         // Only the first open of the container, the one that reads its version, is refused.
         files.onOpen = [&, opened = 0](const std::string& path) mutable {
           if (path != container) return;
           if (++opened == 1) {
             files.denied.insert(container);
           } else {
             files.denied.erase(container);
           }
         };
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Protect("report.doc", "pw");
    const std::string before = ReadFile("docs/report.doc.zuvec");
    files.denied.clear();
    files.onOpen = nullptr;
    dialog = test::FakeDialog();
    system.pauses.clear();
    c.obstacle();
    Unlock("pw");
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::kNoRecoveryRecord});
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"error", "focus"}));
    EXPECT_EQ(system.pauses.size(), c.pauses) << "the record is tried again a few times";
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
    EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), before);
  }
}

TEST_F(DocumentUnlockTest, ARecordThatFailsAtFirstIsWrittenOnTheNextTry) {
  Protect("report.doc", "pw");
  const std::string recordWritten = PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini.new");
  files.denied = {recordWritten};
  system.onPause = [&] { files.denied.clear(); };
  Unlock("pw");
  EXPECT_EQ(system.pauses, std::vector<int>{100});
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// The record names the document before the document exists, and the document gets its name
// only once it is whole and on the disk.
TEST_F(DocumentUnlockTest, TheRecordIsWrittenBeforeTheDocumentIsReleased) {
  Protect("report.doc", "pw");
  const std::string record = "replace " + PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini.new") +
                             " " + PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini");
  const std::string releasing = released + ".releasing";
  std::vector<std::string> callsWhenOpened;
  system.onStart = [&](const std::string&) {
    callsWhenOpened = files.calls;
    return true;
  };
  Unlock("pw");
  auto at = [&](const std::string& call) {
    return std::find(callsWhenOpened.begin(), callsWhenOpened.end(), call) -
           callsWhenOpened.begin();
  };
  const auto end = static_cast<long>(callsWhenOpened.size());
  ASSERT_LT(at(record), end);
  EXPECT_LT(at(record), at("open " + releasing));
  EXPECT_LT(at("open " + releasing), at("flush " + releasing));
  EXPECT_LT(at("flush " + releasing), at("rename " + releasing + " " + released));
  // The move to the document's name is on the disk before the application opens it.
  EXPECT_LT(at("rename " + releasing + " " + released), at("flush " + released));
  EXPECT_LT(at("flush " + released), end);
}

// Nothing of a script is written before the user says yes: no document, no record.
// The question names the type apart from the name, which cannot hide it: control characters
// are gone, and a long name is shortened.
TEST_F(DocumentUnlockTest, TheQuestionStatesTheTypeApartFromAName) {
  Protect(std::string("invoice.pdf\0\r\n", 14) + std::string(100, ' ') + ".JS", "pw");
  Unlock("pw");
  ASSERT_EQ(dialog.warnings.size(), 1u);
  EXPECT_EQ(dialog.warnings[0],
            texts::RunsCodeQuestion("invoice.pdf" + std::string(19, ' ') + texts::kOmission +
                                        std::string(27, ' ') + ".JS",
                                    ".JS"));
}

TEST_F(DocumentUnlockTest, TheQuestionBeforeATypeThatRunsCodeComesBeforeAnythingIsWritten) {
  Protect(" invoice.js ", "pw", "run();\n");
  dialog.answerYes = false;
  Unlock("pw");
  ASSERT_EQ(dialog.warnings.size(), 1u);
  EXPECT_FALSE(dialog.Saw("work"));
  EXPECT_TRUE(std::none_of(files.opens.begin(), files.opens.end(),
                           [](const auto& open) { return open.mode != OpenMode::Read; }));
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});

  dialog = test::FakeDialog();
  dialog.answerYes = true;
  files.calls.clear();
  Unlock("pw");
  const auto asked = std::find(dialog.events.begin(), dialog.events.end(), "warning");
  EXPECT_LT(asked, std::find(dialog.events.begin(), dialog.events.end(), "work"));
}

// A release that breaks off (a cut container, a full disk) deletes what it wrote, the record
// too, and reports as before; the container stays as it was.
TEST_F(DocumentUnlockTest, AReleaseThatFailsPartWayLeavesNoPlainText) {
  struct Case {
    const char* what;
    std::function<void()> obstacle;
    const char* raised;
  } cases[] = {
      {"the container is cut short",
       [&] {
         std::string bytes = ReadFile("docs/report.doc.zuvec");
         WriteFile("docs/report.doc.zuvec", bytes.substr(0, bytes.size() - 12));
       },
       texts::kStreamReadError},
      {"the disk is full", [&] { files.writeLimit[released + ".releasing"] = 4; },
       texts::kStreamWriteError},
      {"the released document cannot be flushed",
       [&] {
         files.onOpen = [&](const std::string& path) {
           files.failing.erase("flush");
           if (path == released + ".releasing") files.failing.insert("flush");
         };
       },
       texts::kStreamWriteError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Protect("report.doc", "pw", std::string(5000, 'x') + "\n");
    files.writeLimit.clear();
    files.failing.clear();
    files.onOpen = nullptr;
    dialog = test::FakeDialog();
    c.obstacle();
    const std::string before = ReadFile("docs/report.doc.zuvec");
    std::string raised;
    try {
      Unlock("pw");
    } catch (const std::exception& fault) {
      raised = fault.what();
    }
    if (raised.empty() && !dialog.errors.empty()) raised = dialog.errors[0];
    EXPECT_EQ(raised, c.raised);
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
    EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), before);
  }
}

// A run whose document holds what it held when released rewrites nothing: the container keeps
// its bytes and its last-write time.
TEST_F(DocumentUnlockTest, AnUnchangedDocumentLeavesTheContainerUntouched) {
  Protect("report.doc", "pw");
  const std::string before = ReadFile("docs/report.doc.zuvec");
  std::filesystem::last_write_time(
      container, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  const auto writtenBefore = std::filesystem::last_write_time(container);
  system.onStart = [](const std::string&) { return true; };
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), before);
  EXPECT_EQ(std::filesystem::last_write_time(container), writtenBefore);
  EXPECT_FALSE(files.Called("open", released + ".zuvec"));
  EXPECT_FALSE(files.Called("replace", container + ".4242.zuvtmp"));
  EXPECT_EQ(ModuleFiles(), std::vector<std::string>{"SelkoDecryption.exe"});
}

// Edits kept beside a container that changed meanwhile never take the name of a file kept
// earlier: moved or copied, they go to the next number, and the earlier file stays as it was.
TEST_F(DocumentUnlockTest, KeptEditsGoToTheNextNumberAndAnEarlierKeptFileIsUntouched) {
  for (const bool moves : {true, false}) {
    SCOPED_TRACE(moves ? "moved" : "copied");
    std::filesystem::remove_all(PathOf("appdata/Selko/SelkoRecovered2.doc"));
    WriteFile("appdata/Selko/SelkoRecovered1.doc", "edits kept by an earlier run\n");
    Protect("report.doc", "pw");
    dialog = test::FakeDialog();
    files.failing.clear();
    system.onStart = [&](const std::string&) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "this run's edits\n");
      Protect("report.doc", "pw", "the other run's edits\n");
      if (!moves) files.failing = {"rename"};
      return true;
    };
    Unlock("pw");
    const std::string kept = PathOf("appdata/Selko/SelkoRecovered2.doc");
    EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::ContainerChanged(container, kept)});
    EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered2.doc"), "this run's edits\n");
    EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "edits kept by an earlier run\n");
    EXPECT_FALSE(files.Called("delete", PathOf("appdata/Selko/SelkoRecovered1.doc")));
    // What holds the edits is on the disk before the document goes.
    EXPECT_LT(CallIndex(files, "flush " + kept), CallIndex(files, "delete " + released));
  }
}

// The container in place is on the disk before the document, the record and the new container
// are deleted.
TEST_F(DocumentUnlockTest, TheReplacedContainerIsOnTheDiskBeforeAnythingIsDeleted) {
  Protect("report.doc", "pw");
  Unlock("pw");
  const std::string replacement = container + ".4242.zuvtmp";
  const auto replaced = CallIndex(files, "replace " + replacement + " " + container);
  const auto flushed =
      std::find(files.calls.begin() + replaced, files.calls.end(), "flush " + container) -
      files.calls.begin();
  ASSERT_LT(flushed, static_cast<long>(files.calls.size()));
  for (const std::string& deleted :
       {released, released + ".zuvec", PathOf("appdata/Selko/TmpZuvFile.4242.recovery.ini")})
    EXPECT_LT(flushed, CallIndex(files, "delete " + deleted)) << deleted;
  EXPECT_EQ(Read().content, "original\nedited\n");
}

// A run writes back through a replacement file of its own: another run's, or one left by an
// earlier version of the module, is neither taken nor deleted.
TEST_F(DocumentUnlockTest, EachRunWritesBackThroughAReplacementFileOfItsOwn) {
  Protect("report.doc", "pw");
  WriteFile("docs/report.doc.zuvec.1111.zuvtmp", "another run's replacement");
  WriteFile("docs/report.doc.zuvec.zuvtmp", "an earlier version's replacement");
  Unlock("pw");
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_EQ(ReadFile("docs/report.doc.zuvec.1111.zuvtmp"), "another run's replacement");
  EXPECT_EQ(ReadFile("docs/report.doc.zuvec.zuvtmp"), "an earlier version's replacement");
  EXPECT_FALSE(Exists("docs/report.doc.zuvec.4242.zuvtmp"));
}

// Two runs that reach one container through different paths still write back one after the
// other: the marker is named after the file, not the path.
TEST_F(DocumentUnlockTest, AWriteBackThroughAnotherPathToTheContainerWaitsItsTurn) {
  Protect("report.doc", "pw");
  std::filesystem::create_directory(PathOf("share"));
  std::filesystem::create_hard_link(container, PathOf("share/report.doc.zuvec"));
  system.heldMarkers.insert(
      WriteBackMarkerName(NativeFileSystem(), PathOf("share/report.doc.zuvec")));
  Unlock("pw");
  EXPECT_EQ(system.pauses.size(), 99u);
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(
                               container, PathOf("appdata/Selko/SelkoRecovered1.zuvec"))});
  EXPECT_EQ(Read().content, "original\n");
}

// An application that ran for a while ends while another editor is in the middle of a save that
// writes a new file and moves it over the document: the document is gone just then. It is
// watched until that editor is done, and the save goes into the container; nothing is said.
TEST_F(DocumentUnlockTest, ADocumentGoneWhenTheApplicationEndsIsWaitedForAsAMovedSave) {
  Protect("report.doc", "pw");
  system.onStart = [&](const std::string&) {
    WriteFile("appdata/Selko/report.~saving", "saved by rename\n");
    std::filesystem::remove(PathOf("appdata/Selko/TmpZuvFile.4242.doc"));
    return true;
  };
  system.onPause = [&] {
    if (Exists("appdata/Selko/report.~saving"))
      std::filesystem::rename(PathOf("appdata/Selko/report.~saving"), released);
  };
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(Read().content, "saved by rename\n");
  EXPECT_FALSE(Exists("appdata/Selko/TmpZuvFile.4242.doc"));
}

// An application that ends at once and hands the document to another process, which keeps it
// open, has a process to wait for: the user is not asked to press OK afterwards.
TEST_F(DocumentUnlockTest, AnApplicationThatHandsTheDocumentToAHolderGetsNoNotice) {
  Protect("report.doc", "pw");
  system.processRunsMilliseconds = 300;
  system.onStart = [&](const std::string&) {
    files.heldByOthers.insert(released);
    return true;
  };
  // The holder saves and lets go of the document during the first pause.
  system.onPause = [&] {
    if (!files.heldByOthers.erase(released)) return;
    WriteFile("appdata/Selko/TmpZuvFile.4242.doc", "saved by the holder\n");
  };
  Unlock("pw");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(Read().content, "saved by the holder\n");
}

// A converting editor saves the document in its own format beside it, an image editor a copy:
// each goes into a container of its own beside the container, named after it with the new
// extension, that stores the container's name with that extension and its password as stored,
// and carries its mark of the web. The user is told where each went, with the container named;
// nothing plain is left, and neither are the owner files of the saved files.
TEST_F(DocumentUnlockTest, AFileSavedBesideTheDocumentGoesIntoAContainerBesideTheContainer) {
  Protect("C:\\Work\\report.doc", " pw ");
  const std::string stored = Read().storedPassword;
  files.zoneMarks[container] = kInternetZone;
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.odt", "converted\n");
    WriteFile("appdata/Selko/TmpZuvFile.4242 - Copy.png", "copied\n");
    WriteFile("appdata/Selko/.~lock.TmpZuvFile.4242.odt#", "left by the editor");
    return true;
  };
  Unlock(" pw ");
  struct Saved {
    const char* name;
    const char* container;
    const char* storedName;
    const char* content;
  } saved[] = {
      {"TmpZuvFile.4242.odt", "docs/report.odt.zuvec", "C:\\Work\\report.odt", "converted\n"},
      {"TmpZuvFile.4242 - Copy.png", "docs/report - Copy.png.zuvec", "C:\\Work\\report - Copy.png",
       "copied\n"},
  };
  std::vector<std::string> notices;
  for (const Saved& s : saved) {
    SCOPED_TRACE(s.name);
    const test::ContainerContents back = test::ReadBack(NativeFileSystem(), PathOf(s.container));
    EXPECT_EQ(back.content, s.content);
    EXPECT_EQ(back.name, s.storedName);
    EXPECT_EQ(back.password, " pw ");
    EXPECT_EQ(back.storedPassword, stored);
    EXPECT_EQ(files.zoneMarks[PathOf(s.container)], kInternetZone);
    notices.push_back(texts::SavedBesideProtected(container, s.name, PathOf(s.container)));
  }
  std::sort(notices.begin(), notices.end());
  std::sort(dialog.notices.begin(), dialog.notices.end());
  EXPECT_EQ(dialog.notices, notices);
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  EXPECT_EQ(Read().content, "original\n");
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
}

// An application that ends within moments, having saved the document under another name, has had
// it: the user is not asked to say when the document is done with.
TEST_F(DocumentUnlockTest, AnApplicationThatSavedBesideAndEndedSoonIsNoHandOff) {
  Protect("report.doc", "pw");
  system.processRunsMilliseconds = 300;
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.odt", "converted\n");
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(dialog.notices,
            (std::vector<std::string>{texts::SavedBesideProtected(
                container, "TmpZuvFile.4242.odt", PathOf("docs/report.odt.zuvec"))}));
}

// A name beside the container that another file has is never touched: the next number is taken.
TEST_F(DocumentUnlockTest, AFileSavedBesideTakesTheNextFreeNameBesideTheContainer) {
  Protect("report.doc", "pw");
  WriteFile("docs/report.odt.zuvec", "the user's own file");
  system.onStart = [this](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.odt", "converted\n");
    return true;
  };
  Unlock("pw");
  const std::string second = PathOf("docs/report (2).odt.zuvec");
  EXPECT_EQ(ReadFile("docs/report.odt.zuvec"), "the user's own file");
  EXPECT_EQ(test::ReadBack(NativeFileSystem(), second).content, "converted\n");
  EXPECT_EQ(dialog.notices, (std::vector<std::string>{texts::SavedBesideProtected(
                                container, "TmpZuvFile.4242.odt", second)}));
}

// Where the container's folder takes no new file, the new container is kept in the per-user
// folder; where no container can be made of the saved file, it is kept there as it is. Either
// way the user is told where, with the container named.
TEST_F(DocumentUnlockTest, WhatCannotGoBesideTheContainerIsKeptInThePerUserFolder) {
  struct Case {
    const char* what;
    std::function<void()> obstacle;
    const char* kept;
    bool protectedKept;
  } cases[] = {
      {"the container's folder refuses",
       [this] {
         files.failing.insert("rename");
         files.denied.insert(PathOf("docs/report.odt.zuvec"));
       },
       "SelkoRecovered1.zuvec", true},
      {"no container can be written",
       [this] {
         files.fullDisk.insert(PathOf("appdata/Selko/TmpZuvFile.4242.odt.zuvec"));
         files.writeLimit[PathOf("appdata/Selko/TmpZuvFile.4242.odt.zuvec")] = 0;
       },
       "SelkoRecovered1.odt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Protect("report.doc", "pw");
    dialog = test::FakeDialog();
    system.onStart = [&](const std::string&) {
      WriteFile("appdata/Selko/TmpZuvFile.4242.odt", "converted\n");
      c.obstacle();
      return true;
    };
    Unlock("pw");
    const std::string kept = PathOf(std::string("appdata/Selko/") + c.kept);
    if (c.protectedKept) {
      EXPECT_EQ(test::ReadBack(NativeFileSystem(), kept).content, "converted\n");
      EXPECT_EQ(dialog.notices, (std::vector<std::string>{texts::SavedBesideProtected(
                                    container, "TmpZuvFile.4242.odt", kept)}));
    } else {
      EXPECT_EQ(ReadFile(std::string("appdata/Selko/") + c.kept), "converted\n");
      EXPECT_EQ(dialog.errors, (std::vector<std::string>{texts::EditsKept(container, kept)}));
    }
    EXPECT_EQ(PerUserFiles(), std::vector<std::string>{c.kept});
    EXPECT_FALSE(Exists("docs/report.odt.zuvec"));
    std::filesystem::remove(kept);
    files.failing.clear();
    files.denied.clear();
    files.fullDisk.clear();
    files.writeLimit.clear();
  }
}

// A saved file that can be neither protected nor moved now (the editor still holds it) stays
// where it was saved, and so does the run's record, so that the next start protects it.
TEST_F(DocumentUnlockTest, AFileSavedBesideThatCannotBeProtectedNowIsProtectedAtTheNextStart) {
  Protect("report.doc", "pw");
  const std::string saved = PathOf("appdata/Selko/TmpZuvFile.4242.odt");
  system.onStart = [&](const std::string&) {
    WriteFile("appdata/Selko/TmpZuvFile.4242.odt", "converted\n");
    files.heldByOthers.insert(saved);
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::EditsKept(container, saved)});
  EXPECT_EQ(PerUserFiles(),
            (std::vector<std::string>{"TmpZuvFile.4242.odt", "TmpZuvFile.4242.recovery.ini"}));

  files.heldByOthers.clear();
  dialog = test::FakeDialog();
  MakeForm().FormShow();
  const std::string beside = PathOf("docs/report.odt.zuvec");
  EXPECT_EQ(test::ReadBack(NativeFileSystem(), beside).content, "converted\n");
  EXPECT_EQ(dialog.notices, (std::vector<std::string>{texts::SavedBesideProtected(
                                container, "TmpZuvFile.4242.odt", beside)}));
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
}

// A document that cannot be deleted at the run's end (another process holds it, sharing it but
// not its deletion) keeps its record, so that a later start still accounts for it.
TEST_F(DocumentUnlockTest, TheRecordStaysWhileTheDocumentCannotBeDeleted) {
  Protect("report.doc", "pw");
  system.onStart = [&](const std::string&) {
    files.heldWithoutDeleteSharing.insert(released);
    return true;
  };
  Unlock("pw");
  EXPECT_EQ(PerUserFiles(),
            (std::vector<std::string>{"TmpZuvFile.4242.doc", "TmpZuvFile.4242.recovery.ini"}));
  files.heldWithoutDeleteSharing.clear();
  MakeForm().FormShow();
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
  EXPECT_EQ(Read().content, "original\n");
}

// An owner file that a crashed editor left for an earlier run of the same number holds this run
// no longer than the application runs, and goes with the run.
TEST_F(DocumentUnlockTest, AnOwnerFileLeftBeforeTheReleaseDoesNotHoldTheRun) {
  Protect("report.doc", "pw");
  WriteFile("appdata/Selko/~$pZuvFile.4242.doc", "left by a crashed editor");
  Unlock("pw");
  EXPECT_LT(system.now, system.processRunsMilliseconds + EditorWatch::kOwnerFileAloneMilliseconds);
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
}

// An editor that crashes leaves its owner files: with nothing else to back them they hold the run
// for ten minutes, then the edits go into the container and the owner files go with the run.
TEST_F(DocumentUnlockTest, OwnerFilesThatACrashedEditorLeftGoWithTheRun) {
  Protect("report.doc", "pw");
  const auto edit = system.onStart;
  system.onStart = [&](const std::string& line) {
    WriteFile("appdata/Selko/~$pZuvFile.4242.doc", "owner");
    WriteFile("appdata/Selko/.~lock.TmpZuvFile.4242.doc#", "owner");
    return edit(line);
  };
  bool endless = false;
  system.onPause = [&] {
    // A wait that never ends is ended here, and fails the test.
    if (system.now < 10 * EditorWatch::kOwnerFileAloneMilliseconds || endless) return;
    endless = true;
    std::filesystem::remove(PathOf("appdata/Selko/~$pZuvFile.4242.doc"));
    std::filesystem::remove(PathOf("appdata/Selko/.~lock.TmpZuvFile.4242.doc#"));
  };
  Unlock("pw");
  EXPECT_FALSE(endless);
  EXPECT_GE(system.now, EditorWatch::kOwnerFileAloneMilliseconds);
  EXPECT_EQ(Read().content, "original\nedited\n");
  EXPECT_EQ(PerUserFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace selko

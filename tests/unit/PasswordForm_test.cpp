/*
 * Runs the password form's handlers against registry, system and dialog objects that record what
 * was asked of them, with real files in the test's folder. A test first sets the system's answers
 * and lays out files, then makes a form and calls its handlers, and last reads the recorded events
 * and looks at which files remain. Because the recording objects belong to the fixture and outlive
 * each form, loops clear the dialog's events between rounds.
 */
#include "app/PasswordForm.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "support/FormTest.h"

namespace selko {
namespace {

using PasswordFormTest = test::ModuleFolderTest;

TEST_F(PasswordFormTest, FormCreateRecordsTheInstallPath) {
  MakeForm().FormCreate();
  ASSERT_EQ(registry.writes.size(), 1u);
  EXPECT_EQ(registry.writes[0].root, RootKey::LocalMachine);
  EXPECT_EQ(registry.writes[0].keyPath, "SOFTWARE\\Zuv");
  EXPECT_EQ(registry.writes[0].data, system.executablePath);
}

// The screen font is asked for from major version 6 on. A version of 0 falls on the same side as
// 5, so a failed query leaves the font alone.
TEST_F(PasswordFormTest, FormCreateChoosesTheFontByWindowsVersion) {
  struct Case {
    int majorVersion;
    bool screenFont;
  } cases[] = {{0 /* the call failed */, false}, {5, false}, {6, true}, {10, true}};
  for (const auto& c : cases) {
    // Without this, the font event of the round for version 6 would still be there and satisfy the
    // round for version 10.
    dialog.events.clear();
    system.majorVersion = c.majorVersion;
    MakeForm().FormCreate();
    EXPECT_EQ(dialog.Saw(std::string("font:") + texts::kFontMicrosoftYaHei), c.screenFont)
        << c.majorVersion;
  }
}

// The registry write comes before the font choice, so its error leaves the list of events empty.
TEST_F(PasswordFormTest, AFailedRegistryWriteIsRaisedAndSkipsTheFont) {
  registry.valueWriteFails = true;
  TPasswordForm form = MakeForm();
  EXPECT_THROW(form.FormCreate(), Error);
  EXPECT_TRUE(dialog.events.empty());
}

// The document exists, so the refusal comes from the name alone. FormCreate must already skip the
// registry write, and FormShow must report and terminate before it touches a file.
TEST_F(PasswordFormTest, ANameThatCannotBeCarriedUnchangedIsRefusedBeforeAnythingIsReleased) {
  WriteFile("report.doc.zuvec", "x");
  WriteFile("module/TmpZuvFile.doc", "left over");
  system.commandLine = "module.exe \"" + PathOf("report.doc.zuvec") + "\"";
  system.ownNamesAreText = false;
  TPasswordForm form = MakeForm();
  form.FormCreate();
  EXPECT_TRUE(registry.writes.empty());
  form.FormShow();
  EXPECT_EQ(dialog.errors, std::vector<std::string>{texts::kNameNotText});
  EXPECT_TRUE(dialog.Saw("terminate"));
  // Not even the sweep of earlier runs' files ran.
  EXPECT_TRUE(Exists("module/TmpZuvFile.doc"));
}

TEST_F(PasswordFormTest, FormShowSweepsLeftoverReleasedDocuments) {
  WriteFile("module/TmpZuvFile.doc", "a");
  WriteFile("module/TmpZuvFile.txt", "b");
  WriteFile("module/TmpZuvFile.ro", "c");
  // Owner-read alone makes the file read-only. The sweep must leave it and still delete the
  // others.
  std::filesystem::permissions(PathOf("module/TmpZuvFile.ro"), std::filesystem::perms::owner_read);
  WriteFile("module/TmpZuvFile", "no extension: matched as the system matches it");
  WriteFile("module/Other.doc", "d");
  std::filesystem::create_directory(PathOf("module/TmpZuvFile.dir"));

  MakeForm().FormShow();
  EXPECT_FALSE(Exists("module/TmpZuvFile.doc"));
  EXPECT_FALSE(Exists("module/TmpZuvFile.txt"));
  EXPECT_TRUE(Exists("module/TmpZuvFile.ro"));
  EXPECT_FALSE(Exists("module/TmpZuvFile"));
  EXPECT_TRUE(Exists("module/Other.doc"));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("module/TmpZuvFile.dir")));
}

// The part between the two dots names a run. While the marker ending in 1111 is held, that run's
// document stays. The name must match whole: 1111x begins with the same digits but is swept like
// any other leftover.
TEST_F(PasswordFormTest, FormShowLeavesTheReleasedDocumentOfALiveRun) {
  WriteFile("module/TmpZuvFile.1111.doc", "open in a live run");
  WriteFile("module/TmpZuvFile.2222.doc", "left by a run that ended");
  WriteFile("module/TmpZuvFile.1111x.doc", "not a run's name");
  system.heldMarkers.insert("SelkoDecryption.TmpZuvFile.1111");
  MakeForm().FormShow();
  EXPECT_TRUE(Exists("module/TmpZuvFile.1111.doc"));
  EXPECT_FALSE(Exists("module/TmpZuvFile.2222.doc"));
  EXPECT_FALSE(Exists("module/TmpZuvFile.1111x.doc"));
}

// Without an argument the form stays open with no document. A file as first argument becomes the
// document and later arguments are ignored. A missing file or a folder terminates without an error
// message.
TEST_F(PasswordFormTest, FormShowSettlesTheModeFromTheFirstArgument) {
  WriteFile("report.doc.zuvec", "x");
  std::filesystem::create_directory(PathOf("folder"));
  struct Case {
    std::string commandLine;
    std::string documentPath;
    bool terminates;
  } cases[] = {
      {"\"m.exe\"", "", false},
      {"\"m.exe\" \"" + PathOf("report.doc.zuvec") + "\" ignored", PathOf("report.doc.zuvec"),
       false},
      {"\"m.exe\" \"" + PathOf("missing.zuvec") + "\"", "", true},
      {"\"m.exe\" \"" + PathOf("folder") + "\"", "", true},
  };
  for (const auto& c : cases) {
    dialog.events.clear();
    system.commandLine = c.commandLine;
    TPasswordForm form = MakeForm();
    form.FormShow();
    EXPECT_EQ(form.DocumentPath(), c.documentPath) << c.commandLine;
    EXPECT_EQ(dialog.Saw("terminate"), c.terminates) << c.commandLine;
    EXPECT_TRUE(dialog.errors.empty());
  }
}

TEST_F(PasswordFormTest, ARelativeDocumentPathStaysAsTyped) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Dir());
  WriteFile("notes.zuvec", "x");
  system.commandLine = "m.exe notes.zuvec";
  TPasswordForm form = MakeForm();
  form.FormShow();
  // The current folder belongs to the whole process, so it is put back before the check, and later
  // tests do not run inside this test's folder.
  std::filesystem::current_path(previous);
  EXPECT_EQ(form.DocumentPath(), "notes.zuvec");
}

// The key is passed by reference, so a handler could change it. A letter does nothing, whereas a
// carriage return starts OK and must keep its value.
TEST_F(PasswordFormTest, EnterInThePasswordBoxRunsOK) {
  TPasswordForm form = MakeForm();
  char other = 'a';
  form.PasswordLabeledEditKeyPress(other);
  EXPECT_TRUE(dialog.errors.empty());
  char enter = '\r';
  form.PasswordLabeledEditKeyPress(enter);
  EXPECT_EQ(enter, '\r');  // not consumed
  // The bare module carries no container: OK ends in the release failure.
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], texts::ReleaseFailure(system.executablePath));
}

// The comparison covers the whole event list, so any event besides the close fails the test. The
// leftover file shows that cancelling does not sweep.
TEST_F(PasswordFormTest, CancelClosesTheDialogAndTouchesNoFile) {
  WriteFile("module/TmpZuvFile.doc", "a");
  MakeForm().CancelButtonClick();
  EXPECT_EQ(dialog.events, std::vector<std::string>{"close"});
  EXPECT_TRUE(Exists("module/TmpZuvFile.doc"));
}

// The Selko folder under the local application data follows the same rules as the module's folder:
// a held marker protects a run's document, and other names are left alone.
TEST_F(PasswordFormTest, FormShowSweepsThePerUserFolderToo) {
  std::filesystem::create_directories(PathOf("appdata/Selko"));
  system.localAppData = PathOf("appdata");
  WriteFile("appdata/Selko/TmpZuvFile.2222.doc", "left by a run that ended");
  WriteFile("appdata/Selko/TmpZuvFile.1111.doc", "open in a live run");
  WriteFile("appdata/Selko/Notes.doc", "not a released document");
  system.heldMarkers.insert("SelkoDecryption.TmpZuvFile.1111");
  MakeForm().FormShow();
  EXPECT_FALSE(Exists("appdata/Selko/TmpZuvFile.2222.doc"));
  EXPECT_TRUE(Exists("appdata/Selko/TmpZuvFile.1111.doc"));
  EXPECT_TRUE(Exists("appdata/Selko/Notes.doc"));
}

}  // namespace
}  // namespace selko

// The watch that judges when an editor is done with a released document.
#include "app/document/EditorWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/NativePlatform.h"
#include "support/FakeFileSystem.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

TEST(EditorWatchNames, OwnerFilesOfOfficeAndLibreOffice) {
  struct Case {
    std::string document;
    std::vector<std::string> owners;
  } cases[] = {
      {"TmpZuvFile.4242.doc",
       {"~$TmpZuvFile.4242.doc", ".~lock.TmpZuvFile.4242.doc#", "~$mpZuvFile.4242.doc",
        "~$pZuvFile.4242.doc"}},
      {"ab", {"~$ab", ".~lock.ab#", "~$b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnerFileNames(c.document), c.owners) << c.document;
}

TEST(EditorWatchNames, ATitleShowsTheDocumentWithOrWithoutItsExtension) {
  struct Case {
    const char* title;
    bool shows;
  } cases[] = {
      {"TmpZuvFile.4242.doc - Word", true},
      {"TmpZuvFile.4242 - Word", true},
      {"*tmpzuvfile.4242.doc - Notepad", true},
      {"Document1 [TmpZuvFile.4242]", true},
      {"TmpZuvFile.42421.doc - Word", false},
      {"TmpZuvFile.424 - Word", false},
      {"Word", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TitleShowsDocument(c.title, "TmpZuvFile.4242.doc"), c.shows) << c.title;
}

class EditorWatchTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    document = PathOf("TmpZuvFile.4242.doc");
    WriteFile("TmpZuvFile.4242.doc", "released\n");
  }
  EditorWatch MakeWatch() {
    return EditorWatch(
        Platform{files, registry, system, system, system}, document, [this] { return stopped; },
        [this] {
          if (!protections.empty()) {
            const SaveProtection next = protections.front();
            protections.erase(protections.begin());
            if (next != SaveProtection::InPlace) {
              triedAt.push_back(system.now);
              return next;
            }
          }
          protectedSaves.push_back(ReadFile("TmpZuvFile.4242.doc"));
          return SaveProtection::InPlace;
        });
  }

  test::FakeFileSystem files{NativeFileSystem()};
  test::FakeSystem system;
  test::FakeRegistry registry;
  std::string document;
  bool stopped = false;
  std::vector<std::string> protectedSaves;
  // What the next protections give before they succeed, and when those were tried.
  std::vector<SaveProtection> protections;
  std::vector<uint64_t> triedAt;
};

// Each sign alone keeps an editor counted as having the document.
TEST_F(EditorWatchTest, EachSignShowsAnEditorThatHasTheDocument) {
  struct Case {
    const char* what;
    std::function<void()> sign;
  } cases[] = {
      {"held", [&] { files.sharedByOthers.insert(document); }},
      {"office owner file", [&] { WriteFile("~$pZuvFile.4242.doc", "owner"); }},
      {"libreoffice lock", [&] { WriteFile(".~lock.TmpZuvFile.4242.doc#", "owner"); }},
      {"title", [&] { system.windowTitles = {"TmpZuvFile.4242.doc - Editor"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorWatch watch = MakeWatch();
    EXPECT_FALSE(watch.SignNow());
    c.sign();
    EXPECT_TRUE(watch.SignNow());
    files.sharedByOthers.clear();
    std::filesystem::remove(PathOf("~$pZuvFile.4242.doc"));
    std::filesystem::remove(PathOf(".~lock.TmpZuvFile.4242.doc#"));
    system.windowTitles.clear();
  }
}

// An owner file that lay beside the document before the editor started (a crashed editor left it
// for an earlier run of the same number) holds no one; one that an editor writes anew does.
TEST_F(EditorWatchTest, AnOwnerFileLeftBeforeTheReleaseIsNoSign) {
  for (const char* owner : {"~$pZuvFile.4242.doc", ".~lock.TmpZuvFile.4242.doc#"}) {
    SCOPED_TRACE(owner);
    WriteFile(owner, "left by a crashed editor");
    EditorWatch watch = MakeWatch();
    EXPECT_FALSE(watch.SignNow());
    std::filesystem::remove(PathOf(owner));
    WriteFile(owner, "written by the editor that opens the document now");
    EXPECT_TRUE(watch.SignNow());
    std::filesystem::remove(PathOf(owner));
  }
}

// An owner file that nothing else backs for ten minutes (no holder, no title, no change) no longer
// holds the wait; while another sign backs it, it counts however long that lasts.
TEST_F(EditorWatchTest, AnOwnerFileAloneHoldsTheWaitForTenMinutesOnly) {
  EditorWatch watch = MakeWatch();
  WriteFile("~$pZuvFile.4242.doc", "owner");
  system.windowTitles = {"TmpZuvFile.4242.doc - Word"};
  system.onPause = [&] {
    if (system.now == 2 * EditorWatch::kOwnerFileAloneMilliseconds) system.windowTitles.clear();
    // A wait that never ends is ended here, and fails the test.
    if (system.now > 6 * EditorWatch::kOwnerFileAloneMilliseconds) stopped = true;
  };
  watch.WaitUntilQuiet();
  EXPECT_FALSE(stopped);
  EXPECT_GE(system.now, 3 * EditorWatch::kOwnerFileAloneMilliseconds);
  EXPECT_LT(system.now, 3 * EditorWatch::kOwnerFileAloneMilliseconds + 10000);
  EXPECT_FALSE(watch.SignNow());
}

TEST_F(EditorWatchTest, WithoutASignTheLookEndsAfterTheSingleInstanceTime) {
  EditorWatch watch = MakeWatch();
  EXPECT_FALSE(watch.SignWithin(5000));
  EXPECT_EQ(system.now, 5000u);
  // A title that comes up a second later is seen then.
  system.onPause = [&] {
    if (system.now >= 6000) system.windowTitles = {"TmpZuvFile.4242 - Editor"};
  };
  EXPECT_TRUE(watch.SignWithin(5000));
  EXPECT_EQ(system.now, 6000u);
}

// An editor that holds the document and saves by rename leaves the name free for a moment at
// every save: the watch waits through those moments, protects each save once it has settled,
// and ends only when no sign has shown for the quiet time.
TEST_F(EditorWatchTest, ABrieflyFreeNameDoesNotEndTheWait) {
  files.sharedByOthers.insert(document);
  EditorWatch watch = MakeWatch();
  int saves = 0;
  bool gap = false;
  uint64_t closedAt = 0;
  system.onPause = [&] {
    if (saves < 3 && system.now >= 10000u * static_cast<uint64_t>(saves + 1)) {
      if (!gap) {
        files.sharedByOthers.clear();
        std::filesystem::remove(document);
      } else {
        WriteFile("TmpZuvFile.4242.doc", "save " + std::to_string(++saves) + "\n");
        files.sharedByOthers.insert(document);
      }
      gap = !gap;
    } else if (saves == 3 && closedAt == 0 && system.now >= 40000) {
      files.sharedByOthers.clear();
      closedAt = system.now;
    }
  };
  watch.WaitUntilQuiet();
  EXPECT_EQ(saves, 3);
  // The last look that saw the editor was the one before it closed.
  EXPECT_EQ(system.now,
            closedAt - EditorWatch::kLookMilliseconds + EditorWatch::kQuietMilliseconds);
  EXPECT_EQ(protectedSaves, (std::vector<std::string>{"save 1\n", "save 2\n", "save 3\n"}));
  // Every look is half a second apart.
  EXPECT_TRUE(std::all_of(system.pauses.begin(), system.pauses.end(),
                          [](int pause) { return pause == EditorWatch::kLookMilliseconds; }));
}

TEST_F(EditorWatchTest, AChangingDocumentIsProtectedOnlyOnceItHasSettled) {
  EditorWatch watch = MakeWatch();
  // The editor writes a longer document every second for five seconds, then stops.
  system.onPause = [&] {
    if (system.now <= 5000 && system.now % 1000 == 0)
      WriteFile("TmpZuvFile.4242.doc", std::string(system.now / 1000, '+'));
  };
  watch.WaitUntilQuiet();
  EXPECT_EQ(protectedSaves, std::vector<std::string>{"+++++"});
  EXPECT_EQ(system.now, 5000 + EditorWatch::kQuietMilliseconds);
}

// A save that another process kept from the container just now (a scanner that reads the
// container) is tried again, each time after a longer pause; one that is refused (the container
// changed) is left to the final write-back.
TEST_F(EditorWatchTest, ASaveThatCouldNotBeProtectedJustNowIsTriedAgain) {
  files.sharedByOthers.insert(document);
  EditorWatch watch = MakeWatch();
  using enum SaveProtection;
  protections = {TryLater, TryLater, TryLater};
  system.onPause = [&] {
    if (system.now == 1000) WriteFile("TmpZuvFile.4242.doc", "save 1\n");
    if (system.now == 40000) {
      protections = {Refused};
      WriteFile("TmpZuvFile.4242.doc", "save 2\n");
    }
    if (system.now == 60000) files.sharedByOthers.clear();
  };
  watch.WaitUntilQuiet();
  EXPECT_EQ(protectedSaves, std::vector<std::string>{"save 1\n"});
  // Settled two seconds after the save, then again after four, eight and sixteen more; the
  // refused save only once.
  EXPECT_EQ(triedAt, (std::vector<uint64_t>{3000, 7000, 15000, 42000}));
  EXPECT_FALSE(watch.AsProtected());
}

TEST_F(EditorWatchTest, TheEndOfTheSessionEndsEveryWait) {
  files.sharedByOthers.insert(document);
  EditorWatch watch = MakeWatch();
  system.onPause = [&] { stopped = system.now >= 1000; };
  watch.WaitUntilQuiet();
  EXPECT_EQ(system.now, 1000u);
  std::filesystem::remove(document);
  EXPECT_FALSE(watch.ReappearsWithin(5000));
  EXPECT_EQ(system.now, 1500u);
}

TEST_F(EditorWatchTest, ADocumentSavedAgainAfterItsDeletionIsSeen) {
  EditorWatch watch = MakeWatch();
  std::filesystem::remove(document);
  EXPECT_FALSE(watch.ReappearsWithin(EditorWatch::kLateSaveMilliseconds));
  system.onPause = [&] {
    if (system.now >= 7000) WriteFile("TmpZuvFile.4242.doc", "late\n");
  };
  EXPECT_TRUE(watch.ReappearsWithin(EditorWatch::kLateSaveMilliseconds));
  EXPECT_EQ(system.now, 7000u);
}

}  // namespace
// While the user is asked, only a sign that shows and then goes for the quiet time ends the
// wait: a save alone does not tell that the editor has closed the document, and is protected.
TEST_F(EditorWatchTest, TheUserIsAwaitedUntilASignHasShownAndGone) {
  for (const bool titleShows : {true, false}) {
    SCOPED_TRACE(titleShows);
    protectedSaves.clear();
    WriteFile("TmpZuvFile.4242.doc", "released\n");
    EditorWatch watch = MakeWatch();
    int looks = 0;
    while (looks < 100 && watch.AwaitsUser()) {
      ++looks;
      if (looks == 2 && titleShows) system.windowTitles = {"TmpZuvFile.4242.doc - Editor"};
      if (looks == 3) WriteFile("TmpZuvFile.4242.doc", "saved\n");
      if (looks == 10) system.windowTitles.clear();
    }
    // The tenth look is the last that sees the window; the looks of the quiet time follow, the
    // last of which ends the wait.
    EXPECT_EQ(looks, titleShows
                         ? 9 + EditorWatch::kQuietMilliseconds / EditorWatch::kLookMilliseconds
                         : 100);
    EXPECT_EQ(protectedSaves, std::vector<std::string>{"saved\n"});
  }
}

}  // namespace selko

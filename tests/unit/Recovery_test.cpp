// The start-up sweep of what document runs that have ended left beside the module, through
// FormShow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/PasswordForm.h"
#include "app/RecoveryRecord.h"
#include "app/ReleaseFolder.h"
#include "app/RunFiles.h"
#include "base/Texts.h"
#include "formats/Container.h"
#include "platform/NativePlatform.h"
#include "support/FormTest.h"

namespace selko {
namespace {

class RecoveryTest : public test::ModuleFolderTest {
 public:
  // The cases below set up the folder through these.
  using TempDirTest::PathOf;
  using TempDirTest::WriteFile;

  void SetUp() override {
    ModuleFolderTest::SetUp();
    container = PathOf("docs/report.doc.zuvec");
    Protect("original\n");
  }
  void Protect(const std::string& content) {
    test::MakeContainer(NativeFileSystem(), container, "C:\\Work\\report.doc", "pw", content,
                        PathOf("docs/plain"));
  }
  // Run 1111 released the container's document into `folder` and ended; the document now
  // holds `document`.
  void EndedRun(const std::string& document, const std::string& folder = "module") {
    const auto version = ReadContainerVersion(NativeFileSystem(), container);
    ASSERT_TRUE(version.has_value());
    record = RecoveryRecord{container, *version, "TmpZuvFile.1111.doc", false};
    WriteFile(folder + "/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
    WriteFile(folder + "/TmpZuvFile.1111.doc", document);
  }
  // Run 1111 wrote its edits back as far as the file `name` holding `bytes`, deleted the
  // document (which the run does only later) and ended.
  void EndedWritingBack(const std::string& name, const std::string& bytes) {
    EndedRun("edited\n");
    WriteFile(name, bytes);
    std::filesystem::remove(PathOf("module/TmpZuvFile.1111.doc"));
  }
  // A whole new container of `content`, as the run wrote it back.
  std::string NewContainer(const std::string& content) {
    const std::string path = PathOf("docs/new.zuvec");
    test::MakeContainer(NativeFileSystem(), path, "C:\\Work\\report.doc", "pw", content,
                        PathOf("docs/plain"));
    std::string bytes = ReadFile("docs/new.zuvec");
    std::filesystem::remove(path);
    return bytes;
  }
  void Start() { MakeForm().FormShow(); }
  test::ContainerContents Read(const std::string& path) {
    TPasswordForm form = MakeForm();
    return test::ReadBack(form, NativeFileSystem(), path);
  }

  std::string container;
  RecoveryRecord record;
};

// What the sweep makes of each state that an ended run can leave.
struct DecisionCase {
  const char* name;
  std::function<void(RecoveryTest&)> leave;
  const char* containerHolds;
  // The notice: none, the container, or the kept file in the module's folder.
  enum class Notice { None, Container, Kept } notice;
  const char* kept;  // the kept file's name, and what it holds
  const char* keptHolds;
};

void PrintTo(const DecisionCase& c, std::ostream* out) {
  *out << c.name;
}

class RecoveryDecisionTest : public RecoveryTest,
                             public ::testing::WithParamInterface<DecisionCase> {};

const DecisionCase kDecisions[] = {
    {"UnchangedDocumentIsDeleted", [](RecoveryTest& t) { t.EndedRun("original\n"); }, "original\n",
     DecisionCase::Notice::None, nullptr, nullptr},
    {"EditsGoBackIntoAnUnchangedContainer", [](RecoveryTest& t) { t.EndedRun("edited\n"); },
     "edited\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"EditsBesideAChangedContainerAreKept",
     [](RecoveryTest& t) {
       t.EndedRun("edited\n");
       t.Protect("changed by another run\n");
     },
     "changed by another run\n", DecisionCase::Notice::Kept, "SelkoRecovered1.doc", "edited\n"},
    {"EditsBesideAMissingContainerAreKept",
     [](RecoveryTest& t) {
       t.EndedRun("edited\n");
       std::filesystem::remove(t.container);
     },
     nullptr, DecisionCase::Notice::Kept, "SelkoRecovered1.doc", "edited\n"},
    {"EmptiedDocumentLeavesTheContainer", [](RecoveryTest& t) { t.EndedRun(""); }, "original\n",
     DecisionCase::Notice::None, nullptr, nullptr},
    {"TheDocumentWinsOverWriteBackFiles",
     [](RecoveryTest& t) {
       t.EndedRun("newest\n");
       t.WriteFile("module/TmpZuvFile.1111.doc.zuvec", t.NewContainer("older\n"));
       t.WriteFile("docs/report.doc.zuvec.1111.zuvtmp", t.NewContainer("older\n"));
     },
     "newest\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"AWholeNewContainerIsPutInPlace",
     [](RecoveryTest& t) {
       t.EndedWritingBack("module/TmpZuvFile.1111.doc.zuvec", t.NewContainer("edited\n"));
     },
     "edited\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"AWholeReplacementIsPutInPlace",
     [](RecoveryTest& t) {
       t.EndedWritingBack("docs/report.doc.zuvec.1111.zuvtmp", t.NewContainer("edited\n"));
     },
     "edited\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"ACutNewContainerIsDeleted",
     [](RecoveryTest& t) {
       std::string cut = t.NewContainer("edited\n");
       t.EndedWritingBack("module/TmpZuvFile.1111.doc.zuvec", cut.substr(0, cut.size() - 4));
     },
     "original\n", DecisionCase::Notice::None, nullptr, nullptr},
    {"ANewContainerBesideAChangedContainerIsKept",
     [](RecoveryTest& t) {
       t.EndedWritingBack("module/TmpZuvFile.1111.doc.zuvec", t.NewContainer("edited\n"));
       t.Protect("changed by another run\n");
     },
     "changed by another run\n", DecisionCase::Notice::Kept, "SelkoRecovered1.zuvec", nullptr},
};

TEST_P(RecoveryDecisionTest, LeavesTheEditsInTheContainerOrKeptAndSaysWhere) {
  const DecisionCase& c = GetParam();
  c.leave(*this);
  Start();
  if (c.containerHolds) {
    const test::ContainerContents back = Read(container);
    EXPECT_EQ(back.content, c.containerHolds);
    EXPECT_EQ(back.name, "C:\\Work\\report.doc");
    EXPECT_EQ(back.password, "pw");
  }
  std::vector<std::string> notices;
  std::vector<std::string> moduleFiles{"SelkoDecryption.exe"};
  if (c.notice == DecisionCase::Notice::Container) notices = {texts::RecoveredInto(container)};
  if (c.notice == DecisionCase::Notice::Kept) {
    notices = {texts::RecoveredKept(PathOf(std::string("module/") + c.kept))};
    moduleFiles.push_back(c.kept);
    if (c.keptHolds) EXPECT_EQ(ReadFile(std::string("module/") + c.kept), c.keptHolds);
  }
  EXPECT_EQ(dialog.notices, notices);
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  std::sort(moduleFiles.begin(), moduleFiles.end());
  EXPECT_EQ(EntriesOf("module"), moduleFiles);
  EXPECT_FALSE(Exists("docs/report.doc.zuvec.1111.zuvtmp"));
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, ARunOfThePerUserFolderIsRecoveredAndItsEditsAreKeptThere) {
  std::filesystem::create_directories(PathOf("appdata/Selko"));
  system.localAppData = PathOf("appdata");
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed container" : "unchanged container");
    dialog.notices.clear();
    Protect("original\n");
    EndedRun("edited\n", "appdata/Selko");
    if (changed) Protect("changed by another run\n");
    Start();
    if (changed) {
      EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(
                                    PerUserReleaseDirectory(system) + "SelkoRecovered1.doc")});
      EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{"SelkoRecovered1.doc"});
      EXPECT_EQ(Read(container).content, "changed by another run\n");
    } else {
      EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredInto(container)});
      EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{});
      EXPECT_EQ(Read(container).content, "edited\n");
    }
    EXPECT_EQ(EntriesOf("module"), std::vector<std::string>{"SelkoDecryption.exe"});
  }
}

TEST_F(RecoveryTest, AKeptContainerOpensLikeAnyOther) {
  EndedWritingBack("module/TmpZuvFile.1111.doc.zuvec", NewContainer("edited\n"));
  Protect("changed by another run\n");
  Start();
  EXPECT_EQ(Read(PathOf("module/SelkoRecovered1.zuvec")).content, "edited\n");
}

TEST_F(RecoveryTest, ReleasedDocumentsWithoutAWholeRecordAreDeleted) {
  EndedRun("edited\n");
  WriteFile("module/TmpZuvFile.1111.recovery.ini", "not a record");
  WriteFile("module/TmpZuvFile.doc", "released without a run of its own");
  WriteFile("module/TmpZuvFile.2222.doc", "released without a record");
  WriteFile("module/TmpZuvFile.3333.recovery.ini.new", "a record cut short");
  Start();
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(EntriesOf("module"), std::vector<std::string>{"SelkoDecryption.exe"});
  EXPECT_EQ(Read(container).content, "original\n");
}

TEST_F(RecoveryTest, ARecordNamingAnotherFileIsNoRecord) {
  EndedRun("edited\n");
  WriteFile("module/precious.doc", "not a run's file");
  record.documentName = "..\\precious.doc";
  WriteFile("module/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  Start();
  EXPECT_EQ(ReadFile("module/precious.doc"), "not a run's file");
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

TEST_F(RecoveryTest, TheFilesOfALiveRunAreLeftAlone) {
  EndedRun("edited\n");
  system.heldMarkers.insert(RunMarkerName(1111));
  Start();
  EXPECT_EQ(EntriesOf("module"),
            (std::vector<std::string>{"SelkoDecryption.exe", "TmpZuvFile.1111.doc",
                                      "TmpZuvFile.1111.recovery.ini"}));
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

TEST_F(RecoveryTest, EditsThatTheUserWasToldStayWhereTheyAreAreLeftAlone) {
  EndedRun("edited\n");
  record.editsKeptInDocument = true;
  WriteFile("module/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  Start();
  EXPECT_EQ(ReadFile("module/TmpZuvFile.1111.doc"), "edited\n");
  EXPECT_TRUE(Exists("module/TmpZuvFile.1111.recovery.ini"));
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

TEST_F(RecoveryTest, EditsThatCannotBeMovedAreCopied) {
  EndedRun("edited\n");
  Protect("changed by another run\n");
  files.failing = {"rename"};
  Start();
  EXPECT_EQ(ReadFile("module/SelkoRecovered1.doc"), "edited\n");
  EXPECT_EQ(dialog.notices,
            std::vector<std::string>{texts::RecoveredKept(PathOf("module/SelkoRecovered1.doc"))});
  EXPECT_EQ(EntriesOf("module"),
            (std::vector<std::string>{"SelkoDecryption.exe", "SelkoRecovered1.doc"}));
}

TEST_F(RecoveryTest, EditsThatNothingCanKeepStayAndTheRecordSaysSo) {
  EndedRun("edited\n");
  Protect("changed by another run\n");
  files.failing = {"rename", "copy"};
  files.denied = {PathOf("module/SelkoRecovered1.doc")};
  Start();
  const std::string document = PathOf("module/TmpZuvFile.1111.doc");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(document)});
  EXPECT_EQ(ReadFile("module/TmpZuvFile.1111.doc"), "edited\n");
  const auto stays =
      ReadRecoveryRecord(NativeFileSystem(), PathOf("module/TmpZuvFile.1111.recovery.ini"));
  ASSERT_TRUE(stays.has_value());
  EXPECT_TRUE(stays->editsKeptInDocument);

  // The next start says nothing more and deletes nothing.
  dialog = test::FakeDialog();
  files.failing.clear();
  Start();
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(ReadFile("module/TmpZuvFile.1111.doc"), "edited\n");
}

TEST_F(RecoveryTest, AFailedWriteBackKeepsTheEditsAndTheContainerWhole) {
  EndedRun("edited\n");
  files.failing = {"replace"};
  Start();
  const std::string kept = PathOf("module/SelkoRecovered1.zuvec");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(kept)});
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(Read(kept).content, "edited\n");
  EXPECT_EQ(EntriesOf("module"),
            (std::vector<std::string>{"SelkoDecryption.exe", "SelkoRecovered1.zuvec"}));
}

}  // namespace
}  // namespace selko

// The start-up sweep of what document runs that have ended left beside the module, through
// FormShow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/PasswordForm.h"
#include "app/document/RecoveryRecord.h"
#include "app/document/ReleaseFolder.h"
#include "app/run/RunFiles.h"
#include "base/AsciiText.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "platform/NativePlatform.h"
#include "support/FormTest.h"
#include "support/RecoveryRecordFile.h"

namespace selko {
namespace {

class RecoveryTest : public test::ModuleFolderTest {
 public:
  // The cases below set up the folder through these.
  using FormTest::files;
  using FormTest::system;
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
  void EndedRun(const std::string& document, const std::string& folder = "appdata/Selko") {
    EndedRunNaming(container, document, folder);
  }
  // The same, with the record naming the container by `containerPath`: the path by which the run
  // was given it, which may be one that the module would see on Windows only.
  void EndedRunNaming(const std::string& containerPath, const std::string& document,
                      const std::string& folder = "appdata/Selko") {
    const auto version = ReadContainerFingerprint(NativeFileSystem(), container);
    ASSERT_TRUE(version.has_value());
    record = RecoveryRecord{containerPath, *version, "TmpZuvFile.1111.doc", false, {}, {}};
    WriteFile(folder + "/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
    WriteFile(folder + "/TmpZuvFile.1111.doc", document);
  }
  // Run 1111 wrote its edits back as far as the file `name` holding `bytes`, deleted the
  // document (which the run does only later) and ended. Its record names the version of the
  // new container that it wrote, `written` when given, else that of `bytes`.
  void EndedWritingBack(const std::string& name, const std::string& bytes,
                        std::optional<std::string> written = std::nullopt) {
    EndedRun("edited\n");
    record.written = VersionOf(written.value_or(bytes));
    WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
    WriteFile(name, bytes);
    std::filesystem::remove(PathOf("appdata/Selko/TmpZuvFile.1111.doc"));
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
  ContainerFingerprint VersionOf(const std::string& bytes) {
    WriteFile("docs/version.zuvec", bytes);
    const auto version = ReadContainerFingerprint(NativeFileSystem(), PathOf("docs/version.zuvec"));
    std::filesystem::remove(PathOf("docs/version.zuvec"));
    return version.value_or(ContainerFingerprint{-1, 0});
  }
  // The files of run 1111 and the module, as a start that leaves the run finds them.
  std::vector<std::string> RunLeftWhole() {
    return {"TmpZuvFile.1111.doc", "TmpZuvFile.1111.recovery.ini"};
  }
  void Start() { MakeForm().FormShow(); }
  test::ContainerContents Read(const std::string& path) {
    return test::ReadBack(NativeFileSystem(), path);
  }

  std::string container;
  RecoveryRecord record;
};

// What the sweep makes of each state that an ended run can leave.
struct DecisionCase {
  const char* name;
  std::function<void(RecoveryTest&)> leave;
  const char* containerHolds;
  // The notice: none, the container (whose previous version is kept as
  // "SelkoRecovered1.zuvec" in the module's folder), or the kept file in the module's folder.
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
    {"EmptiedDocumentLeavesTheContainer", [](RecoveryTest& t) { t.EndedRun(""); }, "original\n",
     DecisionCase::Notice::None, nullptr, nullptr},
    {"TheDocumentWinsOverWriteBackFiles",
     [](RecoveryTest& t) {
       t.EndedRun("newest\n");
       t.WriteFile("appdata/Selko/TmpZuvFile.1111.doc.zuvec", t.NewContainer("older\n"));
       t.WriteFile("docs/report.doc.zuvec.1111.zuvtmp", t.NewContainer("older\n"));
     },
     "newest\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"AWholeNewContainerIsPutInPlace",
     [](RecoveryTest& t) {
       t.EndedWritingBack("appdata/Selko/TmpZuvFile.1111.doc.zuvec", t.NewContainer("edited\n"));
     },
     "edited\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"AWholeReplacementIsPutInPlace",
     [](RecoveryTest& t) {
       t.EndedWritingBack("docs/report.doc.zuvec.1111.zuvtmp", t.NewContainer("edited\n"));
     },
     "edited\n", DecisionCase::Notice::Container, nullptr, nullptr},
    {"ACutNewContainerIsDeleted",
     [](RecoveryTest& t) {
       std::string whole = t.NewContainer("edited\n");
       t.EndedWritingBack("appdata/Selko/TmpZuvFile.1111.doc.zuvec",
                          whole.substr(0, whole.size() - 4), whole);
     },
     "original\n", DecisionCase::Notice::None, nullptr, nullptr},
    {"ANewContainerBesideAChangedContainerIsKept",
     [](RecoveryTest& t) {
       t.EndedWritingBack("appdata/Selko/TmpZuvFile.1111.doc.zuvec", t.NewContainer("edited\n"));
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
  std::vector<std::string> moduleFiles;
  if (c.notice == DecisionCase::Notice::Container) {
    const std::string previous = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
    notices = {texts::RecoveredIntoKeepingPrevious(container, previous)};
    moduleFiles.push_back("SelkoRecovered1.zuvec");
    EXPECT_EQ(Read(previous).content, "original\n");
  }
  if (c.notice == DecisionCase::Notice::Kept) {
    notices = {texts::RecoveredKept(container, PathOf(std::string("appdata/Selko/") + c.kept))};
    moduleFiles.push_back(c.kept);
    if (c.keptHolds) EXPECT_EQ(ReadFile(std::string("appdata/Selko/") + c.kept), c.keptHolds);
  }
  EXPECT_EQ(dialog.notices, notices);
  EXPECT_EQ(dialog.errors, std::vector<std::string>{});
  std::sort(moduleFiles.begin(), moduleFiles.end());
  EXPECT_EQ(EntriesOf("appdata/Selko"), moduleFiles);
  EXPECT_FALSE(Exists("docs/report.doc.zuvec.1111.zuvtmp"));
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// Earlier versions released beside the module, and anyone who can put a file beside a protected
// program (a download, an archive) can put a record there: the start changes nothing of it.
TEST_F(RecoveryTest, ARecordBesideTheModuleIsNeitherActedOnNorDeleted) {
  for (const char* containerPath : {"", "\\\\attacker\\share\\x.zuvec"}) {
    SCOPED_TRACE(containerPath);
    files.calls.clear();
    EndedRun("edited\n", "module");
    if (*containerPath) {
      record.containerPath = containerPath;
      WriteFile("module/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
    }
    const std::string before = ReadFile("module/TmpZuvFile.1111.recovery.ini");
    Start();
    EXPECT_EQ(dialog.notices, std::vector<std::string>{});
    EXPECT_EQ(EntriesOf("module"),
              (std::vector<std::string>{"SelkoDecryption.exe", "TmpZuvFile.1111.doc",
                                        "TmpZuvFile.1111.recovery.ini"}));
    EXPECT_EQ(ReadFile("module/TmpZuvFile.1111.recovery.ini"), before);
    EXPECT_EQ(ReadFile("module/TmpZuvFile.1111.doc"), "edited\n");
    EXPECT_FALSE(files.Called("open", container));
    EXPECT_EQ(Read(container).content, "original\n");
  }
}

TEST_F(RecoveryTest, AKeptContainerOpensLikeAnyOther) {
  EndedWritingBack("appdata/Selko/TmpZuvFile.1111.doc.zuvec", NewContainer("edited\n"));
  Protect("changed by another run\n");
  Start();
  EXPECT_EQ(Read(PathOf("appdata/Selko/SelkoRecovered1.zuvec")).content, "edited\n");
}

// A run deletes its record only once its document is gone: a document that no whole record
// accounts for was saved again after its run had ended. It is kept and the user told, as nothing
// names its container any more; what holds no edits goes.
TEST_F(RecoveryTest, ReleasedDocumentsThatNoWholeRecordAccountsForAreKeptAndTold) {
  EndedRun("edited\n");
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", "not a record");
  WriteFile("appdata/Selko/TmpZuvFile.doc", "released without a run of its own");
  WriteFile("appdata/Selko/TmpZuvFile.2222.doc", "saved after its run ended");
  WriteFile("appdata/Selko/TmpZuvFile.2222.recovery.ini.new", "a record cut short");
  WriteFile("appdata/Selko/TmpZuvFile.4444.doc", "");
  Start();
  const std::string kept1 = PathOf("appdata/Selko/SelkoRecovered1.doc");
  const std::string kept2 = PathOf("appdata/Selko/SelkoRecovered2.doc");
  EXPECT_EQ(dialog.notices, (std::vector<std::string>{texts::UnaccountedSaveKept(kept1),
                                                      texts::UnaccountedSaveKept(kept2)}));
  EXPECT_EQ(EntriesOf("appdata/Selko"),
            (std::vector<std::string>{"SelkoRecovered1.doc", "SelkoRecovered2.doc"}));
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "edited\n");
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered2.doc"), "saved after its run ended");
  EXPECT_EQ(Read(container).content, "original\n");
}

// Beside the module, where earlier versions released documents without records, every
// "TmpZuvFile.*" goes as it always did.
TEST_F(RecoveryTest, ReleasedDocumentsBesideTheModuleWithoutARecordAreDeleted) {
  WriteFile("module/TmpZuvFile.doc", "released by an earlier version");
  WriteFile("module/TmpZuvFile.2222.doc", "released without a record");
  Start();
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(PathOf("module/TmpZuvFile.doc")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("module/TmpZuvFile.2222.doc")));
}

TEST_F(RecoveryTest, ARecordNamingAnotherFileIsNoRecord) {
  EndedRun("edited\n");
  WriteFile("module/precious.doc", "not a run's file");
  record.documentName = "..\\precious.doc";
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  Start();
  EXPECT_EQ(ReadFile("module/precious.doc"), "not a run's file");
  EXPECT_EQ(Read(container).content, "original\n");
  // The run's document is one that no record accounts for.
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::UnaccountedSaveKept(
                                PathOf("appdata/Selko/SelkoRecovered1.doc"))});
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "edited\n");
}

TEST_F(RecoveryTest, TheFilesOfALiveRunAreLeftAlone) {
  EndedRun("edited\n");
  system.heldMarkers.insert(RunMarkerName(1111));
  Start();
  EXPECT_EQ(EntriesOf("appdata/Selko"),
            (std::vector<std::string>{"TmpZuvFile.1111.doc", "TmpZuvFile.1111.recovery.ini"}));
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

TEST_F(RecoveryTest, EditsThatTheUserWasToldStayWhereTheyAreAreLeftAlone) {
  EndedRun("edited\n");
  record.editsKeptInDocument = true;
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  Start();
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "edited\n");
  EXPECT_TRUE(Exists("appdata/Selko/TmpZuvFile.1111.recovery.ini"));
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

TEST_F(RecoveryTest, EditsThatCannotBeMovedAreCopied) {
  EndedRun("edited\n");
  Protect("changed by another run\n");
  files.failing = {"rename"};
  Start();
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "edited\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(
                                container, PathOf("appdata/Selko/SelkoRecovered1.doc"))});
  EXPECT_EQ(EntriesOf("appdata/Selko"), (std::vector<std::string>{"SelkoRecovered1.doc"}));
}

TEST_F(RecoveryTest, EditsThatNothingCanKeepStayAndTheRecordSaysSo) {
  EndedRun("edited\n");
  Protect("changed by another run\n");
  files.failing = {"rename"};
  files.denied.insert(PathOf("appdata/Selko/SelkoRecovered1.doc"));
  Start();
  const std::string document = PathOf("appdata/Selko/TmpZuvFile.1111.doc");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(container, document)});
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "edited\n");
  const auto stays = test::ReadRecoveryRecord(NativeFileSystem(),
                                              PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini"));
  ASSERT_TRUE(stays.has_value());
  EXPECT_TRUE(stays->editsKeptInDocument);

  // The next start says nothing more and deletes nothing.
  dialog = test::FakeDialog();
  files.failing.clear();
  files.denied.clear();
  Start();
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "edited\n");
}

TEST_F(RecoveryTest, AFailedWriteBackKeepsTheEditsAndTheContainerWhole) {
  EndedRun("edited\n");
  files.heldWithoutDeleteSharing.insert(container);
  Start();
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(container, kept)});
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(Read(kept).content, "edited\n");
  EXPECT_EQ(EntriesOf("appdata/Selko"), (std::vector<std::string>{"SelkoRecovered1.zuvec"}));
}

// What keeps a start from judging a run now; a later start judges it.
struct UnjudgeableCase {
  const char* name;
  std::function<void(RecoveryTest&)> obstruct;
};

void PrintTo(const UnjudgeableCase& c, std::ostream* out) {
  *out << c.name;
}

class RecoveryUnjudgeableTest : public RecoveryTest,
                                public ::testing::WithParamInterface<UnjudgeableCase> {};

const UnjudgeableCase kUnjudgeable[] = {
    {"RecordHeldByAnotherProcess",
     [](RecoveryTest& t) {
       t.files.heldByOthers.insert(t.PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini"));
     }},
    {"RecordRefused",
     [](RecoveryTest& t) {
       t.files.denied.insert(t.PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini"));
     }},
    {"RecordReadBreaksOff",
     [](RecoveryTest& t) {
       t.files.readLimit[t.PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini")] = 10;
     }},
    {"MarkerHeldByAnotherStart",
     [](RecoveryTest& t) { t.system.heldMarkers.insert(RunMarkerName(1111)); }},
    {"FolderCannotBeListed", [](RecoveryTest& t) { t.files.failing = {"find"}; }},
    {"ContainerHeldByAnotherProcess",
     [](RecoveryTest& t) { t.files.heldByOthers.insert(t.container); }},
    {"ContainerRefused", [](RecoveryTest& t) { t.files.denied.insert(t.container); }},
    {"ContainerReadBreaksOff", [](RecoveryTest& t) { t.files.readLimit[t.container] = 0; }},
    {"DocumentHeldByAnotherProcess",
     [](RecoveryTest& t) {
       t.files.heldByOthers.insert(t.PathOf("appdata/Selko/TmpZuvFile.1111.doc"));
     }},
};

TEST_P(RecoveryUnjudgeableTest, ARunThatCannotBeJudgedNowIsLeftWholeForALaterStart) {
  EndedRun("edited\n");
  GetParam().obstruct(*this);
  Start();
  EXPECT_EQ(EntriesOf("appdata/Selko"), RunLeftWhole());
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "edited\n");
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});

  // Once the obstacle is gone, a later start puts the edits back.
  files.heldByOthers.clear();
  files.denied.clear();
  files.readLimit.clear();
  files.failing.clear();
  files.aliases.clear();
  system.heldMarkers.clear();
  Start();
  EXPECT_EQ(Read(container).content, "edited\n");
  EXPECT_EQ(dialog.notices.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryUnjudgeableTest, ::testing::ValuesIn(kUnjudgeable),
                         [](const auto& info) { return std::string(info.param.name); });

// A container on a share or a mapped drive is recovered at the next start like one on a local
// drive: the record is trusted for where it lies and who made it, not for the container's path.
TEST_F(RecoveryTest, AContainerOnAShareOrAMappedDriveIsRecoveredLikeAnyOther) {
  for (const std::string folder : {"\\\\server\\share\\", "Z:\\"}) {
    SCOPED_TRACE(folder);
    dialog = test::FakeDialog();
    std::filesystem::remove_all(PathOf("appdata/Selko"));
    std::filesystem::create_directories(PathOf("appdata/Selko"));
    Protect("original\n");
    files.folderAliases = {{folder, PathOf("docs/")}};
    const std::string containerPath = folder + "report.doc.zuvec";
    EndedRunNaming(containerPath, "edited\n");
    Start();
    EXPECT_EQ(Read(container).content, "edited\n");
    const std::string previous = PathOf("appdata/Selko/SelkoRecovered1.zuvec");
    EXPECT_EQ(dialog.notices, std::vector<std::string>{
                                  texts::RecoveredIntoKeepingPrevious(containerPath, previous)});
    EXPECT_EQ(Read(previous).content, "original\n");
    EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{"SelkoRecovered1.zuvec"});
    EXPECT_EQ(EntriesOf("docs"), std::vector<std::string>{"report.doc.zuvec"});
  }
}

// While the container's share or drive is away, or the container is not where it was, the edits
// stay where the run left them; the user is told once where they are and which container they
// belong to, and the start after the container is back puts them into it.
TEST_F(RecoveryTest, WhileTheContainerIsAwayTheEditsStayAndTheUserIsToldOnce) {
  struct Case {
    const char* what;
    std::string containerPath;
    std::function<void()> away, back;
  } cases[] = {
      {"a share", "\\\\server\\share\\report.doc.zuvec",
       [&] {
         files.folderAliases = {{"\\\\server\\share\\", PathOf("share-away/")}};
       },
       [&] {
         files.folderAliases = {{"\\\\server\\share\\", PathOf("docs/")}};
       }},
      {"a mapped drive", "Z:\\report.doc.zuvec",
       [&] {
         files.folderAliases = {{"Z:\\", PathOf("drive-away/")}};
       },
       [&] {
         files.folderAliases = {{"Z:\\", PathOf("docs/")}};
       }},
      {"a local container that is gone", container,
       [&] { files.aliases[container] = PathOf("docs/report.doc.zuvec.away"); },
       [&] { files.aliases.clear(); }},
      {"a local container whose folder is gone", container,
       [&] { files.aliases[container] = PathOf("drive-away/report.doc.zuvec"); },
       [&] { files.aliases.clear(); }},
  };
  const std::string document = PathOf("appdata/Selko/TmpZuvFile.1111.doc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PathOf("appdata/Selko"));
    std::filesystem::create_directories(PathOf("appdata/Selko"));
    Protect("original\n");
    EndedRunNaming(c.containerPath, "edited\n");
    c.away();
    for (int start = 0; start < 2; ++start) {
      dialog = test::FakeDialog();
      Start();
      EXPECT_EQ(EntriesOf("appdata/Selko"), RunLeftWhole());
      EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "edited\n");
      // Told at the first start only.
      const std::vector<std::string> told{texts::RecoveryContainerAway(c.containerPath, document)};
      EXPECT_EQ(dialog.notices, start == 0 ? told : std::vector<std::string>{}) << start;
    }
    c.back();
    dialog = test::FakeDialog();
    Start();
    EXPECT_EQ(Read(container).content, "edited\n");
    EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredIntoKeepingPrevious(
                                  c.containerPath, PathOf("appdata/Selko/SelkoRecovered1.zuvec"))});
    files.folderAliases.clear();
    files.aliases.clear();
  }
}

// A start that ends while the notice is shown, before the record says that the user was told,
// is followed by one that tells it again: the notice is never lost.
TEST_F(RecoveryTest, ANoticeOfAnAwayContainerCutShortIsShownAgain) {
  files.folderAliases = {{"Z:\\", PathOf("drive-away/")}};
  EndedRunNaming("Z:\\report.doc.zuvec", "edited\n");
  const std::string recordPath = PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini");
  // The record cannot be written again after the notice, as if the start had ended there.
  files.heldWithoutDeleteSharing.insert(recordPath);
  Start();
  ASSERT_EQ(dialog.notices.size(), 1u);
  files.heldWithoutDeleteSharing.clear();
  dialog = test::FakeDialog();
  Start();
  EXPECT_EQ(dialog.notices.size(), 1u);
  const auto stays = test::ReadRecoveryRecord(NativeFileSystem(), recordPath);
  ASSERT_TRUE(stays.has_value());
  EXPECT_TRUE(stays->awayTold);
}

TEST_F(RecoveryTest, ARunThatAnotherStartJudgesIsLeftToIt) {
  // The other start holds the run's marker while it judges the run; it decides that the edits
  // stay in the document, and lets the marker go while this start is still at its sweep.
  EndedRun("edited\n");
  system.heldMarkers.insert(RunMarkerName(1111));
  system.onRefusedClaim = [&](const std::string& name) {
    if (name != RunMarkerName(1111)) return;
    record.editsKeptInDocument = true;
    WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
    system.heldMarkers.erase(name);
  };
  Start();
  EXPECT_EQ(EntriesOf("appdata/Selko"), RunLeftWhole());
  EXPECT_EQ(ReadFile("appdata/Selko/TmpZuvFile.1111.doc"), "edited\n");
}

TEST_F(RecoveryTest, OnlyDocumentsWithoutARecordFileAreKeptUnjudged) {
  EndedRun("edited\n");
  WriteFile("appdata/Selko/TmpZuvFile.2222.doc", "saved after its run ended");
  files.heldByOthers.insert(PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini"));
  Start();
  std::vector<std::string> left = RunLeftWhole();
  left.insert(left.begin(), "SelkoRecovered1.doc");
  EXPECT_EQ(EntriesOf("appdata/Selko"), left);
}

TEST_F(RecoveryTest, ADocumentSpelledInAnotherCaseIsStillTheRunsDocument) {
  // An editor that saves through a temporary file may leave the name in another case.
  EndedRun("edited\n");
  std::filesystem::rename(PathOf("appdata/Selko/TmpZuvFile.1111.doc"),
                          PathOf("appdata/Selko/tmpzuvfile.1111.doc"));
  files.aliases[PathOf("appdata/Selko/TmpZuvFile.1111.doc")] =
      PathOf("appdata/Selko/tmpzuvfile.1111.doc");
  Start();
  EXPECT_EQ(Read(container).content, "edited\n");
}

TEST_F(RecoveryTest, ARecordOfThePreviousFormatIsRecovered) {
  EndedRun("edited\n");
  std::string text = FormatRecoveryRecord(record);
  text.replace(text.find("record 4"), 8, "record 2");
  text.erase(text.find("written="), std::string("written=\r\n").size());
  text.erase(text.find("notice="));
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", text);
  Start();
  EXPECT_EQ(Read(container).content, "edited\n");
}

TEST_F(RecoveryTest, RecoveryKeepsThePreviousContainerUnderAFreeNameAndNamesIt) {
  EndedRun("edited\n");
  WriteFile("appdata/Selko/SelkoRecovered1.zuvec", "an earlier kept container");
  Start();
  const std::string previous = PathOf("appdata/Selko/SelkoRecovered2.zuvec");
  EXPECT_EQ(Read(container).content, "edited\n");
  EXPECT_EQ(Read(previous).content, "original\n");
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.zuvec"), "an earlier kept container");
  EXPECT_EQ(dialog.notices,
            std::vector<std::string>{texts::RecoveredIntoKeepingPrevious(container, previous)});
}

// The files that recovery makes from a marked container carry its mark: the previous version
// kept beside the document, a recovered container kept elsewhere, and edits copied elsewhere.
TEST_F(RecoveryTest, WhatRecoveryKeepsCarriesTheContainersMark) {
  const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\n";
  const std::string document = PathOf("appdata/Selko/TmpZuvFile.1111.doc");
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"previous version", [] {}},
      {"recovered container", [&] { files.heldWithoutDeleteSharing.insert(container); }},
      {"copied edits",
       [&] {
         Protect("changed by another run\n");
         files.zoneMarks[document] = mark;
         files.failing = {"rename"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(PathOf("appdata/Selko"));
    std::filesystem::create_directories(PathOf("appdata/Selko"));
    Protect("original\n");
    files.zoneMarks = {{container, mark}};
    files.failing.clear();
    files.heldWithoutDeleteSharing.clear();
    dialog.notices.clear();
    EndedRun("edited\n");
    c.arrange();
    Start();
    ASSERT_EQ(dialog.notices.size(), 1u);
    const std::vector<std::string> made = EntriesOf("appdata/Selko");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(files.zoneMarks[PathOf("appdata/Selko/" + made[0])], mark);
  }
}

TEST_F(RecoveryTest, WithoutRoomForThePreviousContainerTheRunIsLeftForALaterStart) {
  EndedRun("edited\n");
  // The disk fills up while the previous version is copied.
  files.writeLimit[PathOf("appdata/Selko/SelkoRecovered1.zuvec")] = 10;
  Start();
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(EntriesOf("appdata/Selko"), RunLeftWhole());
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

// Write-back files that are not what the run wrote never go in the container's place.
// A write-back that would fill the disk, beside the document or beside the container, keeps the
// edits as they are, without writing a new container.
TEST_F(RecoveryTest, ARecoveryThatWouldFillTheDiskKeepsTheEdits) {
  const int64_t margin = int64_t{64} << 20;
  for (const std::string folder : {"appdata/Selko/", "docs/"}) {
    SCOPED_TRACE(folder);
    std::filesystem::remove_all(PathOf("appdata/Selko"));
    std::filesystem::create_directories(PathOf("appdata/Selko"));
    dialog.notices.clear();
    files.calls.clear();
    EndedRun("edited\n");
    files.freeSpace = {{PathOf(folder), {margin + 20, int64_t{1} << 30}}};
    Start();
    files.freeSpace.clear();
    const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
    EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(container, kept)});
    EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered1.doc"), "edited\n");
    EXPECT_EQ(Read(container).content, "original\n");
    EXPECT_FALSE(files.Called("open", PathOf("appdata/Selko/TmpZuvFile.1111.doc.zuvec")));
  }
}

// The run put its edits in place and ended before it deleted the document, which an editor then
// saved again: that save goes in over the version put in place, and nothing of it is deleted.
TEST_F(RecoveryTest, ADocumentSavedAgainAfterItsEditsWentInGoesInToo) {
  EndedRun("saved again\n");
  Protect("edited\n");
  record.written = ReadContainerFingerprint(NativeFileSystem(), container);
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  Start();
  EXPECT_EQ(Read(container).content, "saved again\n");
  EXPECT_EQ(Read(PathOf("appdata/Selko/SelkoRecovered1.zuvec")).content, "edited\n");
  EXPECT_FALSE(std::filesystem::exists(PathOf("appdata/Selko/TmpZuvFile.1111.doc")));
}

TEST_F(RecoveryTest, OnlyTheContainerThatTheRunWroteGoesInPlace) {
  struct Case {
    const char* what;
    const char* name;
    bool recorded;  // whether the record names the version that the run wrote
  } cases[] = {
      {"a replacement of another run", "docs/report.doc.zuvec.zuvtmp", true},
      {"a stale replacement of a run that recorded none", "docs/report.doc.zuvec.zuvtmp", false},
      {"a new container that the run never recorded", "appdata/Selko/TmpZuvFile.1111.doc.zuvec",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog = test::FakeDialog();
    Protect("original\n");
    const std::string foreign = NewContainer("another run's edits\n");
    EndedWritingBack(c.name, foreign, NewContainer("edited\n"));
    if (!c.recorded) {
      record.written.reset();
      WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
    }
    Start();
    EXPECT_EQ(Read(container).content, "original\n");
    EXPECT_EQ(dialog.notices, std::vector<std::string>{});
    // A replacement beside the container is not this run's to delete.
    EXPECT_EQ(Exists("docs/report.doc.zuvec.zuvtmp"), std::string(c.name).starts_with("docs/"));
    std::filesystem::remove(PathOf("docs/report.doc.zuvec.zuvtmp"));
  }
}

TEST_F(RecoveryTest, AContainerThatAlreadyHoldsTheRunsEditsIsLeftAsItIs) {
  // The run put its new container in place and ended before it deleted the document.
  EndedRun("edited\n");
  const std::string written = NewContainer("edited\n");
  record.written = VersionOf(written);
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  WriteFile("docs/report.doc.zuvec", written);
  Start();
  EXPECT_EQ(ReadFile("docs/report.doc.zuvec"), written);
  EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{});
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
}

TEST_F(RecoveryTest, AFaultInOneRunLeavesItAndTheStartGoesOn) {
  EndedRun("edited\n");
  WriteFile("appdata/Selko/TmpZuvFile.2222.recovery.ini",
            FormatRecoveryRecord(RecoveryRecord{
                container, record.containerVersion, "TmpZuvFile.2222.doc", false, {}, {}}));
  WriteFile("appdata/Selko/TmpZuvFile.2222.doc", "edited\n");
  // The first write-back breaks off with an error that nothing on its way catches.
  system.commandLine = "\"module.exe\" \"" + PathOf("docs/gone.doc.zuvec") + "\"";
  bool faulted = false;
  dialog.onProgress = [&] {
    if (faulted) return;
    faulted = true;
    throw std::runtime_error("the disk broke off");
  };
  Start();
  EXPECT_TRUE(faulted);
  EXPECT_EQ(Read(container).content, "edited\n");
  EXPECT_EQ(dialog.notices.size(), 1u);
  // One run is left for a later start, its document as it was; the other is recovered.
  std::vector<std::string> records;
  for (const std::string& name : EntriesOf("appdata/Selko"))
    if (name.ends_with(".recovery.ini")) records.push_back(name);
  ASSERT_EQ(records.size(), 1u);
  const std::string left = records[0].substr(0, records[0].size() - 13) + ".doc";
  EXPECT_EQ(ReadFile("appdata/Selko/" + left), "edited\n");
  // And the start goes on with its command line: a container that is not there ends it.
  EXPECT_TRUE(dialog.Saw("terminate"));
}

TEST_F(RecoveryTest, EditsOnTheirWayToAKeptNameAreToldAtTheNextStart) {
  // A start moved the edits to the name that the record gives and ended before the notice.
  EndedRun("edited\n");
  Protect("changed by another run\n");
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered3.doc");
  record.noticePath = kept;
  WriteFile("appdata/Selko/TmpZuvFile.1111.recovery.ini", FormatRecoveryRecord(record));
  std::filesystem::rename(PathOf("appdata/Selko/TmpZuvFile.1111.doc"), kept);
  Start();
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(container, kept)});
  EXPECT_EQ(EntriesOf("appdata/Selko"), (std::vector<std::string>{"SelkoRecovered3.doc"}));
  EXPECT_EQ(ReadFile("appdata/Selko/SelkoRecovered3.doc"), "edited\n");
}

TEST_F(RecoveryTest, TheRecordNamesTheKeptPlaceBeforeTheEditsMove) {
  EndedRun("edited\n");
  Protect("changed by another run\n");
  const std::string kept = PathOf("appdata/Selko/SelkoRecovered1.doc");
  files.failing = {"rename"};
  Start();
  // The copy was made only after the record named it.
  size_t recordWritten = files.calls.size(), copied = files.calls.size();
  for (size_t i = 0; i < files.calls.size(); ++i) {
    if (files.calls[i].starts_with("replace " +
                                   PathOf("appdata/Selko/TmpZuvFile.1111.recovery.ini.new")) &&
        recordWritten == files.calls.size())
      recordWritten = i;
    if (files.calls[i].starts_with("copy " + PathOf("appdata/Selko/TmpZuvFile.1111.doc")))
      copied = i;
  }
  EXPECT_LT(recordWritten, copied);
  EXPECT_EQ(dialog.notices, std::vector<std::string>{texts::RecoveredKept(container, kept)});
}

// A module of another deployment, whose password key is not the one that the container's
// password was stored under, may be the first to start after a run ended. The container that it
// recovers the edits into keeps the stored password byte for byte, so the password still opens
// it under its own key; so does a stored text that this module would have written otherwise.
TEST_F(RecoveryTest, AModuleWithAnotherKeyKeepsTheStoredPasswordByteForByte) {
  const std::optional<TPasswordKey> otherKey = ParsePasswordKey("F0E1D2C3B4A5968778695A4B3C2D1E0F");
  ASSERT_TRUE(otherKey.has_value());
  const TPasswordKey configuredKey = test::ConfiguredKey();
  ASSERT_FALSE(std::equal(std::begin(otherKey->bytes), std::end(otherKey->bytes),
                          std::begin(configuredKey.bytes)));
  // A password whose stored text, deciphered under the other key, gives bytes that do not
  // encipher back to that text (a zero byte ends a block; blanks at the ends are trimmed).
  std::string lossy;
  for (int n = 0; lossy.empty() && n < 1000; ++n) {
    const std::string password = "password " + std::to_string(n);
    std::string stored, deciphered, again;
    EncodePassword(configuredKey, password, stored);
    DecodePassword(*otherKey, stored, deciphered);
    EncodePassword(*otherKey, Trimmed(deciphered), again);
    if (again != stored) lossy = password;
  }
  ASSERT_FALSE(lossy.empty());
  struct StoredCase {
    std::string password;
    std::function<std::string(std::string)> storedAs;
  };
  const StoredCase cases[] = {
      {"pw", [](std::string stored) { return stored; }},
      {lossy, [](std::string stored) { return stored; }},
      {"a password of more than one block \xB1\xA8\xB8\xE6",
       [](std::string stored) { return stored; }},
      {"pw", [](std::string stored) { return AsciiLowerCased(stored); }},
      {"pw", [](std::string stored) { return "  " + stored + " "; }},
  };
  for (const StoredCase& c : cases) {
    std::string encoded;
    EncodePassword(test::ConfiguredKey(), c.password, encoded);
    const std::string stored = c.storedAs(encoded);
    SCOPED_TRACE(stored);
    test::MakeContainerStoring(NativeFileSystem(), container, "C:\\Work\\report.doc", stored,
                               "original\n", PathOf("docs/plain"));
    EndedRun("edited\n");
    dialog = test::FakeDialog();
    TPasswordForm(Seam(), dialog, *otherKey).FormShow();
    ASSERT_EQ(dialog.notices.size(), 1u);
    const test::ContainerContents back = Read(container);
    EXPECT_EQ(back.content, "edited\n");
    EXPECT_EQ(back.storedPassword, stored);
    EXPECT_EQ(back.password, c.password);
    for (const std::string& name : EntriesOf("appdata/Selko"))
      std::filesystem::remove(PathOf("appdata/Selko/" + name));
  }
}

// Two containers of the same name in different folders: each notice names the container that
// its edits belong to.
TEST_F(RecoveryTest, EachNoticeNamesTheContainerItsEditsBelongTo) {
  const std::string folders[] = {"docs/a", "docs/b"};
  const uint32_t runs[] = {1111, 2222};
  std::vector<std::string> expected;
  for (int i = 0; i < 2; ++i) {
    std::filesystem::create_directories(PathOf(folders[i]));
    const std::string path = PathOf(folders[i] + "/report.doc.zuvec");
    test::MakeContainer(NativeFileSystem(), path, "C:\\Work\\report.doc", "pw", "original\n",
                        PathOf("docs/plain"));
    const auto version = ReadContainerFingerprint(NativeFileSystem(), path);
    ASSERT_TRUE(version.has_value());
    const std::string document = RunDocumentName(runs[i]) + ".doc";
    WriteFile("appdata/Selko/" + RunRecordName(runs[i]),
              FormatRecoveryRecord(RecoveryRecord{path, *version, document, false, {}, {}}));
    WriteFile("appdata/Selko/" + document, "edited " + folders[i] + "\n");
    // Changed since the release: the edits are kept beside the other run's.
    test::MakeContainer(NativeFileSystem(), path, "C:\\Work\\report.doc", "pw", "changed\n",
                        PathOf("docs/plain"));
  }
  Start();
  ASSERT_EQ(dialog.notices.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::string path = PathOf(folders[i] + "/report.doc.zuvec");
    const auto told =
        std::find_if(dialog.notices.begin(), dialog.notices.end(), [&](const std::string& notice) {
          return notice.find("“" + path + "”") != std::string::npos;
        });
    ASSERT_NE(told, dialog.notices.end()) << path;
    // Runs are recovered one after the other, each keeping its edits under the next number.
    const std::string kept =
        "appdata/Selko/SelkoRecovered" + std::to_string(told - dialog.notices.begin() + 1) + ".doc";
    EXPECT_EQ(*told, texts::RecoveredKept(path, PathOf(kept)));
    EXPECT_EQ(ReadFile(kept), "edited " + folders[i] + "\n");
  }
}

// What an editor saved beside the document of a run that ended goes into containers of its own
// beside the container, with the container's password and name, as the run would have put it:
// "TmpZuvFile.1111 - Copy.png" is the run's too. Nothing plain is left, and neither are owner
// files that the editor left.
TEST_F(RecoveryTest, FilesSavedBesideTheDocumentOfAnEndedRunGoIntoContainersBesideTheContainer) {
  EndedRun("original\n");
  WriteFile("appdata/Selko/TmpZuvFile.1111.odt", "converted\n");
  WriteFile("appdata/Selko/TmpZuvFile.1111 - Copy.png", "copied\n");
  WriteFile("appdata/Selko/.~lock.TmpZuvFile.1111.odt#", "left by the editor");
  Start();
  const std::string odt = PathOf("docs/report.odt.zuvec");
  const std::string png = PathOf("docs/report - Copy.png.zuvec");
  EXPECT_EQ(Read(odt).content, "converted\n");
  EXPECT_EQ(Read(odt).name, "C:\\Work\\report.odt");
  EXPECT_EQ(Read(odt).password, "pw");
  EXPECT_EQ(Read(png).content, "copied\n");
  std::vector<std::string> expected{
      texts::SavedBesideProtected(container, "TmpZuvFile.1111.odt", odt),
      texts::SavedBesideProtected(container, "TmpZuvFile.1111 - Copy.png", png)};
  std::sort(expected.begin(), expected.end());
  std::sort(dialog.notices.begin(), dialog.notices.end());
  EXPECT_EQ(dialog.notices, expected);
  EXPECT_EQ(Read(container).content, "original\n");
  EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{});
}

// A saved file that cannot be protected now (another program holds it) keeps the whole run, its
// record with it, for a later start, which protects it.
TEST_F(RecoveryTest, AFileSavedBesideThatCannotBeProtectedNowKeepsTheRunForALaterStart) {
  EndedRun("original\n");
  WriteFile("appdata/Selko/TmpZuvFile.1111.odt", "converted\n");
  files.heldByOthers.insert(PathOf("appdata/Selko/TmpZuvFile.1111.odt"));
  Start();
  EXPECT_EQ(dialog.notices, std::vector<std::string>{});
  EXPECT_EQ(EntriesOf("appdata/Selko"),
            (std::vector<std::string>{"TmpZuvFile.1111.doc", "TmpZuvFile.1111.odt",
                                      "TmpZuvFile.1111.recovery.ini"}));
  files.heldByOthers.clear();
  Start();
  EXPECT_EQ(Read(PathOf("docs/report.odt.zuvec")).content, "converted\n");
  EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{});
}

// A document of the run that cannot be deleted now (held by another process that shares it but
// not its deletion) keeps the record: a later start still accounts for it, and deletes both.
TEST_F(RecoveryTest, TheRecordStaysUntilTheRunsDocumentIsGone) {
  EndedRun("original\n");
  files.heldWithoutDeleteSharing.insert(PathOf("appdata/Selko/TmpZuvFile.1111.doc"));
  Start();
  EXPECT_EQ(EntriesOf("appdata/Selko"), RunLeftWhole());
  files.heldWithoutDeleteSharing.clear();
  Start();
  EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{});
}

// Owner files that a crashed editor left beside the document go with the run.
TEST_F(RecoveryTest, OwnerFilesThatACrashedEditorLeftGoWithTheRun) {
  EndedRun("original\n");
  WriteFile("appdata/Selko/~$pZuvFile.1111.doc", "owner");
  WriteFile("appdata/Selko/.~lock.TmpZuvFile.1111.doc#", "owner");
  Start();
  EXPECT_EQ(EntriesOf("appdata/Selko"), std::vector<std::string>{});
}

}  // namespace
}  // namespace selko

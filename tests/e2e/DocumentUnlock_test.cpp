// The unlock of a protected document, driven through the module's windows: the module started
// with a container releases the document into the user's own folder under a name of its run, opens
// it with the application associated with its extension (editor.exe, registered by each test),
// waits until the document is free again, and protects it back into its container.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "support/Association.h"
#include "support/Expectations.h"
#include "support/ModuleCopy.h"
#include "support/TestPrograms.h"
#include "support/Unlocking.h"

namespace selko::e2e {
namespace {

constexpr std::string_view kWrongPassword = "错误！输入的运行口令不正确，请确定后重新输入。";
constexpr std::string_view kExtractionFailure = "错误！Selko解压缩加密文件失败，文件可能已被损坏。";
constexpr std::wstring_view kPassword = L"secret";
constexpr std::string_view kOriginal = "the original content\r\n";
constexpr std::string_view kShellOpenedNotice =
    "文档已在其他程序中打开。编辑完毕并关闭该文档后，请点击“确定”，文档将被重新加密。"
    "如果文档已经关闭，请直接点击“确定”。";

// Events of the log (programs/Editor.cpp), each followed by the process id and, for the mode's
// own event, the whole command line and the current folder.
enum EditorField { kEditorProcessId = 1, kEditorCommandLine, kEditorCurrentFolder };

// "{editor}" in an open command stands for the editor's path.
// The name of the marker that run `id` holds: the user's own, named after the user's account.
std::wstring RunMarkerName(DWORD id) {
  std::wstring user;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<DWORD> buffer(size / sizeof(DWORD) + 1);
    wchar_t* text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      user = text;
      LocalFree(text);
    }
    CloseHandle(token);
  }
  return L"Global\\" + user + L".SelkoDecryption.TmpZuvFile." + std::to_wstring(id);
}

std::wstring WithEditor(std::wstring_view command) {
  std::wstring result(command);
  constexpr std::wstring_view kPlaceholder = L"{editor}";
  for (size_t at; (at = result.find(kPlaceholder)) != std::wstring::npos;)
    result.replace(at, kPlaceholder.size(), TestProgramPath(kEditor));
  return result;
}

std::wstring EditorCommand(std::wstring_view mode) {
  return WithEditor(L"\"{editor}\" " + std::wstring(mode) + L" \"%1\"");
}

class DocumentUnlockTest : public ::testing::Test {
 protected:
  // The per-user folder is the prefix's, shared by every test: each begins and ends with it
  // empty, so that what one test keeps there on purpose is not taken for another's leftover.
  void SetUp() override { EmptyPerUserFolder(); }
  void TearDown() override { EmptyPerUserFolder(); }
  static void EmptyPerUserFolder() {
    for (const std::wstring& name : FilesMatching(PerUserFolder(), L"*"))
      DeleteFileW((PerUserFolder() + name).c_str());
  }

  // Writes a document into the module's folder and protects it there; returns the container's
  // path. The container records the document's full path unless `storedName` is given.
  std::wstring MakeContainer(const std::wstring& name, std::string_view content = kOriginal,
                             std::optional<std::wstring> storedName = std::nullopt) {
    const std::wstring path = module_.PathOf(name);
    WriteFile(path, content);
    EXPECT_TRUE(Protect(module_, path, kPassword, std::move(storedName)))
        << "protect_tool could not protect " << Utf8(path);
    return path + L".zuvec";
  }

  std::wstring DocumentName() const { return L"Report" + association_.Extension(); }

  // The folder of the user's own where the module releases documents, keeps their records and
  // the edits that cannot go back: "<local application data>\Selko\".
  static std::wstring PerUserFolder() {
    wchar_t localAppData[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                localAppData)))
      return {};
    return std::wstring(localAppData) + L"\\Selko\\";
  }
  static std::wstring PerUser(const std::wstring& name) { return PerUserFolder() + name; }

  // The document of the test extension that the run of process `processId` releases.
  std::wstring ReleasedDocument(DWORD processId) const {
    return PerUser(L"TmpZuvFile." + std::to_wstring(processId) + association_.Extension());
  }

  // Starts the module on the container and confirms the password in its dialog.
  Process StartAndUnlock(const std::wstring& container, std::wstring_view password = kPassword) {
    Process process = module_.Start({container});
    HWND dialog = WaitForDialog(process);
    EXPECT_NE(dialog, nullptr) << "the password dialog did not appear";
    if (dialog != nullptr) EnterPassword(dialog, password);
    dialog_ = dialog;
    return process;
  }

  // Unlocks the container in a run that fails before anything is opened: the message box that
  // it shows, once the module has ended, no program has run, the container is as it was and
  // the run has left nothing behind.
  std::optional<ShownMessage> ShownByFailedRun(const std::wstring& container) {
    const auto before = ReadFileBytes(container);
    log_.Release();
    Process module = StartAndUnlock(container);
    auto shown = DismissNextMessage(module.Id());
    EXPECT_TRUE(shown.has_value()) << "no message box appeared";
    EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(log_.Records().empty()) << "a program ran";
    EXPECT_EQ(ReadFileBytes(container), before);
    ExpectNothingLeft(container);
    return shown;
  }

  // Nothing of a run is left beside the module: no released document, no replacement of the
  // container, no program target, no recovered edits. A module that still runs may be removing
  // them just now.
  void ExpectNothingLeft(const std::wstring& container) const {
    for (const std::wstring& folder : {module_.Folder().Path(), PerUserFolder()}) {
      for (const std::wstring_view pattern : {L"TmpZuvFile*", L"*.zuvtmp", L"SelkoRecovered*"}) {
        WaitUntil([&] { return FilesMatching(folder, pattern).empty(); });
        EXPECT_EQ(FilesMatching(folder, pattern), std::vector<std::wstring>{})
            << "left behind in " << Utf8(folder) << ": " << Utf8(pattern);
      }
    }
    EXPECT_TRUE(FileGoes(container + L"e"));
  }

  // Where a recovery keeps the container that it replaced: beside the released document.
  std::wstring PreviousVersion() const { return PerUser(L"SelkoRecovered1.zuvec"); }
  // The notice of a recovery that put the edits into `container`.
  std::string RecoveredNotice(const std::wstring& container) const {
    return "上次打开文档时模块意外结束，您的修改已重新加密保存到“" + Utf8(container) +
           "”，之前的版本保存在“" + Utf8(PreviousVersion()) + "”。";
  }
  // The previous version holds the original document; it is removed afterwards, as the user
  // would once the recovered one is seen.
  void ExpectPreviousVersionKept() const {
    ExpectContainerHolds(PreviousVersion(), std::string(kOriginal));
    DeleteFileW(PreviousVersion().c_str());
  }

  // The container holds the document under its old stored name, with the password stored again.
  void ExpectContainerHolds(const std::wstring& container, const std::string& content) const {
    const auto readBack = ReadContainerBack(container);
    ASSERT_TRUE(readBack.has_value()) << "the container is no longer readable";
    EXPECT_EQ(readBack->storedName, CodePage936(module_.PathOf(DocumentName())));
    EXPECT_EQ(readBack->password, CodePage936(kPassword));
    EXPECT_EQ(readBack->content, content);
  }

  ModuleCopy module_;
  ProgramLog log_;
  Association association_;
  HWND dialog_ = nullptr;
};

// An edited document goes back into its container, whatever the form of the open command; the
// editor receives the released document's path quoted and, like the whole command, lower-cased.
struct OpenCommandCase {
  const char* name;
  std::wstring_view openCommand;
  std::wstring_view commandLine;  // with "{document}" for the released document's path
};

void PrintTo(const OpenCommandCase& commandCase, std::ostream* out) {
  *out << commandCase.name;
}

const OpenCommandCase kOpenCommandCases[] = {
    {"QuotedPercentOne", L"\"{editor}\" APPEND \"%1\"", L"\"{editor}\" append \"{document}\""},
    {"BarePercentOne", L"{editor} append %1", L"{editor} append \"{document}\""},
    {"NoPercentOne", L"\"{editor}\" append", L"\"{editor}\" append \"{document}\""},
};

class OpenCommandTest : public DocumentUnlockTest,
                        public ::testing::WithParamInterface<OpenCommandCase> {};

TEST_P(OpenCommandTest, EditedDocumentGoesBackIntoItsContainer) {
  association_.Register();
  association_.SetCommand(L"open", WithEditor(GetParam().openCommand));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("append")) << "the editor did not run";
  const auto edited = log_.RecordsOf("append").front();
  const std::wstring released = ReleasedDocument(module.Id());
  std::wstring expected = WithEditor(GetParam().commandLine);
  expected.replace(expected.find(L"{document}"), 10, released);
  EXPECT_EQ(edited[kEditorCommandLine], Utf8(AsciiLowerCased(expected)));

  // While the editor runs, the document lies under the run's own name, marked as in use, and the
  // container is as it was.
  EXPECT_TRUE(FileExists(released));
  const ScopedKernelHandle marker(
      OpenMutexW(SYNCHRONIZE, FALSE, RunMarkerName(module.Id()).c_str()));
  EXPECT_TRUE(marker) << "the run holds no marker";
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(ReadFileBytes(container), before);

  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
}

INSTANTIATE_TEST_SUITE_P(OpenCommand, OpenCommandTest, ::testing::ValuesIn(kOpenCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A container more than 300 characters deep, protected beside the module and moved there. The
// module itself stays in a short folder: Wine refuses to start a program whose path, or whose
// current folder, passes 260 characters, so the module's own long path is shown by the native
// tests of the path widening alone.
class DeepContainerTest : public DocumentUnlockTest {
 protected:
  DeepContainerTest() : deep_(300) {}

  std::wstring MakeDeepContainer() {
    const std::wstring shallow = MakeContainer(DocumentName());
    const std::wstring deep = deep_.Path() + DocumentName() + L".zuvec";
    EXPECT_TRUE(MoveFileW(shallow.c_str(), deep.c_str())) << Utf8(deep);
    return deep;
  }

  DeepFolder deep_;
};

// The document is released under a short name in the per-user folder, so that editors that cannot
// open long paths open it, and the edits go back into the deep container.
TEST_F(DeepContainerTest, EditedDocumentGoesBackIntoItsContainer) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeDeepContainer();
  ASSERT_GT(container.size(), 300u);
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("append")) << "the editor did not run";
  const std::wstring released = ReleasedDocument(module.Id());
  EXPECT_TRUE(FileExists(released));
  EXPECT_LT(released.size(), 260u) << Utf8(released);

  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
  EXPECT_EQ(FilesMatching(deep_.Path(), L"*"),
            std::vector<std::wstring>{DocumentName() + L".zuvec"})
      << "the container's folder holds more than the container";
}

TEST_F(DocumentUnlockTest, WrongPasswordKeepsDialogForAnotherAttempt) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  log_.Release();
  Process module = StartAndUnlock(container, L"Secret");
  ASSERT_NE(dialog_, nullptr);

  const auto shown = DismissNextMessage(module.Id());
  ASSERT_TRUE(shown.has_value()) << "no message box appeared";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, kWrongPassword);
  EXPECT_EQ(shown->owner, dialog_) << "the box is not owned by the dialog";
  HWND edit = Control(dialog_, kPasswordEditId);
  EXPECT_TRUE(GetsFocus(edit));
  EXPECT_EQ(EditText(edit), std::optional<std::wstring>(L"Secret"));
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_EQ(ReadFileBytes(container), before);
  EXPECT_TRUE(log_.Records().empty()) << "the editor ran";
  ExpectNothingLeft(container);

  EnterPassword(dialog_, kPassword);
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
}

// A container whose name holds characters that code page 936 lacks (and that no ANSI code page
// spells whole) is opened and protected again: the module reaches it by its Unicode name, and the
// stored name, code page 936 with '?' for those characters, goes back into it byte for byte.
TEST_F(DocumentUnlockTest, NameBeyondTheCodePageGoesBackIntoItsContainer) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring document = L"报告 😀 Ñoño" + association_.Extension();
  const std::wstring container = MakeContainer(document);
  ASSERT_TRUE(FileExists(container));
  const auto stored = ReadContainerBack(container);
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->storedName.find("\xB1\xA8\xB8\xE6 ? ?o?o"), std::string::npos)
      << "stored name: " << stored->storedName;
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("append")) << "the editor did not run";
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  const auto readBack = ReadContainerBack(container);
  ASSERT_TRUE(readBack.has_value()) << "the container is no longer readable";
  EXPECT_EQ(readBack->storedName, stored->storedName);
  EXPECT_EQ(readBack->password, CodePage936(kPassword));
  EXPECT_EQ(readBack->content, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
}

// The size field of a container that protect_tool wrote, which stores its content unpacked in the
// zlib format: the field lies in the file as it is, in front of the content. The stream's
// checksum no longer matches, which the reader finds only after the content.
void DeclareContentSize(const std::wstring& container, std::string_view content, int64_t declared) {
  std::string bytes = ReadFileBytes(container).value_or("");
  const auto field = [](int64_t size) {
    std::string littleEndian(8, '\0');
    for (int i = 0; i < 8; ++i) littleEndian[i] = static_cast<char>(size >> (8 * i));
    return littleEndian;
  };
  const size_t at = bytes.find(field(static_cast<int64_t>(content.size())) + std::string(content));
  ASSERT_NE(at, std::string::npos) << "the content is not stored as it is";
  bytes.replace(at, 8, field(declared));
  WriteFile(container, bytes);
}

// Releases that are refused before anything is written: the message, then the dialog again for
// another attempt, with the container as it was and no program run.
struct RefusedReleaseCase {
  const char* name;
  std::optional<std::wstring> storedName;  // the document's full path when not given
  int64_t declaredSize;                    // 0: the content's own
};

void PrintTo(const RefusedReleaseCase& refused, std::ostream* out) {
  *out << refused.name;
}

const RefusedReleaseCase kRefusedReleaseCases[] = {
    // A container that holds a program releases no document.
    {"ProgramInContainer", L"x.exe", 0},
    // A content that declares more than any disk holds (a zlib bomb inflates to whatever it
    // says): the free space of the per-user folder's disk is asked first.
    {"LargerThanTheDisk", std::nullopt, int64_t{1} << 60},
};

class RefusedReleaseTest : public DocumentUnlockTest,
                           public ::testing::WithParamInterface<RefusedReleaseCase> {};

TEST_P(RefusedReleaseTest, DialogStays) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName(), kOriginal, GetParam().storedName);
  if (GetParam().declaredSize != 0)
    DeclareContentSize(container, kOriginal, GetParam().declaredSize);
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);
  ASSERT_NE(dialog_, nullptr);

  const auto shown = DismissNextMessage(module.Id());
  ASSERT_TRUE(shown.has_value()) << "no message box appeared";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text,
            GetParam().declaredSize == 0
                ? std::string(kExtractionFailure)
                : "错误！“" + Utf8(PerUserFolder()) + "”所在的磁盘空间不足，无法释放这个文件。");
  EXPECT_TRUE(GetsFocus(Control(dialog_, kPasswordEditId)));
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_TRUE(module.IsRunning());
  EXPECT_EQ(ReadFileBytes(container), before);
  EXPECT_TRUE(log_.Records().empty()) << "the editor ran";
  ExpectNothingLeft(container);
}

INSTANTIATE_TEST_SUITE_P(RefusedRelease, RefusedReleaseTest,
                         ::testing::ValuesIn(kRefusedReleaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs that end without the document having been changed: the module ends with exit code 0,
// without a message, and the container keeps its previous content.
struct UnchangedCase {
  const char* name;
  std::wstring_view documentName;  // "{extension}" stands for the test extension
  std::string_view editorMode;
  size_t editorRuns;  // how often the editor runs in that mode
};

void PrintTo(const UnchangedCase& unchangedCase, std::ostream* out) {
  *out << unchangedCase.name;
}

const UnchangedCase kUnchangedCases[] = {
    // A document without extension is not opened at all.
    {"NoExtension", L"notes", "append", 0},
    // An application that leaves the document empty: there is nothing to protect.
    {"EmptiedByApplication", L"Report{extension}", "empty", 1},
};

class UnchangedTest : public DocumentUnlockTest,
                      public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(UnchangedTest, ContainerKeepsItsContent) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(Wide(GetParam().editorMode)));
  std::wstring name(GetParam().documentName);
  constexpr std::wstring_view kPlaceholder = L"{extension}";
  if (const size_t at = name.find(kPlaceholder); at != std::wstring::npos)
    name.replace(at, kPlaceholder.size(), association_.Extension());
  const std::wstring container = MakeContainer(name);
  const auto before = ReadFileBytes(container);
  log_.Release();
  Process module = StartAndUnlock(container);

  bool sawMessageBox = false;
  EXPECT_TRUE(WaitUntil([&] {
    sawMessageBox = sawMessageBox || FindMessageBox(module.Id()).has_value();
    return !module.IsRunning();
  })) << "the module is still running";
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_FALSE(sawMessageBox);
  EXPECT_EQ(log_.RecordsOf("append").size(), 0u);
  EXPECT_EQ(log_.RecordsOf(GetParam().editorMode).size(), GetParam().editorRuns);
  EXPECT_EQ(ReadFileBytes(container), before);
  ExpectNothingLeft(container);
}

INSTANTIATE_TEST_SUITE_P(Unchanged, UnchangedTest, ::testing::ValuesIn(kUnchangedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without shell\open\command the shell opens the document with its default verb; the module
// waits for the process that the shell started before it protects the document again.
TEST_F(DocumentUnlockTest, ShellOpensDocumentWithoutOpenCommand) {
  association_.Register();
  association_.SetDefaultVerb(L"edit");
  association_.SetCommand(L"edit", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("append")) << "the shell did not start the editor";
  EXPECT_TRUE(module.IsRunning());
  EXPECT_EQ(ReadFileBytes(container), before);
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
}

// An extension that nothing is associated with: the shell reports that it cannot open the
// document (Wine shows its own box, owned by the module's hidden dialog) and gives no process to
// wait for. The module then asks the user to say when the document is done with; the released
// document stays until then, and afterwards the module ends with the container as it was.
TEST_F(DocumentUnlockTest, UnassociatedDocumentStaysUntilTheUserIsDone) {
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);

  const auto box = WaitForMessageBox(module.Id());
  ASSERT_TRUE(box.has_value()) << "the shell reported nothing";
  EXPECT_NE(Utf8(box->caption), kMessageCaption) << "the module reported an error of its own";
  EXPECT_TRUE(FileExists(ReleasedDocument(module.Id())));
  ASSERT_TRUE(DismissMessageBox(box->window));

  const auto notice = DismissNextMessage(module.Id());
  ASSERT_TRUE(notice.has_value()) << "the module did not ask the user";
  EXPECT_EQ(notice->caption, kMessageCaption);
  EXPECT_EQ(notice->text, kShellOpenedNotice);

  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(container), before);
  ExpectNothingLeft(container);
}

// Two documents of one extension opened at the same time from one folder: the second start
// leaves the first run's document alone, and each comes back into its own container.
TEST_F(DocumentUnlockTest, TwoDocumentsOpenAtOnceEachGoBackIntoTheirOwnContainer) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring first = MakeContainer(L"First" + association_.Extension(), "first\r\n");
  const std::wstring second = MakeContainer(L"Second" + association_.Extension(), "second\r\n");

  Process firstModule = StartAndUnlock(first);
  ASSERT_TRUE(log_.WaitForRecords("append", 1)) << "the first editor did not run";
  Process secondModule = StartAndUnlock(second);
  ASSERT_TRUE(log_.WaitForRecords("append", 2)) << "the second editor did not run";
  EXPECT_TRUE(FileExists(ReleasedDocument(firstModule.Id())))
      << "the second start swept the first run's document away";

  log_.Release();
  EXPECT_EQ(firstModule.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(secondModule.WaitForExit(), std::optional<DWORD>(0));
  for (const auto& [container, content] :
       {std::pair{first, std::string("first\r\n")}, std::pair{second, std::string("second\r\n")}}) {
    SCOPED_TRACE(Utf8(container));
    const auto readBack = ReadContainerBack(container);
    ASSERT_TRUE(readBack.has_value());
    EXPECT_EQ(
        readBack->storedName,
        CodePage936(container.substr(0, container.size() - std::wstring_view(L".zuvec").size())));
    EXPECT_EQ(readBack->content, content + std::string(kAppendedLine));
    ExpectNothingLeft(container);
  }
}

// An application that hands the document to another process and ends at once: the module waits
// until no process holds the document any more, and then protects what that process wrote.
TEST_F(DocumentUnlockTest, WaitsWhileAnotherProcessHoldsDocument) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"handoff"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("parent-ended")) << "the document was not handed off";
  EXPECT_TRUE(module.IsRunning());
  EXPECT_TRUE(FileExists(ReleasedDocument(module.Id())));
  EXPECT_EQ(ReadFileBytes(container), before);

  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kHeldLine));
  ExpectNothingLeft(container);
}

// When the document cannot go back into its container, the edits are kept under a name that the
// next start leaves alone, and the user is told where.
enum class Obstacle { LockedContainer, NewContainerBlocked };

const char* NameOf(Obstacle obstacle) {
  return obstacle == Obstacle::LockedContainer ? "LockedContainer" : "NewContainerBlocked";
}

void PrintTo(Obstacle obstacle, std::ostream* out) {
  *out << NameOf(obstacle);
}

class KeptEditsTest : public DocumentUnlockTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(KeptEditsTest, EditsAreKeptAndNamed) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("append")) << "the editor did not run";

  const std::wstring released = ReleasedDocument(module.Id());
  std::wstring kept;
  ScopedKernelHandle lock;
  if (GetParam() == Obstacle::LockedContainer) {
    // Another process holds the container for good: the run waits a minute for it, then the copy
    // back cannot replace it, and the new container is kept.
    lock = ScopedKernelHandle(CreateFileW(container.c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock) << "cannot lock the container";
    kept = PerUser(L"SelkoRecovered1.zuvec");
  } else {
    // A folder in the place of the new container: the document cannot be protected again, and
    // the edited document itself is kept.
    MakeDirectory(released + L".zuvec");
    kept = PerUser(L"SelkoRecovered1" + association_.Extension());
  }
  log_.Release();

  const milliseconds heldFor{GetParam() == Obstacle::LockedContainer ? 60000 : 0};
  const auto shown = DismissNextMessage(module.Id(), heldFor + 2 * kDefaultTimeout);
  ASSERT_TRUE(shown.has_value()) << "no message box appeared";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, "错误！文档无法重新加密，您对“" + Utf8(container) + "”的修改已保存在“" +
                             Utf8(kept) + "”。");
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  lock = ScopedKernelHandle();
  EXPECT_EQ(ReadFileBytes(container), before);

  const std::string edited = std::string(kOriginal) + std::string(kAppendedLine);
  if (GetParam() == Obstacle::LockedContainer) {
    ExpectContainerHolds(kept, edited);
  } else {
    EXPECT_EQ(ReadFileBytes(kept), std::optional<std::string>(edited));
    RemoveDirectoryW((released + L".zuvec").c_str());
  }
  EXPECT_EQ(FilesMatching(PerUserFolder(), L"TmpZuvFile*"), std::vector<std::wstring>{});
  EXPECT_FALSE(FileExists(container + L"e"));
}

INSTANTIATE_TEST_SUITE_P(KeptEdits, KeptEditsTest,
                         ::testing::Values(Obstacle::LockedContainer,
                                           Obstacle::NewContainerBlocked),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// A fault once the dialog is hidden (here an extension whose class is no text) is shown in the
// application's standard error box, and the module ends without leaving the document behind.
TEST_F(DocumentUnlockTest, FaultAfterDialogIsHiddenIsShownAndEndsModule) {
  association_.SetExtensionDefaultToNumber();
  const auto shown = ShownByFailedRun(MakeContainer(DocumentName()));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->caption, kApplicationTitle);
  EXPECT_EQ(shown->text, "Invalid data type for '" + Utf8(association_.Extension()) + "'");
}

// The module ended during the edit (killed, as Windows does at log-off or the task manager): the
// next start puts the edits back into their container and says so, then goes on as usual.
TEST_F(DocumentUnlockTest, EditsOfAModuleEndedDuringTheEditGoBackAtTheNextStart) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appended")) << "the editor did not run";
  const std::wstring record =
      PerUser(L"TmpZuvFile." + std::to_wstring(module.Id()) + L".recovery.ini");
  EXPECT_TRUE(FileExists(record)) << "the run keeps no recovery record";
  module.Kill();
  ASSERT_TRUE(module.WaitForExit().has_value());
  EXPECT_TRUE(FileExists(ReleasedDocument(module.Id())));

  Process next = module_.Start({container});
  const auto notice = DismissNextMessage(next.Id());
  ASSERT_TRUE(notice.has_value()) << "the next start said nothing";
  EXPECT_EQ(notice->caption, kMessageCaption);
  EXPECT_EQ(notice->text, RecoveredNotice(container));
  EXPECT_NE(WaitForDialog(next), nullptr) << "the start did not go on";
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectPreviousVersionKept();
  ExpectNothingLeft(container);
  next.Kill();
  log_.Release();
}

// An editor saves the document under another name beside it, as a converting editor's "Save As"
// does, and leaves the document as it was: the saved file goes into a container of its own beside
// the container, named after it, and the user is told where, with the container named. When the
// module is ended during the edit, the next start does the same. The new container survives the
// next start, and nothing plain is left.
class SavedAsTest : public DocumentUnlockTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SavedAsTest, AFileSavedUnderAnotherNameEndsInAContainerAndSurvivesTheNextStart) {
  const bool moduleEnded = GetParam();
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"saveas"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("savedas")) << "the editor did not save under another name";
  // The editor is given the released path lower-cased, as the module gives the whole command.
  const std::wstring savedName = L"tmpzuvfile." + std::to_wstring(module.Id()) + L".odt";
  const std::wstring beside = module_.PathOf(L"Report.odt.zuvec");
  const std::string notice = "您编辑“" + Utf8(container) + "”时另存的文件“" + Utf8(savedName) +
                             "”已加密保存为“" + Utf8(beside) + "”。";

  std::optional<Process> next;
  if (moduleEnded) {
    module.Kill();
    ASSERT_TRUE(module.WaitForExit().has_value());
    EXPECT_TRUE(FileExists(PerUser(savedName)));
    next.emplace(module_.Start({container}));
  } else {
    log_.Release();
  }
  Process& told = next ? *next : module;
  const auto shown = DismissNextMessage(told.Id());
  ASSERT_TRUE(shown.has_value()) << "the user was not told";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, notice);
  if (next) {
    EXPECT_NE(WaitForDialog(*next), nullptr) << "the start did not go on";
    next->Kill();
    log_.Release();
  } else {
    EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  }
  EXPECT_EQ(ReadFileBytes(container), before);
  auto expectBeside = [&] {
    const auto readBack = ReadContainerBack(beside);
    ASSERT_TRUE(readBack.has_value()) << "the saved file is in no container";
    EXPECT_EQ(readBack->storedName, CodePage936(module_.PathOf(L"Report.odt")));
    EXPECT_EQ(readBack->password, CodePage936(kPassword));
    EXPECT_EQ(readBack->content, std::string(kOriginal) + std::string(kSavedAsLine));
  };
  expectBeside();
  ExpectNothingLeft(container);

  // The next start leaves the new container as it is.
  Process later = module_.Start({container});
  EXPECT_NE(WaitForDialog(later), nullptr) << "the start did not go on";
  later.Kill();
  expectBeside();
  ExpectNothingLeft(container);
}

INSTANTIATE_TEST_SUITE_P(SavedAs, SavedAsTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "ModuleEnded" : "RunEnds");
                         });

// The language under which `image` keeps `name` of `type`, the first it lists.
BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR taken) {
  *reinterpret_cast<WORD*>(taken) = language;
  return FALSE;
}

// Gives the module at `executable` the password key `digits` in place of its own, as a
// deployment's resource editor would: a module of another deployment.
bool SetPasswordKey(const std::wstring& executable, std::string_view digits) {
  WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  if (HMODULE image = LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    EnumResourceLanguagesW(image, RT_RCDATA, L"PASSWORDKEY", TakeLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
    FreeLibrary(image);
  }
  HANDLE update = BeginUpdateResourceW(executable.c_str(), FALSE);
  if (!update) return false;
  std::string bytes(digits);
  const bool set = UpdateResourceW(update, RT_RCDATA, L"PASSWORDKEY", language, bytes.data(),
                                   static_cast<DWORD>(bytes.size()));
  return EndUpdateResourceW(update, !set) && set;
}

// A module of another deployment, whose password key is not the one that the container's
// password was stored under, starts first after a run ended during the edit: it puts the edits
// into the container with the stored password as it was, so the password still opens it.
TEST_F(DocumentUnlockTest, EditsOfAModuleEndedDuringTheEditKeepTheirPasswordUnderAnotherKey) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  ModuleCopy other(L"another key");
  ASSERT_TRUE(SetPasswordKey(other.ExePath(), "F0E1D2C3B4A5968778695A4B3C2D1E0F"))
      << "the other module's key could not be set";
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appended")) << "the editor did not run";
  module.Kill();
  ASSERT_TRUE(module.WaitForExit().has_value());

  Process next = other.Start({container});
  const auto notice = DismissNextMessage(next.Id());
  ASSERT_TRUE(notice.has_value()) << "the other module said nothing";
  EXPECT_EQ(notice->text, RecoveredNotice(container));
  // The other module reads every stored password otherwise: the container's is no password of
  // its own.
  const HWND otherDialog = WaitForDialog(next);
  ASSERT_NE(otherDialog, nullptr) << "the start did not go on";
  EnterPassword(otherDialog, kPassword);
  const auto refusal = DismissNextMessage(next.Id());
  ASSERT_TRUE(refusal.has_value()) << "the other module took the password";
  EXPECT_EQ(refusal->text, kWrongPassword);
  next.Kill();
  ASSERT_TRUE(next.WaitForExit().has_value());
  // Read back under the key that the password was stored under.
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectPreviousVersionKept();
  log_.Release();

  // The module of the container's own deployment opens it with its password.
  Process again = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appended", 2)) << "the password no longer opens the container";
  EXPECT_EQ(again.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(
      container, std::string(kOriginal) + std::string(kAppendedLine) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
  log_.Release();
}

// A single-instance editor passes the document to its running instance and ends at once: the
// module asks the user to say when the document is done with, and protects what was saved by
// then.
TEST_F(DocumentUnlockTest, AnEditorThatEndsAtOnceAndSavesLaterKeepsItsEdits) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"detach"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("later")) << "the editor did not pass the document on";

  const auto box = WaitForMessageBox(module.Id());
  ASSERT_TRUE(box.has_value()) << "the module did not ask the user";
  EXPECT_EQ(Utf8(box->caption), kMessageCaption);
  EXPECT_EQ(Utf8(box->text), kShellOpenedNotice);
  EXPECT_EQ(ReadFileBytes(container), before);
  EXPECT_TRUE(FileExists(ReleasedDocument(module.Id())));

  log_.Release();
  ASSERT_TRUE(log_.WaitForRecords("saved")) << "the running instance did not save";
  ASSERT_TRUE(DismissMessageBox(box->window));
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kLaterLine));
  ExpectNothingLeft(container);
}

// One container opened twice at once, each run's editor making other edits: the run that
// writes back first puts its edits in the container; the other finds the container changed, does
// not overwrite it and keeps its edits.
TEST_F(DocumentUnlockTest, TwoRunsOfOneContainerDoNotOverwriteEachOther) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"appendown"));
  const std::wstring container = MakeContainer(DocumentName());
  Process first = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appendown", 1)) << "the first editor did not run";
  Process second = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appendown", 2)) << "the second editor did not run";
  log_.Release();

  // Whichever run comes second says where its edits are.
  std::optional<ShownMessage> shown;
  for (int round = 0; round < 100 && !shown; ++round) {
    for (const Process* run : {&first, &second}) {
      if (!shown) shown = DismissNextMessage(run->Id(), milliseconds(100));
    }
  }
  ASSERT_TRUE(shown.has_value()) << "neither run said where its edits are";
  const std::wstring kept = PerUser(L"SelkoRecovered1" + association_.Extension());
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, "错误！“" + Utf8(container) +
                             "”在编辑期间已被其他程序更改，您的修改没有写回，已保存在“" +
                             Utf8(kept) + "”。");
  EXPECT_EQ(first.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(0));
  // One editor's edits are in the container, the other's in the kept file.
  std::vector<std::string> edits;
  for (const auto& editor : log_.RecordsOf("appendown")) {
    const std::string line(kAppendedLine);
    edits.push_back(std::string(kOriginal) + line.substr(0, line.size() - 2) + " " +
                    editor[kEditorProcessId] + "\r\n");
  }
  ASSERT_EQ(edits.size(), 2u);
  const auto inContainer = ReadContainerBack(container);
  ASSERT_TRUE(inContainer.has_value());
  const auto inKept = ReadFileBytes(kept);
  ASSERT_TRUE(inKept.has_value()) << "nothing kept in " << Utf8(kept);
  EXPECT_TRUE((inContainer->content == edits[0] && *inKept == edits[1]) ||
              (inContainer->content == edits[1] && *inKept == edits[0]))
      << "in the container: " << inContainer->content << "kept: " << *inKept;
  EXPECT_EQ(FilesMatching(PerUserFolder(), L"TmpZuvFile*"), std::vector<std::wstring>{});
}

// While the editor has the document, the module's windows answer at once, and the hidden
// dialog takes no input: neither its OK button's command nor Enter in its password box starts a
// second unlock, and closing the taskbar button does not end the module under the editor.
TEST_F(DocumentUnlockTest, ModuleAnswersWhileTheEditorRuns) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("append")) << "the editor did not run";

  HWND application = GetWindow(dialog_, GW_OWNER);
  ASSERT_NE(application, nullptr);
  for (HWND window : {application, dialog_}) {
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0)
        << "no answer from " << Describe(window);
  }
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_FALSE(IsWindowEnabled(dialog_));
  HWND ok = Control(dialog_, kOKButtonId);
  PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(kOKButtonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(ok));
  HWND edit = Control(dialog_, kPasswordEditId);
  PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
  PostSystemCommand(application, SC_CLOSE);
  // Posted messages are handled in order: once a character posted after them is in the box,
  // both have been handled.
  PostMessageW(edit, WM_CHAR, L'z', 1);
  EXPECT_TRUE(WaitUntil([&] { return EditText(edit) == std::wstring(kPassword) + L"z"; }))
      << "the dialog stopped handling its messages";
  EXPECT_EQ(log_.RecordsOf("append").size(), 1u) << "the hidden dialog started a second unlock";
  EXPECT_TRUE(IsWindow(dialog_)) << "the close ended the dialog";
  EXPECT_TRUE(module.IsRunning());

  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(log_.RecordsOf("append").size(), 1u);
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
}

// The end of the session while the editor runs: the module lets the session end at once. A
// document that the editor has saved and let go goes back into its container before the module
// answers the end; one that another process still holds stays, with its edits, for the next
// start. Either way the module then ends.
struct SessionEndCase {
  const char* name;
  std::wstring_view editorMode;
  const char* editorEvent;  // the log's event once the document is where the case wants it
  bool held;
};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionEndTest : public DocumentUnlockTest,
                       public ::testing::WithParamInterface<SessionEndCase> {};

TEST_P(SessionEndTest, ProtectsAFreeDocumentAndLeavesAHeldOne) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(GetParam().editorMode));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords(GetParam().editorEvent)) << "the editor did not run";
  const std::wstring released = ReleasedDocument(module.Id());

  HWND application = GetWindow(dialog_, GW_OWNER);
  ASSERT_NE(application, nullptr);
  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutW(application, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                SMTO_ABORTIFHUNG, 5000, &answer),
            0)
      << "no answer to WM_QUERYENDSESSION";
  EXPECT_EQ(answer, TRUE) << "the module holds up the end of the session";
  ASSERT_NE(SendMessageTimeoutW(application, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                                SMTO_ABORTIFHUNG, 15000, &answer),
            0)
      << "no answer to WM_ENDSESSION";
  // The system may end the process as soon as the answer has come: the outcome is in place.
  if (GetParam().held) {
    EXPECT_EQ(ReadFileBytes(container), before);
    EXPECT_TRUE(FileExists(released));
  } else {
    ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
    EXPECT_FALSE(FileExists(released));
  }
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));

  log_.Release();
  if (GetParam().held) {
    // The editor keeps its document until it is told to end, and then saves into it.
    EXPECT_TRUE(WaitUntil([&] {
      return ReadFileBytes(released) ==
             std::optional<std::string>(std::string(kOriginal) + std::string(kHeldLine));
    })) << "the held document lost its edits";
    EXPECT_EQ(ReadFileBytes(container), before);
  } else {
    ExpectNothingLeft(container);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SessionEnd, SessionEndTest,
    ::testing::Values(SessionEndCase{"EditorLetGo", L"append", "appended", false},
                      SessionEndCase{"DocumentHeldElsewhere", L"handoff", "parent-ended", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A document whose stored name is of a type that runs code (here a JScript file, associated
// with the editor) is opened only when the user answers Yes to the module's warning; No ends
// the module and leaves the container as it was.
class RunsCodeTest : public DocumentUnlockTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunsCodeTest, TheUserIsAskedFirst) {
  const bool yes = GetParam();
  const Association script(L".jse");
  script.Register();
  script.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(L"invoice.pdf", kOriginal, L"invoice.jse");
  const auto before = ReadFileBytes(container);
  log_.Release();
  Process module = StartAndUnlock(container);

  const auto box = WaitForMessageBox(module.Id());
  ASSERT_TRUE(box.has_value()) << "no question was asked";
  EXPECT_EQ(Utf8(box->caption), kMessageCaption);
  EXPECT_EQ(Utf8(box->text),
            "警告！文件“invoice.jse”的类型是“.jse”，这种文件可以运行程序，打开它可能会危害您的"
            "计算机。只有在信任它的来源时才应打开。要打开这个文件吗？");
  HWND yesButton = Control(box->window, IDYES);
  HWND noButton = Control(box->window, IDNO);
  ASSERT_NE(yesButton, nullptr);
  ASSERT_NE(noButton, nullptr);
  EXPECT_EQ(Control(box->window, IDOK), nullptr);
  EXPECT_TRUE(Style(noButton) & BS_DEFPUSHBUTTON) << "No is not the default button";
  EXPECT_FALSE(Style(yesButton) & BS_DEFPUSHBUTTON);
  // The editor has not run yet.
  EXPECT_TRUE(log_.Records().empty());

  Click(yes ? yesButton : noButton);
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  if (yes) {
    ASSERT_EQ(log_.RecordsOf("append").size(), 1u) << "the editor did not run";
    const auto readBack = ReadContainerBack(container);
    ASSERT_TRUE(readBack.has_value());
    EXPECT_EQ(readBack->storedName, "invoice.jse");
    EXPECT_EQ(readBack->content, std::string(kOriginal) + std::string(kAppendedLine));
  } else {
    EXPECT_TRUE(log_.Records().empty()) << "the editor ran";
    EXPECT_EQ(ReadFileBytes(container), before);
  }
  ExpectNothingLeft(container);
}

INSTANTIATE_TEST_SUITE_P(RunsCode, RunsCodeTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

TEST_F(DocumentUnlockTest, OrdinaryDocumentOpensWithoutAQuestion) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("append")) << "the editor did not run";
  EXPECT_FALSE(FindMessageBox(module.Id()).has_value());
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
}

// An association whose program is gone: the module says so, with the system's reason, and the
// container stays as it was.
TEST_F(DocumentUnlockTest, ApplicationThatDoesNotStartIsReported) {
  association_.Register();
  const std::wstring missing = module_.PathOf(L"Gone\\Viewer.exe");
  association_.SetCommand(L"open", L"\"" + missing + L"\" \"%1\"");
  const auto shown = ShownByFailedRun(MakeContainer(DocumentName()));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->caption, kMessageCaption);
  const std::string expectedStart =
      "错误！Selko无法启动程序“" + Utf8(AsciiLowerCased(missing)) + "”：";
  EXPECT_EQ(shown->text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_GT(shown->text.size(), expectedStart.size()) << "the system's reason is missing";
}

// Windows' own associations name their program through environment variables. A folder beside
// the container that is literally named like the variable holds a look-alike (sample_program.exe,
// which logs "ran"); the system would find it there, from the current folder, if the variable
// stayed in the command.
class LookAlikeTest : public DocumentUnlockTest {
 protected:
  // The look-alike under "<container's folder>\<variable>\<folder>\viewer.exe".
  void PlantLookAlike(std::wstring_view variable, const std::wstring& folderName) const {
    std::wstring folder = module_.PathOf(variable);
    MakeDirectory(folder);
    folder += L"\\" + folderName;
    MakeDirectory(folder);
    CopyFileTo(TestProgramPath(kSampleProgram), folder + L"\\viewer.exe");
  }
};

TEST_F(LookAlikeTest, ExpandedProgramFilesRunsTheProgramThere) {
  wchar_t programFiles[MAX_PATH] = {};
  const DWORD length = ExpandEnvironmentStringsW(L"%ProgramFiles%", programFiles, MAX_PATH);
  ASSERT_TRUE(length > 1 && length <= MAX_PATH && programFiles[0] != L'%');
  const TestFolder installed(L"viewer", std::wstring(programFiles) + L"\\");
  CopyFileTo(TestProgramPath(kEditor), installed.PathOf(L"viewer.exe"));
  std::wstring folderName = installed.Path().substr(wcslen(programFiles) + 1);
  folderName.pop_back();
  PlantLookAlike(L"%ProgramFiles%", folderName);
  association_.Register();
  association_.SetCommand(
      L"open", L"\"%ProgramFiles%\\" + folderName + L"\\viewer.exe\" append \"%1\"", REG_EXPAND_SZ);
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("appended")) << "the installed program did not run";
  const auto ran = log_.RecordsOf("append").front();
  EXPECT_EQ(ran[kEditorCommandLine],
            Utf8(AsciiLowerCased(L"\"" + installed.PathOf(L"viewer.exe") + L"\" append \"" +
                                 ReleasedDocument(module.Id()) + L"\"")));
  // It starts in the released document's folder, not in the container's.
  std::wstring releaseFolder = PerUserFolder();
  releaseFolder.pop_back();
  EXPECT_EQ(Utf8(AsciiLowerCased(Wide(ran[kEditorCurrentFolder]))),
            Utf8(AsciiLowerCased(releaseFolder)));
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_TRUE(log_.RecordsOf("ran").empty()) << "the look-alike ran";
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
}

// A variable that the system does not know stays in the command: the program is refused with a
// message that names it, and nothing runs.
TEST_F(LookAlikeTest, UnknownVariableIsRefused) {
  PlantLookAlike(L"%SelkoE2ENoSuchFolder%", L"Viewer");
  association_.Register();
  association_.SetCommand(L"open", L"\"%SelkoE2ENoSuchFolder%\\Viewer\\viewer.exe\" append \"%1\"");
  const auto shown = ShownByFailedRun(MakeContainer(DocumentName()));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text,
            "错误！Selko无法启动程序“%selkoe2enosuchfolder%\\viewer\\viewer.exe”："
            "它的路径不完整，可能指向当前文件夹中的其他程序。");
}

// An association whose program lies in a folder with a blank in its name and is not quoted. The
// system reads such a program up to the first blank, and would try "<folder>\My.exe" before
// "<folder>\My App\app.exe": whoever may write into the folder could plant a program there
// (sample_program.exe, which logs "ran"). The planted program never runs.
class PlantedBeforeBlankTest : public DocumentUnlockTest {
 protected:
  PlantedBeforeBlankTest() {
    MakeDirectory(tools_.PathOf(L"My App"));
    CopyFileTo(TestProgramPath(kSampleProgram), tools_.PathOf(L"My.exe"));
    association_.Register();
    association_.SetCommand(L"open", Program() + L" append \"%1\"");
  }
  std::wstring Program() const { return tools_.PathOf(L"My App\\app.exe"); }

  TestFolder tools_{L"Tools"};
};

// The program that the command names runs, quoted on its command line.
TEST_F(PlantedBeforeBlankTest, TheProgramNamedRuns) {
  CopyFileTo(TestProgramPath(kEditor), Program());
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);

  ASSERT_TRUE(log_.WaitForRecords("appended")) << "the program named did not run";
  EXPECT_EQ(log_.RecordsOf("append").front()[kEditorCommandLine],
            Utf8(AsciiLowerCased(L"\"" + Program() + L"\" append \"" +
                                 ReleasedDocument(module.Id()) + L"\"")));
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_TRUE(log_.RecordsOf("ran").empty()) << "the planted program ran";
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectNothingLeft(container);
}

// Without the program named, nothing runs in its place: the module says that it is not there.
TEST_F(PlantedBeforeBlankTest, WithoutTheProgramNamedNothingRuns) {
  const auto shown = ShownByFailedRun(MakeContainer(DocumentName()));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, "错误！Selko无法启动程序“" + Utf8(AsciiLowerCased(Program())) +
                             "”：没有找到这个程序。");
}

// Gives the folder a DACL that lets everyone only read and list it, or, when `writable`, do
// everything.
bool SetFolderAccess(const std::wstring& folder, bool writable) {
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof everyone;
  if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize)) return false;
  alignas(DWORD) BYTE aclBytes[256];
  auto* acl = reinterpret_cast<ACL*>(aclBytes);
  const DWORD rights = writable ? GENERIC_ALL : GENERIC_READ | GENERIC_EXECUTE;
  SECURITY_DESCRIPTOR descriptor;
  return InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) &&
         AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               rights, everyone) &&
         InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
         SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
}

// Where the module cannot create files by the folder's access rights (a standard user under
// Program Files), the document is released into the user's own folder, and protected back into
// its container as usual.
TEST_F(DocumentUnlockTest, ReadOnlyModuleFolderReleasesIntoThePerUserFolder) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  wchar_t localAppData[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(
      SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData)));
  const std::wstring& folder = module_.Folder().Path();
  ASSERT_TRUE(SetFolderAccess(folder, false));
  Process module = StartAndUnlock(container);

  const bool editorRan = log_.WaitForRecords("append");
  const std::wstring perUser = std::wstring(localAppData) + L"\\Selko\\TmpZuvFile." +
                               std::to_wstring(module.Id()) + association_.Extension();
  EXPECT_TRUE(editorRan) << "the editor did not run";
  EXPECT_TRUE(FileExists(perUser)) << "not released into " << Utf8(perUser);
  EXPECT_FALSE(FileExists(
      module_.PathOf(L"TmpZuvFile." + std::to_wstring(module.Id()) + association_.Extension())));
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_TRUE(SetFolderAccess(folder, true));
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  EXPECT_FALSE(FileExists(perUser));
  ExpectNothingLeft(container);
}

// The module waits longer than the usual time-out when an editor other than the application
// it started has the document: the editor is done only after some quiet seconds, and a late
// save is looked for a few seconds after the write-back.
constexpr milliseconds kEditorDoneTimeout{60000};

std::optional<FILETIME> LastWriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data.ftLastWriteTime;
}

bool SameTime(const std::optional<FILETIME>& a, const std::optional<FILETIME>& b) {
  return a && b && a->dwLowDateTime == b->dwLowDateTime && a->dwHighDateTime == b->dwHighDateTime;
}

// A word processor that was already running takes the document over from the application
// started for it, holds it, and saves it three times by writing a new file and moving it over
// the document, the name free for more than a second each time: each save reaches the container
// while the editor still has the document, and the module ends only after the editor let go.
TEST_F(DocumentUnlockTest, AnEditorThatSavesByRenameGetsEverySaveIntoTheContainer) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"handrename"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("renamer")) << "the editor did not take the document over";

  std::string content(kOriginal);
  for (int save = 1; save <= 3; ++save) {
    log_.ReleaseStep(save);
    ASSERT_TRUE(log_.WaitForRecords("saved", static_cast<size_t>(save))) << "save " << save;
    content += "save " + std::to_string(save) + "\r\n";
    // The container may be in the middle of its replacement at any look.
    const bool inContainer = WaitUntil(
        [&] {
          try {
            const auto back = ReadContainerBack(container);
            return back && back->content == content;
          } catch (const std::exception&) {
            return false;
          }
        },
        kEditorDoneTimeout);
    EXPECT_TRUE(inContainer) << "save " << save << " is not in the container";
    EXPECT_TRUE(module.IsRunning()) << "the module ended while the editor had the document";
  }
  const auto asked = FindMessageBox(module.Id());
  EXPECT_FALSE(asked.has_value()) << "the module asked the user: " << Utf8(asked->text);

  log_.Release();
  EXPECT_EQ(module.WaitForExit(kEditorDoneTimeout), std::optional<DWORD>(0));
  ExpectContainerHolds(container, content);
  ExpectNothingLeft(container);
}

// Editors that go on running after a save, or that took the document over from the application
// started for it: the module watches them and puts each save into the container meanwhile.
class RunningEditorTest : public DocumentUnlockTest {
 protected:
  // True once the container holds exactly `content`; it may be in the middle of its replacement
  // at any look.
  static bool ContainerComesToHold(const std::wstring& container, const std::string& content) {
    return WaitUntil(
        [&] {
          try {
            const auto back = ReadContainerBack(container);
            return back && back->content == content;
          } catch (const std::exception&) {
            return false;
          }
        },
        kEditorDoneTimeout);
  }
  // Lets the editors end: the module ends by itself, its container holding `content`, and
  // leaves nothing behind.
  void ExpectEndOnRelease(Process& module, const std::wstring& container,
                          const std::string& content) {
    log_.Release();
    EXPECT_EQ(module.WaitForExit(kEditorDoneTimeout), std::optional<DWORD>(0));
    ExpectContainerHolds(container, content);
    ExpectNothingLeft(container);
  }
};

// An application kept open after its save (a word processor with other documents): the save is
// in the container while the application still runs, and the module ends after it.
TEST_F(RunningEditorTest, ASaveReachesTheContainerWhileTheApplicationRuns) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appended")) << "the editor did not save";
  const std::string saved = std::string(kOriginal) + std::string(kAppendedLine);
  EXPECT_TRUE(ContainerComesToHold(container, saved))
      << "the save is not in the container while the application runs";
  EXPECT_TRUE(module.IsRunning()) << "the module ended while the application ran";
  EXPECT_TRUE(FileExists(ReleasedDocument(module.Id())));

  ExpectEndOnRelease(module, container, saved);
}

// A browser with tabs that was already running takes the document over, and the application
// started for it ends at once. Its window shows the document's name, then another tab for longer
// than the module's quiet time, then the document again, which the user saves: that save reaches
// the container, the module asks nothing, and it ends once the window has closed.
TEST_F(RunningEditorTest, ASaveAfterAnotherTabWasShownReachesTheContainer) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"handtabs"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("shown")) << "the running instance showed no window";
  // Longer than the time in which an instance that runs already must show a sign.
  EXPECT_FALSE(
      WaitUntil([&] { return FindMessageBox(module.Id()).has_value(); }, milliseconds(7000)))
      << "the module asked the user while the window showed the document";

  log_.ReleaseStep(1);
  ASSERT_TRUE(log_.WaitForRecords("othertab"));
  EXPECT_FALSE(WaitUntil([&] { return !module.IsRunning(); }, milliseconds(8000)))
      << "the module ended while the window showed another tab";
  log_.ReleaseStep(2);
  ASSERT_TRUE(log_.WaitForRecords("named"));
  log_.ReleaseStep(3);
  ASSERT_TRUE(log_.WaitForRecords("saved")) << "the running instance could not save";
  const std::string saved = std::string(kOriginal) + std::string(kLaterLine);
  EXPECT_TRUE(ContainerComesToHold(container, saved)) << "the save is not in the container";
  const auto asked = FindMessageBox(module.Id());
  EXPECT_FALSE(asked.has_value()) << "the module asked the user: " << Utf8(asked->text);

  ExpectEndOnRelease(module, container, saved);
}

// A running instance shows no sign within the first seconds: the module asks the user to press
// OK. The watch goes on meanwhile: the instance's window shows the document, its save reaches
// the container while the notice is up, and once the window has closed the notice closes by
// itself and the module ends.
TEST_F(RunningEditorTest, TheNoticeClosesItselfOnceTheEditorIsDone) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"handlate"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);

  const auto box = WaitForMessageBox(module.Id(), kEditorDoneTimeout);
  ASSERT_TRUE(box.has_value()) << "the module did not ask the user";
  EXPECT_EQ(Utf8(box->caption), kMessageCaption);
  EXPECT_EQ(Utf8(box->text), kShellOpenedNotice);

  log_.ReleaseStep(1);
  ASSERT_TRUE(log_.WaitForRecords("shown")) << "the running instance showed no window";
  log_.ReleaseStep(2);
  ASSERT_TRUE(log_.WaitForRecords("saved")) << "the running instance could not save";
  const std::string saved = std::string(kOriginal) + std::string(kLaterLine);
  EXPECT_TRUE(ContainerComesToHold(container, saved))
      << "the save is not in the container while the notice is shown";
  EXPECT_TRUE(IsWindow(box->window)) << "the notice closed while the window showed the document";

  log_.Release();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box->window); }, kEditorDoneTimeout))
      << "the notice did not close by itself";
  EXPECT_EQ(module.WaitForExit(kEditorDoneTimeout), std::optional<DWORD>(0));
  ExpectContainerHolds(container, saved);
  ExpectNothingLeft(container);
}

// An editor that only reads the document, holding it open after the application that started
// it has ended: the container keeps its bytes and its last-write time, and no message comes.
TEST_F(DocumentUnlockTest, AnEditorThatOnlyReadsLeavesTheContainerUntouched) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"handpeek"));
  const std::wstring container = MakeContainer(DocumentName());
  const auto before = ReadFileBytes(container);
  const auto writtenAt = LastWriteTime(container);
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("parent-ended")) << "the document was not handed over";

  log_.Release();
  bool sawMessageBox = false;
  EXPECT_TRUE(WaitUntil(
      [&] {
        sawMessageBox = sawMessageBox || FindMessageBox(module.Id()).has_value();
        return !module.IsRunning();
      },
      kEditorDoneTimeout))
      << "the module is still running";
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_FALSE(sawMessageBox);
  EXPECT_EQ(ReadFileBytes(container), before);
  EXPECT_TRUE(SameTime(LastWriteTime(container), writtenAt)) << "the container was written";
  ExpectNothingLeft(container);
}

// The module ended during the edit, and at the next start another process holds the run's
// recovery record open, so that the start cannot judge the run: the edits stay, and a later
// start puts them back into their container.
TEST_F(DocumentUnlockTest, EditsWhoseRecordIsHeldAtTheNextStartSurviveToALaterStart) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  const std::wstring container = MakeContainer(DocumentName());
  Process module = StartAndUnlock(container);
  ASSERT_TRUE(log_.WaitForRecords("appended")) << "the editor did not run";
  const std::wstring record =
      PerUser(L"TmpZuvFile." + std::to_wstring(module.Id()) + L".recovery.ini");
  const std::wstring released = ReleasedDocument(module.Id());
  module.Kill();
  ASSERT_TRUE(module.WaitForExit().has_value());
  ASSERT_TRUE(FileExists(record));

  {
    const ScopedKernelHandle held(CreateFileW(record.c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held) << "the record cannot be held";
    Process next = module_.Start({container});
    EXPECT_NE(WaitForDialog(next), nullptr) << "the start did not go on";
    next.Kill();
    ASSERT_TRUE(next.WaitForExit().has_value());
  }
  EXPECT_TRUE(FileExists(released)) << "the edits did not stay for a later start";

  Process later = module_.Start({container});
  const auto notice = DismissNextMessage(later.Id());
  ASSERT_TRUE(notice.has_value()) << "the later start said nothing";
  EXPECT_EQ(notice->caption, kMessageCaption);
  EXPECT_EQ(notice->text, RecoveredNotice(container));
  EXPECT_NE(WaitForDialog(later), nullptr) << "the start did not go on";
  ExpectContainerHolds(container, std::string(kOriginal) + std::string(kAppendedLine));
  ExpectPreviousVersionKept();
  ExpectNothingLeft(container);
  later.Kill();
  log_.Release();
}

// A container whose content breaks off: the password is right, the release fails part-way, and
// after the message no plain part of the document is left.
TEST_F(DocumentUnlockTest, ADamagedContainerLeavesNoPlainFileAfterTheMessage) {
  association_.Register();
  association_.SetCommand(L"open", EditorCommand(L"append"));
  std::string content;
  for (int line = 0; line < 20000; ++line)
    content += "line " + std::to_string(line * 7919 % 100003) + " of the document\r\n";
  const std::wstring container = MakeContainer(DocumentName(), content);
  const auto whole = ReadFileBytes(container);
  ASSERT_TRUE(whole.has_value());
  WriteFile(container, whole->substr(0, whole->size() * 3 / 5));
  Process module = StartAndUnlock(container);

  // The reader raises the stream's error, which the application shows in its standard error box.
  const auto box = WaitForMessageBox(module.Id());
  ASSERT_TRUE(box.has_value()) << "the module said nothing";
  EXPECT_EQ(Utf8(box->caption), kApplicationTitle);
  EXPECT_EQ(Utf8(box->text), "Stream read error");
  ASSERT_TRUE(DismissMessageBox(box->window));
  EXPECT_TRUE(WaitUntil([&] { return FilesMatching(PerUserFolder(), L"TmpZuvFile*").empty(); }))
      << "a plain part of the document is left";
  EXPECT_TRUE(log_.Records().empty()) << "the editor ran";
  module.Kill();
}

}  // namespace
}  // namespace selko::e2e

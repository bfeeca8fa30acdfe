// The unlock of a protected program, driven through the module's windows: a copy of the module
// carrying the container of sample_program (made with protect_tool) releases the program beside
// itself, runs it with its quoted path as its whole command line, waits for it and cleans up.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "support/Expectations.h"
#include "support/ModuleCopy.h"
#include "support/TestPrograms.h"
#include "support/Unlocking.h"

namespace selko::e2e {
namespace {

constexpr std::string_view kWrongPassword = "错误：输入的运行口令不正确，请确定后重新输入。";
constexpr int kSampleProgramExitCode = 7;

// Events of the log (programs/ProgramLog.h).
constexpr std::string_view kRan = "ran";
enum RanField { kRanProcessId = 1, kRanCommandLine, kRanDirectory };

std::wstring WithoutTrailingBackslash(std::wstring path) {
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class ProgramUnlockTest : public ::testing::Test {
 protected:
  // Copies sample_program into the module's folder under `name` and protects it there; the
  // stored name is the program's full path unless `storedName` is given.
  std::wstring MakeProtectedProgram(const std::wstring& name, std::wstring_view password,
                                    std::optional<std::wstring> storedName = std::nullopt) {
    const std::wstring path = module_.PathOf(name);
    CopyFileTo(TestProgramPath(kSampleProgram), path);
    EXPECT_TRUE(Protect(module_, path, password, std::move(storedName)))
        << "protect_tool could not protect " << Utf8(path);
    return path;
  }

  // Starts a protected program as the shell does, in its own folder.
  Process StartProgram(const std::wstring& path) const {
    return Process::Start(QuoteArgument(path), module_.Folder().Path());
  }

  // Waits for the dialog of `module`, a protected program just started, and confirms `password`
  // there; true when the dialog appeared and the released program then ran.
  bool UnlockAndWaitForTheRun(const Process& module, std::wstring_view password) {
    HWND dialog = WaitForDialog(module);
    if (dialog == nullptr) return false;
    EnterPassword(dialog, password);
    return log_.WaitForRecords(kRan);
  }

  // The entries of the module's folder, sorted.
  std::vector<std::wstring> FolderEntries() const {
    return Sorted(FilesMatching(module_.Folder().Path(), L"*"));
  }

  ModuleCopy module_;
  ProgramLog log_;
};

// A right password releases the program, runs it once and cleans up, whatever the password's
// bytes and the program's name.
struct RightPasswordCase {
  const char* name;
  std::wstring_view protectedName;  // the program's name when protected, in the module's folder
  std::wstring_view startedName;    // its name when started (renamed when it differs)
  std::wstring_view releasedName;   // the program target that the module must run
  std::wstring_view password;
  Confirmation confirmation;
};

void PrintTo(const RightPasswordCase& rightCase, std::ostream* out) {
  *out << rightCase.name;
}

const RightPasswordCase kRightPasswordCases[] = {
    {"Enter", L"Run.exe", L"Run.exe", L"Runzuve", L"secret", Confirmation::Enter},
    {"OKButton", L"Run.exe", L"Run.exe", L"Runzuve", L"secret", Confirmation::OKButton},
    {"EmptyPassword", L"Run.exe", L"Run.exe", L"Runzuve", L"", Confirmation::Enter},
    {"ChinesePassword", L"Run.exe", L"Run.exe", L"Runzuve", L"运行口令", Confirmation::Enter},
    {"PasswordLongerThanOneBlock", L"Run.exe", L"Run.exe", L"Runzuve",
     L"a password of more than sixteen bytes", Confirmation::Enter},
    // 17 bytes in code page 936: the block boundary falls inside the eighth Chinese character.
    {"ChinesePasswordSplitByBlocks", L"Run.exe", L"Run.exe", L"Runzuve", L"a这是很长的中文密码",
     Confirmation::OKButton},
    {"StoredNameInCapitals", L"SETUP.EXE", L"SETUP.EXE", L"SETUPzuve", L"secret",
     Confirmation::Enter},
    // A dot in a folder's name is no extension: the temporary names follow the file's name.
    {"NoExtensionInDottedFolder", L"Tools.old\\Editor.exe", L"Tools.old\\Editor",
     L"Tools.old\\Editorzuve", L"secret", Confirmation::Enter},
};

class RightPasswordTest : public ProgramUnlockTest,
                          public ::testing::WithParamInterface<RightPasswordCase> {};

TEST_P(RightPasswordTest, RunsProgramOnceWaitsForItAndLeavesNoTemporaryFile) {
  const RightPasswordCase& rightCase = GetParam();
  if (rightCase.protectedName.find(L'\\') != std::wstring_view::npos) {
    MakeDirectory(module_.PathOf(L"Tools.old"));
  }
  const std::wstring protectedPath =
      MakeProtectedProgram(std::wstring(rightCase.protectedName), rightCase.password);
  const std::wstring startedPath = module_.PathOf(rightCase.startedName);
  if (startedPath != protectedPath) {
    ASSERT_TRUE(MoveFileW(protectedPath.c_str(), startedPath.c_str()));
  }
  const std::wstring released = module_.PathOf(rightCase.releasedName);
  const std::wstring payload = released.substr(0, released.size() - 1);
  const std::vector<std::wstring> entriesBefore = FolderEntries();

  Process module = StartProgram(startedPath);
  HWND dialog = WaitForDialog(module);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";
  EnterPassword(dialog, rightCase.password, rightCase.confirmation);

  ASSERT_TRUE(log_.WaitForRecords(kRan)) << "the released program did not run";
  const auto ran = log_.RecordsOf(kRan).front();
  ASSERT_GT(ran.size(), size_t{kRanDirectory});
  EXPECT_EQ(ran[kRanCommandLine], Utf8(L"\"" + released + L"\""));
  EXPECT_EQ(ran[kRanDirectory], Utf8(WithoutTrailingBackslash(module_.Folder().Path())));
  const ProcessHandle program(std::stoul(ran[kRanProcessId]));
  ASSERT_TRUE(program.Opened());

  // While the program runs, the module waits with its dialog hidden.
  EXPECT_TRUE(module.IsRunning());
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(FileExists(payload));
  EXPECT_TRUE(FileExists(released));

  log_.Release();
  EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(kSampleProgramExitCode));
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(log_.RecordsOf(kRan).size(), 1u);
  EXPECT_FALSE(FileExists(payload));
  EXPECT_FALSE(FileExists(released));
  EXPECT_EQ(FolderEntries(), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(RightPassword, RightPasswordTest, ::testing::ValuesIn(kRightPasswordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A password that is not the stored one is refused; the dialog stays for another attempt, which
// then succeeds with the right password.
struct WrongPasswordCase {
  const char* name;
  std::wstring_view typed;
};

void PrintTo(const WrongPasswordCase& wrongCase, std::ostream* out) {
  *out << wrongCase.name;
}

class WrongPasswordTest : public ProgramUnlockTest,
                          public ::testing::WithParamInterface<WrongPasswordCase> {};

TEST_P(WrongPasswordTest, ShowsWrongPasswordAndKeepsDialogForAnotherAttempt) {
  const std::wstring path = MakeProtectedProgram(L"Run.exe", L"secret");
  Process module = StartProgram(path);
  HWND dialog = WaitForDialog(module);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";
  HWND edit = Control(dialog, kPasswordEditId);
  EnterPassword(dialog, GetParam().typed);

  const auto shown = DismissNextMessage(module.Id());
  ASSERT_TRUE(shown.has_value()) << "no message box appeared";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, kWrongPassword);
  EXPECT_EQ(shown->owner, dialog) << "the box is not owned by the dialog";

  EXPECT_TRUE(GetsFocus(edit));
  EXPECT_EQ(EditText(edit), std::optional<std::wstring>(GetParam().typed));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(FileGoes(module_.PathOf(L"Runzuv")));
  EXPECT_TRUE(FileGoes(module_.PathOf(L"Runzuve")));
  EXPECT_TRUE(log_.RecordsOf(kRan).empty());

  log_.Release();
  EnterPassword(dialog, L"secret");
  EXPECT_TRUE(log_.WaitForRecords(kRan)) << "the right password did not release the program";
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(WrongPassword, WrongPasswordTest,
                         ::testing::Values(WrongPasswordCase{"Other", L"geheim"},
                                           WrongPasswordCase{"DiffersInCase", L"Secret"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An executable that carries no usable container reports that it cannot release one, naming
// itself, and creates nothing.
enum class Carrier { BareModule, DamagedTail };

void PrintTo(Carrier carrier, std::ostream* out) {
  *out << (carrier == Carrier::BareModule ? "BareModule" : "DamagedTail");
}

class ReleaseFailureTest : public ProgramUnlockTest,
                           public ::testing::WithParamInterface<Carrier> {};

TEST_P(ReleaseFailureTest, NamesExecutableAndLeavesDialog) {
  std::wstring path = module_.ExePath();
  if (GetParam() == Carrier::DamagedTail) {
    path = MakeProtectedProgram(L"Run.exe", L"secret");
    // A tail length that puts the container's start before the file's.
    const ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER tail{};
    tail.QuadPart = -14;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), tail, nullptr, FILE_END));
    const char huge[4] = {'\xF0', '\xFF', '\xFF', '\x7F'};
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), huge, 4, &written, nullptr));
  }
  const std::vector<std::wstring> entriesBefore = FolderEntries();
  Process module = StartProgram(path);
  HWND dialog = WaitForDialog(module);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";
  EnterPassword(dialog, L"secret");

  const auto shown = DismissNextMessage(module.Id());
  ASSERT_TRUE(shown.has_value()) << "no message box appeared";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, "错误！Selko释放加密文件失败，“" + Utf8(path) + "”可能已被损坏。");
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(module.IsRunning());
  EXPECT_EQ(FolderEntries(), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(ReleaseFailure, ReleaseFailureTest,
                         ::testing::Values(Carrier::BareModule, Carrier::DamagedTail),
                         [](const auto& info) {
                           return info.param == Carrier::BareModule ? "BareModule" : "DamagedTail";
                         });

// A damaged content is not released as a program: the reader's error reaches the application's
// standard error box, the dialog stays usable for another attempt, and the payload file stays.
TEST_F(ProgramUnlockTest, DamagedContentShowsStandardErrorBoxAndKeepsDialog) {
  const std::wstring path = MakeProtectedProgram(L"Run.exe", L"secret");
  {
    // A byte of the program's content, shortly before the container's check value.
    const ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER position{};
    position.QuadPart = -14 - 1000;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), position, nullptr, FILE_END));
    char byte = 0;
    DWORD done = 0;
    ASSERT_TRUE(::ReadFile(file.Get(), &byte, 1, &done, nullptr));
    byte = static_cast<char>(byte ^ 0x5A);
    ASSERT_TRUE(SetFilePointerEx(file.Get(), position, nullptr, FILE_END));
    ASSERT_TRUE(::WriteFile(file.Get(), &byte, 1, &done, nullptr));
  }
  Process module = StartProgram(path);
  HWND dialog = WaitForDialog(module);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";

  for (int attempt = 0; attempt < 2; ++attempt) {
    EnterPassword(dialog, L"secret");
    const auto shown = DismissNextMessage(module.Id());
    ASSERT_TRUE(shown.has_value()) << "no message box appeared";
    EXPECT_EQ(shown->caption, kApplicationTitle);
    EXPECT_FALSE(shown->text.empty());
    EXPECT_EQ(shown->text, "Compressed data error");
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(module.IsRunning());
    EXPECT_TRUE(FileExists(module_.PathOf(L"Runzuv")));
    EXPECT_TRUE(log_.RecordsOf(kRan).empty());
  }
  PostClose(dialog);
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
}

// A released batch program keeps its extension behind the program target, where the system
// runs it with the command interpreter.
TEST_F(ProgramUnlockTest, RunsReleasedBatchProgramUnderItsOwnExtension) {
  const std::wstring path = module_.PathOf(L"Script.exe");
  WriteFile(path, "@echo off\r\n>>\"%SELKO_E2E_LOG%\" echo batch\t%~f0\r\n");
  ASSERT_TRUE(Protect(module_, path, L"secret", module_.PathOf(L"Script.bat")));
  const std::vector<std::wstring> entriesBefore = FolderEntries();

  Process module = StartProgram(path);
  HWND dialog = WaitForDialog(module);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";
  EnterPassword(dialog, L"secret");

  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  const auto ran = log_.RecordsOf("batch");
  ASSERT_EQ(ran.size(), 1u) << "the batch program did not run once";
  ASSERT_EQ(ran.front().size(), 2u);
  EXPECT_EQ(AsciiLowerCased(Wide(ran.front()[1])),
            AsciiLowerCased(module_.PathOf(L"Scriptzuve.bat")));
  EXPECT_EQ(FolderEntries(), entriesBefore);
}

// While the released program runs, the module holds its file: another process may read it, but
// not write, delete or rename it, so what runs is what the module checked and released.
TEST_F(ProgramUnlockTest, ReleasedProgramIsHeldAgainstOtherWritersWhileItRuns) {
  const std::wstring path = MakeProtectedProgram(L"Run.exe", L"secret");
  const std::wstring released = module_.PathOf(L"Runzuve");
  const std::vector<std::wstring> entriesBefore = FolderEntries();
  Process module = StartProgram(path);
  ASSERT_TRUE(UnlockAndWaitForTheRun(module, L"secret")) << "the released program did not run";
  const std::optional<std::string> releasedBytes = ReadFileBytes(released);
  ASSERT_TRUE(releasedBytes.has_value());

  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  {
    const ScopedKernelHandle writer(CreateFileW(released.c_str(), GENERIC_WRITE, shareAll, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(writer) << "another process could open the running program for writing";
    EXPECT_FALSE(DeleteFileW(released.c_str()));
    EXPECT_FALSE(MoveFileW(released.c_str(), module_.PathOf(L"moved").c_str()));
    const ScopedKernelHandle reader(CreateFileW(released.c_str(), GENERIC_READ, shareAll, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(reader) << "the running program cannot be read";
  }
  EXPECT_EQ(ReadFileBytes(released), releasedBytes);

  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_FALSE(FileExists(released));
  EXPECT_EQ(FolderEntries(), entriesBefore);
}

// From the dialog's showing, the module holds the protected program that was started: another
// process may read it, but cannot write it, or rename it and put another program under its name,
// while the user types the password. The release then runs what was started.
TEST_F(ProgramUnlockTest, ProtectedProgramIsHeldWhileTheDialogWaits) {
  const std::wstring path = MakeProtectedProgram(L"Setup.exe", L"secret");
  const std::optional<std::string> startedBytes = ReadFileBytes(path);
  Process module = StartProgram(path);
  HWND dialog = WaitForDialog(module);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";

  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const ScopedKernelHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, shareAll, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(writer) << "another process could open the protected program for writing";
  EXPECT_FALSE(MoveFileW(path.c_str(), module_.PathOf(L"moved.exe").c_str()))
      << "another process could rename the protected program";
  EXPECT_TRUE(ReadFileBytes(path) == startedBytes) << "the protected program cannot be read";

  EnterPassword(dialog, L"secret");
  ASSERT_TRUE(log_.WaitForRecords(kRan)) << "the released program did not run";
  log_.Release();
  EXPECT_EQ(module.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_FALSE(FileExists(module_.PathOf(L"Setupzuve")));
}

// Two starts of one protected program share its temporary names. While the first one's program
// runs, the second cannot replace the program in use: it reports the extraction failure,
// naming itself, and leaves the running program's file alone; the first start still cleans up.
TEST_F(ProgramUnlockTest, SecondStartWhileProgramRunsReportsExtractionFailure) {
  const std::wstring path = MakeProtectedProgram(L"Run.exe", L"secret");
  const std::vector<std::wstring> entriesBefore = FolderEntries();
  Process first = StartProgram(path);
  ASSERT_TRUE(UnlockAndWaitForTheRun(first, L"secret")) << "the first start's program did not run";

  Process second = StartProgram(path);
  HWND secondDialog = WaitForDialog(second);
  ASSERT_NE(secondDialog, nullptr) << "the second password dialog did not appear";
  EnterPassword(secondDialog, L"secret");
  const auto shown = DismissNextMessage(second.Id());
  ASSERT_TRUE(shown.has_value()) << "no message box appeared";
  EXPECT_EQ(shown->caption, kMessageCaption);
  EXPECT_EQ(shown->text, "错误：Selko解压缩加密文件失败，“" + Utf8(path) + "”可能已被损坏。");
  EXPECT_TRUE(GetsFocus(Control(secondDialog, kPasswordEditId)));
  EXPECT_TRUE(IsWindowVisible(secondDialog));
  EXPECT_TRUE(FileGoes(module_.PathOf(L"Runzuv")));
  EXPECT_TRUE(FileExists(module_.PathOf(L"Runzuve")));
  PostClose(secondDialog);
  EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(0));

  log_.Release();
  EXPECT_EQ(first.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(log_.RecordsOf(kRan).size(), 1u);
  EXPECT_EQ(FolderEntries(), entriesBefore);
}

// A recovery record beside a protected program may have come with it from anywhere (a download,
// an archive): the start acts on none of it. Here it names a container of the user's beside it
// and "edits" that an earlier version's start would have kept under a name of its own, with a
// notice.
TEST_F(ProgramUnlockTest, AForgedRecordBesideTheProgramChangesNothing) {
  const std::wstring program = MakeProtectedProgram(L"Tool.exe", L"secret");
  const std::wstring document = module_.PathOf(L"Report.txt");
  WriteFile(document, "the user's report\r\n");
  ASSERT_TRUE(Protect(module_, document, L"secret"));
  const std::wstring container = document + L".zuvec";
  const std::optional<std::string> containerBefore = ReadFileBytes(container);
  const std::wstring record = module_.PathOf(L"TmpZuvFile.1111.recovery.ini");
  const std::string recordText =
      "SelkoDecryption recovery record 3\r\ncontainer=" + Utf8(container) +
      "\r\nsize=1\r\ncheck=1\r\ndocument=TmpZuvFile.1111.txt\r\n"
      "written=\r\nkept=0\r\nnotice=\r\n";
  WriteFile(record, recordText);
  WriteFile(module_.PathOf(L"TmpZuvFile.1111.txt"), "forged edits\r\n");
  const std::vector<std::wstring> before = FolderEntries();

  Process process = StartProgram(program);
  ASSERT_NE(WaitForDialog(process), nullptr) << "the password dialog did not appear";
  EXPECT_FALSE(FindMessageBox(process.Id()).has_value()) << "the start told of a recovery";
  EXPECT_EQ(FolderEntries(), before);
  EXPECT_EQ(ReadFileBytes(record), std::optional<std::string>(recordText));
  EXPECT_EQ(ReadFileBytes(module_.PathOf(L"TmpZuvFile.1111.txt")),
            std::optional<std::string>("forged edits\r\n"));
  EXPECT_EQ(ReadFileBytes(container), containerBefore);
  process.Kill();
}

}  // namespace
}  // namespace selko::e2e

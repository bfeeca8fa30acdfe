// What a start of the module does before the first input: the first command-line argument
// chooses between program mode, document mode and ending at once, and leftover temporary files
// beside the executable are swept away.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "support/Expectations.h"
#include "support/ModuleCopy.h"
#include "support/RegistryKey.h"

namespace selko::e2e {
namespace {

// A first argument that names no file: the module ends without a message.
struct NoFileCase {
  const char* name;
  bool absolute;     // the argument is the full path, else relative to the working directory
  bool isDirectory;  // the name is that of an existing directory
};

void PrintTo(const NoFileCase& noFileCase, std::ostream* out) {
  *out << noFileCase.name;
}

class NoFileArgumentTest : public ::testing::TestWithParam<NoFileCase> {
 protected:
  ModuleCopy module_;
};

// It has recorded its path and swept the leftovers all the same: the start ran up to the
// argument.
TEST_P(NoFileArgumentTest, EndsWithoutDialogOrMessage) {
  const std::wstring name = L"Protected.doc";
  if (GetParam().isDirectory) MakeDirectory(module_.PathOf(name));
  WriteFile(module_.PathOf(L"TmpZuvFile.doc"), "left over");
  Process process = module_.Start({GetParam().absolute ? module_.PathOf(name) : name});

  bool sawMessageBox = false;
  const bool ended = WaitUntil([&] {
    sawMessageBox = sawMessageBox || FindMessageBox(process.Id()).has_value();
    return !process.IsRunning();
  });
  ASSERT_TRUE(ended) << "the module is still running";
  EXPECT_FALSE(sawMessageBox);
  EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_FALSE(FileExists(module_.PathOf(L"TmpZuvFile.doc"))) << "no sweep";
  const auto record = RecordedValue(Wide(kRecordValueName));
  ASSERT_TRUE(record.has_value()) << "no install-path record";
  EXPECT_EQ(Utf8(record->text), Utf8(module_.ExePath()));
}

INSTANTIATE_TEST_SUITE_P(NoFile, NoFileArgumentTest,
                         ::testing::Values(NoFileCase{"MissingRelative", false, false},
                                           NoFileCase{"MissingAbsolute", true, false},
                                           NoFileCase{"Directory", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A first argument that names an existing file selects document mode, as typed: relative to
// the working directory or in full. The file here is no container, so any password is wrong.
class DocumentArgumentTest : public ::testing::TestWithParam<bool> {
 protected:
  ModuleCopy module_;
};

TEST_P(DocumentArgumentTest, ShowsDialogWhoseConfirmationChecksTheDocument) {
  const std::wstring name = L"Report.txt";
  const std::string content = "plain text, not protected\r\n";
  WriteFile(module_.PathOf(name), content);
  const bool absolute = GetParam();
  Process process = module_.Start({absolute ? module_.PathOf(name) : name, L"ignored.txt"});
  HWND dialog = WaitForDialog(process);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";

  HWND edit = Control(dialog, kPasswordEditId);
  HWND ok = Control(dialog, kOKButtonId);
  ASSERT_TRUE(GetsFocus(edit));
  TypeText(edit, L"wrong");
  Click(ok);
  const auto box = WaitForMessageBox(process.Id());
  ASSERT_TRUE(box.has_value()) << "no message box appeared";
  EXPECT_EQ(Utf8(box->caption), kMessageCaption);
  EXPECT_EQ(Utf8(box->text), "错误！输入的运行口令不正确，请确定后重新输入。");
  ASSERT_TRUE(DismissMessageBox(box->window));

  // The dialog stays for another attempt, with the focus back in the password box.
  EXPECT_TRUE(GetsFocus(edit));
  EXPECT_TRUE(process.IsRunning());
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(FileExists(module_.PathOf(name)));
  EXPECT_FALSE(FileExists(module_.PathOf(name + L"e")));
}

INSTANTIATE_TEST_SUITE_P(Document, DocumentArgumentTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Absolute" : "Relative"; });

// Leftover released documents beside the executable are deleted when the dialog is shown, in
// either mode; what cannot be deleted as a file stays, and other names are not touched.
class SweepTest : public ::testing::TestWithParam<bool> {
 protected:
  ModuleCopy module_;
};

TEST_P(SweepTest, DeletesLeftoverTemporaryFilesOnly) {
  const std::vector<std::wstring> deleted = {L"TmpZuvFile.doc", L"TmpZuvFile.txt"};
  const std::vector<std::wstring> kept = {L"TmpZuvFile.pdf", L"TmpZuvFileX.doc", L"Other.txt",
                                          L"Document.doc"};
  for (const auto& name : deleted) WriteFile(module_.PathOf(name), "left over");
  for (const auto& name : kept) WriteFile(module_.PathOf(name), "keep");
  SetReadOnly(module_.PathOf(L"TmpZuvFile.pdf"));
  MakeDirectory(module_.PathOf(L"TmpZuvFile.dir"));

  const bool documentMode = GetParam();
  std::vector<std::wstring> arguments;
  if (documentMode) arguments.push_back(module_.PathOf(L"Document.doc"));
  Process process = module_.Start(arguments);
  ASSERT_NE(WaitForDialog(process), nullptr) << "the password dialog did not appear";

  for (const auto& name : deleted) {
    EXPECT_FALSE(FileExists(module_.PathOf(name))) << Utf8(name) << " was left";
  }
  for (const auto& name : kept) {
    EXPECT_TRUE(FileExists(module_.PathOf(name))) << Utf8(name) << " was deleted";
  }
  EXPECT_TRUE(DirectoryExists(module_.PathOf(L"TmpZuvFile.dir")));
  EXPECT_TRUE(FileExists(module_.ExePath()));
}

INSTANTIATE_TEST_SUITE_P(Sweep, SweepTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "DocumentMode" : "ProgramMode";
});

}  // namespace
}  // namespace selko::e2e

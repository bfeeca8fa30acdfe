#include "support/ModuleCopy.h"

#include <gtest/gtest.h>

namespace selko::e2e {

namespace {

// A folder name from the running test's name: parameterised tests carry slashes in theirs.
std::wstring CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                     : std::string("module");
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return Wide(name);
}

}  // namespace

std::wstring BuiltModulePath() {
  return WindowsPathOfUnixPath(SELKO_MODULE_UNIX_PATH);
}

ModuleCopy::ModuleCopy(std::wstring_view name, const std::wstring& parent)
    : folder_(name.empty() ? CurrentTestName() : std::wstring(name), parent),
      exePath_(folder_.PathOf(L"SelkoDecryption.exe")) {
  CopyFileTo(BuiltModulePath(), exePath_);
}

Process ModuleCopy::Start(const std::vector<std::wstring>& arguments) const {
  // The program's path is quoted, as the shell quotes it when a user opens the file.
  std::wstring commandLine = L"\"" + exePath_ + L"\"";
  for (const auto& argument : arguments) commandLine += L" " + QuoteArgument(argument);
  return Process::Start(commandLine, folder_.Path());
}

HWND WaitForDialog(const Process& process, milliseconds timeout) {
  HWND dialog = WaitForTopLevelWindow(process.Id(), Wide(kDialogCaption), {}, timeout);
  if (dialog != nullptr && !process.WaitForInputIdle(timeout)) return nullptr;
  return dialog;
}

}  // namespace selko::e2e

// The module under test: its built executable, copied into a folder of its own for each test so
// that tests do not see each other's files, and what the tests know of its windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/UiDriver.h"
#include "platform/win32/WindowsSupport.h"
#include "support/TestFolder.h"

namespace selko::e2e {

// Identifiers of the password dialog's controls.
inline constexpr int kPasswordEditId = 101;
inline constexpr int kOKButtonId = 102;
inline constexpr int kCancelButtonId = 103;
inline constexpr int kLabel1Id = 104;
inline constexpr int kPasswordLabelId = 105;
inline constexpr int kImage1Id = 106;

inline constexpr std::string_view kDialogCaption = "密码确认";
inline constexpr std::string_view kApplicationTitle = "Selko 密码确认";
// The caption of the unlock flows' message boxes.
inline constexpr std::string_view kMessageCaption = "Selko";

// The built module's path as Windows programs under Wine see it.
std::wstring BuiltModulePath();

class ModuleCopy {
 public:
  // Copies the built module into a new folder whose name contains `name` (the running test's
  // name when empty), in `parent` (with its trailing backslash) or, when that is empty, in the
  // system's temporary folder.
  explicit ModuleCopy(std::wstring_view name = {}, const std::wstring& parent = {});

  const TestFolder& Folder() const { return folder_; }
  std::wstring PathOf(std::wstring_view name) const { return folder_.PathOf(name); }
  // The copy's full path, as the module sees its own.
  const std::wstring& ExePath() const { return exePath_; }

  // Starts the copy with the given arguments, each quoted as needed, in the copy's folder.
  Process Start(const std::vector<std::wstring>& arguments = {}) const;

 private:
  TestFolder folder_;
  std::wstring exePath_;
};

// Waits for the password dialog of the process and then until the module waits for input, so
// that everything the module does before its first input (the registry record, the sweep of
// leftover files) has happened. nullptr when the dialog does not appear in time.
HWND WaitForDialog(const Process& process, milliseconds timeout = kDefaultTimeout);

}  // namespace selko::e2e

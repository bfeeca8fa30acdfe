// The UI driver as a command-line program, for scripts that drive a Windows program under Wine
// (scripts/demo). Windows are found by caption among the visible top-level windows of every
// process; controls by their identifier.
//
//   selko_ui wait-window CAPTION [TIMEOUT_MS]     waits until the window is shown and painted
//   selko_ui wait-gone CAPTION [TIMEOUT_MS]       waits until it is no longer shown
//   selko_ui wait-focus CAPTION ID [TIMEOUT_MS]   waits until the control has the focus
//   selko_ui type CAPTION ID TEXT                 types the text into the control
//   selko_ui key CAPTION ID return|tab|escape|space|back
//   selko_ui click CAPTION ID                     clicks the button
//   selko_ui close CAPTION                        clicks the window's close box
//   selko_ui message-box [TIMEOUT_MS]             waits for a message box to be shown and
//                                                 painted, prints its caption and its text as
//                                                 two lines of UTF-8
//   selko_ui dismiss-message-box [TIMEOUT_MS]     presses the message box's OK button
//
// Exit code 0 on success, 1 when the window or control is not found in time, 2 for a usage
// error.
#include <cwchar>
#include <map>
#include <string>
#include <string_view>

#include "driver/UiDriver.h"
#include "platform/win32/WindowsSupport.h"

namespace selko::e2e {
namespace {

constexpr int kNotFound = 1;
constexpr int kUsage = 2;

void Print(std::string_view utf8) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written,
            nullptr);
}

void Complain(std::string_view utf8) {
  DWORD written = 0;
  const std::string line = "selko_ui: " + std::string(utf8) + "\n";
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

milliseconds TimeoutArgument(int argc, wchar_t** argv, int index) {
  return index < argc ? milliseconds(std::wcstol(argv[index], nullptr, 10)) : kDefaultTimeout;
}

HWND FindWindowOrComplain(std::wstring_view caption, milliseconds timeout = kDefaultTimeout) {
  HWND window = WaitForTopLevelWindow(0, caption, {}, timeout);
  if (window == nullptr) Complain("no window \"" + Utf8(caption) + "\"");
  return window;
}

HWND FindControlOrComplain(std::wstring_view caption, const wchar_t* id) {
  HWND window = FindWindowOrComplain(caption);
  if (window == nullptr) return nullptr;
  HWND control = Control(window, static_cast<int>(std::wcstol(id, nullptr, 10)));
  if (control == nullptr) Complain("no control " + Utf8(id) + " in \"" + Utf8(caption) + "\"");
  return control;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2) return kUsage;
  const std::wstring_view command = argv[1];
  if (command == L"wait-window" && argc >= 3) {
    const milliseconds timeout = TimeoutArgument(argc, argv, 3);
    HWND window = FindWindowOrComplain(argv[2], timeout);
    return window && WaitUntilPainted(window, timeout) ? 0 : kNotFound;
  }
  if (command == L"wait-gone" && argc >= 3) {
    const std::wstring_view caption = argv[2];
    return WaitUntil([&] { return FindTopLevelWindow(0, caption) == nullptr; },
                     TimeoutArgument(argc, argv, 3))
               ? 0
               : kNotFound;
  }
  if (command == L"wait-focus" && argc >= 4) {
    HWND control = FindControlOrComplain(argv[2], argv[3]);
    return control && WaitForFocus(control, TimeoutArgument(argc, argv, 4)) ? 0 : kNotFound;
  }
  if (command == L"type" && argc == 5) {
    HWND control = FindControlOrComplain(argv[2], argv[3]);
    if (!control) return kNotFound;
    TypeText(control, argv[4]);
    return 0;
  }
  if (command == L"key" && argc == 5) {
    static const std::map<std::wstring_view, UINT> keys = {{L"return", VK_RETURN},
                                                           {L"tab", VK_TAB},
                                                           {L"escape", VK_ESCAPE},
                                                           {L"space", VK_SPACE},
                                                           {L"back", VK_BACK}};
    const auto key = keys.find(argv[4]);
    if (key == keys.end()) return kUsage;
    HWND control = FindControlOrComplain(argv[2], argv[3]);
    if (!control) return kNotFound;
    PressKey(control, key->second);
    return 0;
  }
  if (command == L"click" && argc == 4) {
    HWND control = FindControlOrComplain(argv[2], argv[3]);
    if (!control) return kNotFound;
    Click(control);
    return 0;
  }
  if (command == L"close" && argc == 3) {
    HWND window = FindWindowOrComplain(argv[2]);
    if (!window) return kNotFound;
    PostSystemCommand(window, SC_CLOSE);
    return 0;
  }
  if (command == L"message-box" || command == L"dismiss-message-box") {
    const milliseconds timeout = TimeoutArgument(argc, argv, 2);
    const auto box = WaitForMessageBox(0, timeout);
    if (!box || !WaitUntilPainted(box->window, timeout)) {
      Complain("no message box");
      return kNotFound;
    }
    if (command == L"message-box") {
      Print(Utf8(box->caption) + "\n" + Utf8(box->text) + "\n");
      return 0;
    }
    return DismissMessageBox(box->window) ? 0 : kNotFound;
  }
  return kUsage;
}

}  // namespace
}  // namespace selko::e2e

int wmain(int argc, wchar_t** argv) {
  const int status = selko::e2e::Run(argc, argv);
  if (status == 2) selko::e2e::Complain("usage: see the head of tests/e2e/driver/UiTool.cpp");
  return status;
}

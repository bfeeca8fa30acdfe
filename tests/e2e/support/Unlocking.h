// Steps of the unlock tests in the password dialog: typing a password and confirming it, and
// reading what the dialog and its message boxes show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/UiDriver.h"
#include "platform/win32/WindowsSupport.h"

namespace selko::e2e {

// The two ways of confirming: Enter in the password box, or the OK button.
enum class Confirmation { Enter, OKButton };

// Replaces the password box's text with `password` and confirms it.
void EnterPassword(HWND dialog, std::wstring_view password,
                   Confirmation confirmation = Confirmation::Enter);

// The password box's text, asked of its window; nullopt when the window does not answer. Never
// use it while the module may block its GUI thread.
std::optional<std::wstring> EditText(HWND edit);

// A message box of the module that the test has read and dismissed.
struct ShownMessage {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  HWND owner = nullptr;
};
// Waits for the module's next message box, reads it and presses its OK button. nullopt when no
// box appears in time.
std::optional<ShownMessage> DismissNextMessage(DWORD processId,
                                               milliseconds timeout = kDefaultTimeout);

}  // namespace selko::e2e

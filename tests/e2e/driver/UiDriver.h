// Drives the windows of another process the way a user does, for the end-to-end tests and the
// demo: starts a program, finds its windows, reads their texts and layout, types, presses keys
// and clicks.
//
// Input is posted, never sent: the program under test blocks its GUI thread while a program that
// it released runs, and a sent message would block the driver with it. Keys are posted as the
// keyboard posts them (key down, key up); the program's own message loop translates them into
// characters. Every wait polls in short steps and gives up after its time-out.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/ScopedHandle.h"

namespace selko::e2e {

using std::chrono::milliseconds;

// How long a wait for something that a working program does at once may take under Wine on a
// loaded machine before it counts as not happening.
inline constexpr milliseconds kDefaultTimeout{15000};

// UTF-8 (the tests' source encoding) to the system's wide text, and back.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Polls `condition` every 20 ms until it holds; false when the time-out passes first.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout = kDefaultTimeout);

// A started program. A process that is still running when its owner goes is killed, so a failed
// test leaves nothing behind.
class Process {
 public:
  // Starts `commandLine` (program path first, quoted as needed) in `workingDirectory`. Throws
  // std::runtime_error when the system refuses.
  static Process Start(const std::wstring& commandLine, const std::wstring& workingDirectory);

  Process(Process&&) noexcept = default;
  Process& operator=(Process&&) noexcept = default;
  ~Process();

  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_.Get(); }
  bool IsRunning() const;
  // Waits for the end of the process; its exit code, or nullopt when it still runs after the
  // time-out.
  std::optional<DWORD> WaitForExit(milliseconds timeout = kDefaultTimeout) const;
  // Waits until the process's GUI thread has processed its pending input and waits for more.
  bool WaitForInputIdle(milliseconds timeout = kDefaultTimeout) const;
  void Kill();

 private:
  Process(ScopedKernelHandle process, DWORD id) : process_(std::move(process)), id_(id) {}

  ScopedKernelHandle process_;
  DWORD id_ = 0;
};

// Quotes one command-line argument by the rules of CommandLineToArgvW.
std::wstring QuoteArgument(std::wstring_view argument);

// Visible top-level windows of process `processId` (any process when 0).
// With an empty `className` any class matches.
HWND FindTopLevelWindow(DWORD processId, std::wstring_view caption,
                        std::wstring_view className = {});
HWND WaitForTopLevelWindow(DWORD processId, std::wstring_view caption,
                           std::wstring_view className = {},
                           milliseconds timeout = kDefaultTimeout);

// The standard message box's class, and the identifier of its text.
inline constexpr std::wstring_view kMessageBoxClass = L"#32770";
inline constexpr int kMessageBoxTextId = 0xFFFF;

struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
};

// The first visible message box of the process (any process when 0), of any caption: a window of
// the message box's class with a text control of the message box's identifier.
std::optional<MessageBoxInfo> FindMessageBox(DWORD processId);
std::optional<MessageBoxInfo> WaitForMessageBox(DWORD processId,
                                                milliseconds timeout = kDefaultTimeout);
// Presses the box's OK button and waits until the box is gone.
bool DismissMessageBox(HWND box, milliseconds timeout = kDefaultTimeout);

// Waits until neither the window nor any of its children has a region left to paint.
bool WaitUntilPainted(HWND window, milliseconds timeout = kDefaultTimeout);

// The window's own text, read without a message to its thread.
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
LONG_PTR Style(HWND window);
LONG_PTR ExtendedStyle(HWND window);
RECT ClientRect(HWND window);
// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child);
// The child of `parent` with the control identifier `id` (compared in its low 16 bits, as a
// dialog template stores it); nullptr when there is none.
HWND Control(HWND parent, int id);
// A window for failure messages: its class, control identifier and text.
std::string Describe(HWND window);
// The window that has the keyboard focus in the thread that owns `window`.
HWND FocusedWindow(HWND window);
bool WaitForFocus(HWND expected, milliseconds timeout = kDefaultTimeout);
// Asks a window for a value with a message that the window answers at once, giving up after the
// time-out; for questions that only the window's thread can answer (an edit box's text length
// or password character). Never use it while the program may block its GUI thread.
std::optional<LRESULT> Query(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                             milliseconds timeout = std::chrono::seconds(5));

// Posts one WM_CHAR per character.
void TypeText(HWND window, std::wstring_view text);
// Posts a key press (key down, key up) of the virtual key to the window.
void PressKey(HWND window, UINT virtualKey);
// Posts a key press to whichever window of the thread that owns `window` has the focus.
void PressKeyInFocus(HWND window, UINT virtualKey);
// Posts BM_CLICK: the button acts as if clicked with the mouse.
void Click(HWND button);
// Posts a system command (SC_CLOSE for the close box) or a close request.
void PostSystemCommand(HWND window, WPARAM command);
void PostClose(HWND window);

}  // namespace selko::e2e

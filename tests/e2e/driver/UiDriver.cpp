/*
 * Finders pass a small search record through the LPARAM of an enumeration, and the callback stores
 * the first match there and ends the walk. Waits wrap such a finder or a state test in WaitUntil,
 * so they share one polling loop and one way to time out. Input functions only queue messages and
 * return before the target has handled them, so a caller must wait for the visible effect before
 * relying on it. Process owns the handle of a started program and ends that program on
 * destruction.
 */
#include "driver/UiDriver.h"

#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace selko::e2e {

namespace {

constexpr milliseconds kPollStep{20};

std::wstring SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system writes a pointer into the buffer argument, hence the cast of
  // its address. IGNORE_INSERTS is needed because no values are supplied for placeholders in the
  // message.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(error);
  // The text has been copied by now. After a failed call the pointer is still null, which
  // LocalFree accepts.
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return text;
}

struct WindowSearch {
  DWORD processId;
  std::wstring_view caption;
  std::wstring_view className;
  HWND found = nullptr;
};

// Returning TRUE continues the enumeration and FALSE ends it. The caption is compared exactly even
// when empty, so an empty caption matches only windows without text, unlike an empty class name.
BOOL CALLBACK MatchTopLevelWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if ((search.processId != 0 && owner != search.processId) || !IsWindowVisible(window)) {
    return TRUE;
  }
  if (!search.className.empty() && ClassName(window) != search.className) return TRUE;
  if (WindowText(window) != search.caption) return TRUE;
  search.found = window;
  return FALSE;
}

struct MessageBoxSearch {
  DWORD processId;
  HWND found = nullptr;
};

// The class alone is not enough, since ordinary dialogs share it; the text control's identifier
// tells a message box apart.
BOOL CALLBACK MatchMessageBox(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<MessageBoxSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if ((search.processId != 0 && owner != search.processId) || !IsWindowVisible(window) ||
      ClassName(window) != kMessageBoxClass || Control(window, kMessageBoxTextId) == nullptr) {
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

struct ChildSearch {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<ChildSearch*>(parameter);
  const auto id = static_cast<unsigned>(GetWindowLongPtrW(window, GWLP_ID));
  // An identifier of -1 may be held as 0xFFFFFFFF or 0xFFFF; masking makes both equal to
  // kMessageBoxTextId.
  if ((id & 0xFFFFu) != (static_cast<unsigned>(search.id) & 0xFFFFu)) return TRUE;
  search.found = window;
  return FALSE;
}

BOOL CALLBACK FindUnpainted(HWND window, LPARAM parameter) {
  // Hidden children are passed over, because an update region they keep would hold up the wait.
  // The null rectangle asks only whether a region exists, and FALSE leaves the background
  // unerased.
  if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(parameter) = true;
    return FALSE;
  }
  return TRUE;
}

bool IsPainted(HWND window) {
  bool unpainted = GetUpdateRect(window, nullptr, FALSE) != FALSE;
  if (!unpainted) EnumChildWindows(window, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

// Builds the lParam of a key message: repeat count 1 in the low word, scan code from bit 16, and
// for a release bits 30 (was down) and 31 (going up). With scan code 0x1C, Return gives 0x001C0001
// down and 0xC01C0001 up.
LPARAM KeyParameter(UINT virtualKey, bool release) {
  const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  LPARAM parameter = 1 | static_cast<LPARAM>(scanCode & 0xFF) << 16;
  if (release) parameter |= LPARAM{1} << 30 | LPARAM{1} << 31;
  return parameter;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  // The conversion call rejects a length of zero, so empty text must not reach it and be reported
  // as invalid.
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) throw std::runtime_error("invalid UTF-8 text");
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return wide;
}

// Unlike Wide, this does not reject malformed input: with flags 0 an unpaired surrogate becomes a
// replacement character.
std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

// The condition is tested before the clock, so it runs at least once even with a zero time-out,
// and once more after the last sleep. The time-out does not interrupt a condition that itself
// blocks.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

Process Process::Start(const std::wstring& commandLine, const std::wstring& workingDirectory) {
  // CreateProcessW may write into the command line, so it gets a writable, terminated copy.
  std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, mutableCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup,
                      &started)) {
    throw std::runtime_error("cannot start " + Utf8(commandLine) + ": " +
                             Utf8(SystemMessage(GetLastError())));
  }
  const ScopedKernelHandle thread(started.hThread);
  return Process(ScopedKernelHandle(started.hProcess), started.dwProcessId);
}

Process::~Process() {
  if (process_ && IsRunning()) Kill();
}

bool Process::IsRunning() const {
  // A wait of zero only polls the handle. Testing the exit code instead would mistake a program
  // that ended with 259 (STILL_ACTIVE) for a running one.
  return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::WaitForExit(milliseconds timeout) const {
  if (!WaitUntil([this] { return !IsRunning(); }, timeout)) return std::nullopt;
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process_.Get(), &exitCode)) return std::nullopt;
  return exitCode;
}

bool Process::WaitForInputIdle(milliseconds timeout) const {
  // A time-out and a failed wait, as for a process without a message queue, both give false.
  return ::WaitForInputIdle(process_.Get(), static_cast<DWORD>(timeout.count())) == 0;
}

void Process::Kill() {
  TerminateProcess(process_.Get(), 1);
  // TerminateProcess only begins the termination; this waits up to five seconds for it to finish.
  WaitForSingleObject(process_.Get(), 5000);
}

std::wstring QuoteArgument(std::wstring_view argument) {
  // An empty argument must still be quoted, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  // Backslashes are held back until the next character shows whether they need doubling. For a\"b
  // the count is 1, so 1 * 2 + 1 = 3 backslashes precede the quotation mark.
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quotation mark follows them.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

HWND FindTopLevelWindow(DWORD processId, std::wstring_view caption, std::wstring_view className) {
  WindowSearch search{processId, caption, className};
  EnumWindows(MatchTopLevelWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForTopLevelWindow(DWORD processId, std::wstring_view caption, std::wstring_view className,
                           milliseconds timeout) {
  HWND found = nullptr;
  // The condition keeps the handle it tested, so the window returned is the one that ended the
  // wait; after a time-out it is null.
  WaitUntil([&] { return (found = FindTopLevelWindow(processId, caption, className)) != nullptr; },
            timeout);
  return found;
}

std::optional<MessageBoxInfo> FindMessageBox(DWORD processId) {
  MessageBoxSearch search{processId};
  EnumWindows(MatchMessageBox, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return std::nullopt;
  // The texts are read after the search, so a box that closes in between yields empty strings.
  return MessageBoxInfo{search.found, WindowText(search.found),
                        WindowText(Control(search.found, kMessageBoxTextId))};
}

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD processId, milliseconds timeout) {
  std::optional<MessageBoxInfo> found;
  WaitUntil([&] { return (found = FindMessageBox(processId)).has_value(); }, timeout);
  return found;
}

bool DismissMessageBox(HWND box, milliseconds timeout) {
  if (HWND ok = Control(box, IDOK)) {
    Click(ok);
  } else {
    // Without a child that has the identifier IDOK, the box gets the command such a button would
    // send.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  return WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); }, timeout);
}

bool WaitUntilPainted(HWND window, milliseconds timeout) {
  // A destroyed window reports no update region and would pass for painted without the IsWindow
  // test.
  return WaitUntil([window] { return IsWindow(window) && IsPainted(window); }, timeout);
}

std::wstring WindowText(HWND window) {
  // InternalGetWindowText reads the text that the system keeps for the window and never sends
  // a message, so it cannot block on a busy thread.
  std::wstring text(512, L'\0');
  for (;;) {
    const int length = InternalGetWindowText(window, text.data(), static_cast<int>(text.size()));
    // A result that fills the buffer may be cut off: 511 characters in a buffer of 512 lead to
    // another try with 1024.
    if (length < static_cast<int>(text.size()) - 1) {
      text.resize(static_cast<size_t>(length > 0 ? length : 0));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

LONG_PTR Style(HWND window) {
  return GetWindowLongPtrW(window, GWL_STYLE);
}

LONG_PTR ExtendedStyle(HWND window) {
  return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

RECT ClientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

RECT ChildRect(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // The rectangle is converted as two points. A child at screen (110, 220) in a parent whose
  // client area starts at (100, 200) yields (10, 20).
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

HWND Control(HWND parent, int id) {
  // EnumChildWindows with a null parent would enumerate top-level windows and could return an
  // unrelated one.
  if (parent == nullptr) return nullptr;
  ChildSearch search{id};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Describe(HWND window) {
  if (window == nullptr) return "no window";
  if (!IsWindow(window)) return "a window that no longer exists";
  std::string description = Utf8(ClassName(window));
  if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) {
    description += " #" + std::to_string(GetWindowLongPtrW(window, GWLP_ID) & 0xFFFF);
  }
  return description + " \"" + Utf8(WindowText(window)) + "\"";
}

HWND FocusedWindow(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  // Thread 0 must be stopped here, since GetGUIThreadInfo would take it as the foreground thread.
  if (thread == 0 || !GetGUIThreadInfo(thread, &info)) return nullptr;
  return info.hwndFocus;
}

bool WaitForFocus(HWND expected, milliseconds timeout) {
  return WaitUntil([expected] { return FocusedWindow(expected) == expected; }, timeout);
}

std::optional<LRESULT> Query(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             milliseconds timeout) {
  DWORD_PTR result = 0;
  // The answer comes back through result, so a window that answers 0 differs from one that does
  // not answer.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                           static_cast<UINT>(timeout.count()), &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

void TypeText(HWND window, std::wstring_view text) {
  // WM_CHAR bypasses key translation, so the keyboard layout does not matter. A character outside
  // the basic plane goes as two messages, one per surrogate.
  for (const wchar_t c : text) PostMessageW(window, WM_CHAR, c, 1);
}

void PressKey(HWND window, UINT virtualKey) {
  PostMessageW(window, WM_KEYDOWN, virtualKey, KeyParameter(virtualKey, false));
  PostMessageW(window, WM_KEYUP, virtualKey, KeyParameter(virtualKey, true));
}

void PressKeyInFocus(HWND window, UINT virtualKey) {
  // The focus is read now, not when the key is handled: after a posted Tab, wait for the focus to
  // move first.
  HWND focus = FocusedWindow(window);
  PressKey(focus != nullptr ? focus : window, virtualKey);
}

void Click(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

void PostSystemCommand(HWND window, WPARAM command) {
  PostMessageW(window, WM_SYSCOMMAND, command, 0);
}

// Skips the system command stage that PostSystemCommand with SC_CLOSE goes through.
void PostClose(HWND window) {
  PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace selko::e2e

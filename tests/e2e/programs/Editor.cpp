// The application that the document tests associate with a test extension. The first argument
// selects what it does with the document named by the second; every mode first records
// (mode, process id, whole command line, current folder) in the log.
//
//   append DOCUMENT           appends kAppendedLine, closes the document, logs "appended", then
//                             holds on until released
//   appendown DOCUMENT        as append, with its process id in front of the line break
//   empty DOCUMENT            cuts the document to zero bytes
//   handoff DOCUMENT          starts a second instance in "hold" mode, waits until that one has
//                             the document open, and ends at once, as an application does that
//                             passes a document to an instance already running
//   detach DOCUMENT           starts a second instance in "later" mode and ends at once, without
//                             opening the document, as a single-instance editor does that passes
//                             the document to its running instance
//   later DOCUMENT            waits until released, appends kLaterLine, logs "saved" and ends
//   hold DOCUMENT EVENT PARENT
//                             opens the document sharing it with no one, signals the named
//                             event, logs "parent-ended" once process PARENT has ended, holds on
//                             until released, then appends kHeldLine and closes the document
//   handrename DOCUMENT       as handoff, with a second instance in "renamer" mode
//   renamer DOCUMENT EVENT PARENT
//                             as a word processor that was already running: holds the document
//                             open for reading, sharing it with readers, signals the named event,
//                             and at each of the steps 1 to kRenameSaves of the test saves by
//                             writing a new file, deleting the document, leaving the name free
//                             for kNameFreeMilliseconds and moving the new file in its place; the
//                             content of save N is the previous one and "save N" in a line; logs
//                             "saved" after each save; holds on until released
//   handtabs DOCUMENT         as detach, with a second instance in "tabs" mode
//   tabs DOCUMENT             as a browser with tabs that was already running: shows a window
//                             titled with the document's name, logs "shown"; at step 1 the title
//                             shows another tab (logs "othertab"), at step 2 the document again
//                             (logs "named"), at step 3 appends kLaterLine (logs "saved"); holds
//                             on until released, then closes the window
//   handlate DOCUMENT         as detach, with a second instance in "latewindow" mode
//   latewindow DOCUMENT       shows no window until step 1, then one titled with the document's
//                             name (logs "shown"); at step 2 appends kLaterLine (logs "saved");
//                             holds on until released, then closes the window
//   saveas DOCUMENT           as a converting editor's "Save As": writes the document's content
//                             and kSavedAsLine to a new file beside it, named as the document
//                             with ".odt" for its extension, leaving the document as it is; logs
//                             "savedas", then holds on until released
//   handpeek DOCUMENT         as handoff, with a second instance in "peek" mode
//   peek DOCUMENT EVENT PARENT
//                             reads the document, holding it open for reading and sharing it with
//                             readers, signals the named event, logs "parent-ended" once process
//                             PARENT has ended, and holds on until released
//
// The open command is lower-cased by the module, so the modes are written in small letters.
// Exit code 0, or 2 when the arguments make no sense, 3 when the document cannot be changed.
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "ProgramLog.h"
#include "platform/win32/ScopedHandle.h"

namespace {

using namespace selko::e2e::programs;
using selko::ScopedKernelHandle;

constexpr char kAppendedLine[] = "appended by the editor\r\n";
constexpr char kHeldLine[] = "appended while held\r\n";
constexpr char kLaterLine[] = "saved by the running instance\r\n";
constexpr char kSavedAsLine[] = "saved under another name\r\n";
constexpr int kRenameSaves = 3;
// Longer than the module's half-second look, so that a look falls into the moment.
constexpr DWORD kNameFreeMilliseconds = 1200;
constexpr int kBadArguments = 2;
constexpr int kCannotChange = 3;

bool Append(HANDLE document, const char* line) {
  if (SetFilePointer(document, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(std::char_traits<char>::length(line));
  return WriteFile(document, line, size, &written, nullptr) && written == size;
}

int AppendLine(const std::wstring& path, const std::string& line = kAppendedLine) {
  {
    const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                  nullptr));
    if (!document || !Append(document.Get(), line.c_str())) return kCannotChange;
  }
  Log({L"appended", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return 0;
}

int Empty(const std::wstring& path) {
  const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return document ? 0 : kCannotChange;
}

std::wstring OwnPath() {
  std::vector<wchar_t> path(MAX_PATH * 4);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), length);
}

bool StartSecondInstance(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started))
    return false;
  const ScopedKernelHandle thread(started.hThread);
  const ScopedKernelHandle process(started.hProcess);
  return true;
}

int SaveLater(const std::wstring& path) {
  WaitForRelease();
  {
    const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                  nullptr));
    if (!document || !Append(document.Get(), kLaterLine)) return kCannotChange;
  }
  Log({L"saved", std::to_wstring(GetCurrentProcessId())});
  return 0;
}

int DetachTo(const std::wstring& path, const std::wstring& secondMode) {
  return StartSecondInstance(L"\"" + OwnPath() + L"\" " + secondMode + L" \"" + path + L"\"")
             ? 0
             : kCannotChange;
}

// Appends `line`, trying again while another process (the module looking) has the document open
// for a moment.
bool AppendWhenFree(const std::wstring& path, const char* line) {
  for (DWORD waited = 0; waited < kLongestWaitMilliseconds; waited += kPollMilliseconds) {
    const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                  nullptr));
    if (document) return Append(document.Get(), line);
    if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
    Sleep(kPollMilliseconds);
  }
  return false;
}

LRESULT CALLBACK TitledWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level window on a thread of its own, which handles its messages while the
// program waits for the test's steps: the title shows what an editor shows in front.
class TitledWindow {
 public:
  explicit TitledWindow(std::wstring title) : title_(std::move(title)) {
    ready_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.Reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
    if (ready_ && thread_) WaitForSingleObject(ready_.Get(), kLongestWaitMilliseconds);
  }
  ~TitledWindow() {
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (thread_) WaitForSingleObject(thread_.Get(), kLongestWaitMilliseconds);
  }
  TitledWindow(const TitledWindow&) = delete;
  TitledWindow& operator=(const TitledWindow&) = delete;

  bool Shown() const { return window_ != nullptr; }
  void SetTitle(const std::wstring& title) { SetWindowTextW(window_, title.c_str()); }

 private:
  static DWORD WINAPI Run(void* parameter) {
    auto* self = static_cast<TitledWindow*>(parameter);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TitledWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SelkoE2ETitledWindow";
    RegisterClassW(&windowClass);
    self->window_ = CreateWindowExW(0, windowClass.lpszClassName, self->title_.c_str(),
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 200, nullptr,
                                    nullptr, windowClass.hInstance, nullptr);
    SetEvent(self->ready_.Get());
    if (!self->window_) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return 0;
  }

  std::wstring title_;
  HWND window_ = nullptr;
  ScopedKernelHandle ready_;
  ScopedKernelHandle thread_;
};

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int ShowTabs(const std::wstring& path) {
  const std::wstring named = FileNameOf(path) + L" - Tabs";
  TitledWindow window(named);
  if (!window.Shown()) return kCannotChange;
  Log({L"shown", std::to_wstring(GetCurrentProcessId())});
  if (!WaitForStep(1)) return kCannotChange;
  window.SetTitle(L"Other tab - Tabs");
  Log({L"othertab", std::to_wstring(GetCurrentProcessId())});
  if (!WaitForStep(2)) return kCannotChange;
  window.SetTitle(named);
  Log({L"named", std::to_wstring(GetCurrentProcessId())});
  if (!WaitForStep(3) || !AppendWhenFree(path, kLaterLine)) return kCannotChange;
  Log({L"saved", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return 0;
}

int ShowWindowLate(const std::wstring& path) {
  if (!WaitForStep(1)) return kCannotChange;
  TitledWindow window(FileNameOf(path) + L" - Late");
  if (!window.Shown()) return kCannotChange;
  Log({L"shown", std::to_wstring(GetCurrentProcessId())});
  if (!WaitForStep(2) || !AppendWhenFree(path, kLaterLine)) return kCannotChange;
  Log({L"saved", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return 0;
}

int HandOff(const std::wstring& path, const std::wstring& secondMode) {
  const std::wstring eventName =
      L"Local\\SelkoE2EEditorHolds." + std::to_wstring(GetCurrentProcessId());
  const ScopedKernelHandle held(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
  if (!held) return kCannotChange;
  if (!StartSecondInstance(L"\"" + OwnPath() + L"\" " + secondMode + L" \"" + path + L"\" " +
                           eventName + L" " + std::to_wstring(GetCurrentProcessId())))
    return kCannotChange;
  return WaitForSingleObject(held.Get(), kLongestWaitMilliseconds) == WAIT_OBJECT_0 ? 0
                                                                                    : kCannotChange;
}

void Signal(const std::wstring& eventName) {
  const ScopedKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
  if (event) SetEvent(event.Get());
}

int Hold(const std::wstring& path, const std::wstring& eventName, const std::wstring& parentId) {
  const ScopedKernelHandle parent(
      OpenProcess(SYNCHRONIZE, FALSE, std::wcstoul(parentId.c_str(), nullptr, 10)));
  const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
  if (!document) return kCannotChange;
  Signal(eventName);
  if (parent) WaitForSingleObject(parent.Get(), kLongestWaitMilliseconds);
  Log({L"parent-ended", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return Append(document.Get(), kHeldLine) ? 0 : kCannotChange;
}

// Opens the document for reading as word processors hold what they edit: others may read it,
// but neither change, delete nor rename it.
ScopedKernelHandle OpenShared(const std::wstring& path) {
  return ScopedKernelHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadAll(HANDLE file) {
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    content.append(buffer, read);
  return content;
}

bool WriteNewFile(const std::wstring& path, const std::string& content) {
  const ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file &&
         WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written,
                   nullptr) &&
         written == content.size();
}

int SaveByRename(const std::wstring& path, const std::wstring& eventName) {
  ScopedKernelHandle document = OpenShared(path);
  if (!document) return kCannotChange;
  std::string content = ReadAll(document.Get());
  Signal(eventName);
  const std::wstring saving = path + L".~saving";
  for (int save = 1; save <= kRenameSaves && WaitForStep(save); ++save) {
    content += "save " + std::to_string(save) + "\r\n";
    if (!WriteNewFile(saving, content)) return kCannotChange;
    document.Reset();
    if (!DeleteFileW(path.c_str())) return kCannotChange;
    Sleep(kNameFreeMilliseconds);
    if (!MoveFileW(saving.c_str(), path.c_str())) return kCannotChange;
    document = OpenShared(path);
    if (!document) return kCannotChange;
    Log({L"saved", std::to_wstring(GetCurrentProcessId())});
  }
  WaitForRelease();
  return 0;
}

int SaveAs(const std::wstring& path) {
  std::string content;
  {
    const ScopedKernelHandle document = OpenShared(path);
    if (!document) return kCannotChange;
    content = ReadAll(document.Get());
  }
  const size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos ||
      !WriteNewFile(path.substr(0, dot) + L".odt", content + kSavedAsLine))
    return kCannotChange;
  Log({L"savedas", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return 0;
}

int Peek(const std::wstring& path, const std::wstring& eventName, const std::wstring& parentId) {
  const ScopedKernelHandle parent(
      OpenProcess(SYNCHRONIZE, FALSE, std::wcstoul(parentId.c_str(), nullptr, 10)));
  const ScopedKernelHandle document = OpenShared(path);
  if (!document) return kCannotChange;
  ReadAll(document.Get());
  Signal(eventName);
  if (parent) WaitForSingleObject(parent.Get(), kLongestWaitMilliseconds);
  Log({L"parent-ended", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The runtime splits the command line by the system's rules.
  const std::vector<std::wstring> argv(__wargv, __wargv + __argc);
  if (argv.size() < 3) return kBadArguments;

  const std::wstring& mode = argv[1];
  const std::wstring& document = argv[2];
  Log({mode, std::to_wstring(GetCurrentProcessId()), GetCommandLineW(), CurrentDirectory()});
  if (mode == L"append") return AppendLine(document);
  if (mode == L"appendown") {
    const std::string line(kAppendedLine);
    return AppendLine(document, line.substr(0, line.size() - 2) + " " +
                                    std::to_string(GetCurrentProcessId()) + "\r\n");
  }
  if (mode == L"empty") return Empty(document);
  if (mode == L"handoff") return HandOff(document, L"hold");
  if (mode == L"handrename") return HandOff(document, L"renamer");
  if (mode == L"handpeek") return HandOff(document, L"peek");
  if (mode == L"renamer" && argv.size() == 5) return SaveByRename(document, argv[3]);
  if (mode == L"peek" && argv.size() == 5) return Peek(document, argv[3], argv[4]);
  if (mode == L"detach") return DetachTo(document, L"later");
  if (mode == L"handtabs") return DetachTo(document, L"tabs");
  if (mode == L"tabs") return ShowTabs(document);
  if (mode == L"handlate") return DetachTo(document, L"latewindow");
  if (mode == L"latewindow") return ShowWindowLate(document);
  if (mode == L"saveas") return SaveAs(document);
  if (mode == L"later") return SaveLater(document);
  if (mode == L"hold" && argv.size() == 5) return Hold(document, argv[3], argv[4]);
  return kBadArguments;
}

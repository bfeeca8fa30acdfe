// The application that the document tests associate with a test extension. The first argument
// selects what it does with the document named by the second; every mode first records
// (mode, process id, whole command line) in the log.
//
//   append DOCUMENT           appends kAppendedLine, then holds on until released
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
constexpr int kBadArguments = 2;
constexpr int kCannotChange = 3;

bool Append(HANDLE document, const char* line) {
  if (SetFilePointer(document, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(std::char_traits<char>::length(line));
  return WriteFile(document, line, size, &written, nullptr) && written == size;
}

int AppendLine(const std::wstring& path) {
  {
    const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                  nullptr));
    if (!document || !Append(document.Get(), kAppendedLine)) return kCannotChange;
  }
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

int Detach(const std::wstring& path) {
  return StartSecondInstance(L"\"" + OwnPath() + L"\" later \"" + path + L"\"") ? 0 : kCannotChange;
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

int HandOff(const std::wstring& path) {
  const std::wstring eventName =
      L"Local\\SelkoE2EEditorHolds." + std::to_wstring(GetCurrentProcessId());
  const ScopedKernelHandle held(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
  if (!held) return kCannotChange;
  if (!StartSecondInstance(L"\"" + OwnPath() + L"\" hold \"" + path + L"\" " + eventName + L" " +
                           std::to_wstring(GetCurrentProcessId())))
    return kCannotChange;
  return WaitForSingleObject(held.Get(), kLongestWaitMilliseconds) == WAIT_OBJECT_0 ? 0
                                                                                    : kCannotChange;
}

int Hold(const std::wstring& path, const std::wstring& eventName, const std::wstring& parentId) {
  const ScopedKernelHandle parent(
      OpenProcess(SYNCHRONIZE, FALSE, std::wcstoul(parentId.c_str(), nullptr, 10)));
  const ScopedKernelHandle document(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
  if (!document) return kCannotChange;
  {
    const ScopedKernelHandle held(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
    if (held) SetEvent(held.Get());
  }
  if (parent) WaitForSingleObject(parent.Get(), kLongestWaitMilliseconds);
  Log({L"parent-ended", std::to_wstring(GetCurrentProcessId())});
  WaitForRelease();
  return Append(document.Get(), kHeldLine) ? 0 : kCannotChange;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The runtime splits the command line by the system's rules.
  const std::vector<std::wstring> argv(__wargv, __wargv + __argc);
  if (argv.size() < 3) return kBadArguments;

  const std::wstring& mode = argv[1];
  const std::wstring& document = argv[2];
  Log({mode, std::to_wstring(GetCurrentProcessId()), GetCommandLineW()});
  if (mode == L"append") return AppendLine(document);
  if (mode == L"empty") return Empty(document);
  if (mode == L"handoff") return HandOff(document);
  if (mode == L"detach") return Detach(document);
  if (mode == L"later") return SaveLater(document);
  if (mode == L"hold" && argv.size() == 5) return Hold(document, argv[3], argv[4]);
  return kBadArguments;
}

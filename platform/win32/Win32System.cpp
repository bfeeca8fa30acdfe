// The system seam with the real calls: the module's own path and command line, version
// information, resources and child processes. Texts cross through the Unicode calls, converted
// between the module's UTF-8 and the system's UTF-16.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PathRules.h"
#include "platform/NativePlatform.h"
#include "platform/win32/MessageWait.h"
#include "platform/win32/ScopedHandle.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32RunMarker.h"
#include "platform/win32/Win32StartedProcess.h"

namespace selko {
namespace {

// The version functions' string tables, whose entries are text.
constexpr char kStringFileInfo[] = "\\StringFileInfo\\";

// version.dll is not imported: the version functions come from the system folder's copy.
class VersionLibrary {
 public:
  using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

  bool Usable() const { return size && info && query; }

 private:
  SystemLibrary library_{L"version.dll"};

 public:
  const SizeFunction size = library_.Get<SizeFunction>("GetFileVersionInfoSizeW");
  const InfoFunction info = library_.Get<InfoFunction>("GetFileVersionInfoW");
  const QueryFunction query = library_.Get<QueryFunction>("VerQueryValueW");
};

// ERROR_ELEVATION_REQUIRED, which the MinGW-w64 headers lack: the program's manifest asks for
// more rights than the module's token has.
constexpr DWORD kElevationRequired = 740;

// The system's own words for `error`, without the line break behind.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) return "Error " + std::to_string(error);
  return Utf8FromWide(message);
}

// The entries of PATH that name a folder by its full path ("C:\..." or "\\server\..."), quotes
// removed.
std::vector<std::string> AbsolutePathFolders() {
  std::vector<std::string> folders;
  DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return folders;
  std::wstring widePath(size, L'\0');
  size = GetEnvironmentVariableW(L"PATH", widePath.data(), size);
  widePath.resize(size < widePath.size() ? size : 0);
  const std::string path = Utf8FromWide(widePath);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string entry;
    for (char c : path.substr(start, end - start))
      if (c != '"') entry += c;
    if (IsFullPath(entry)) folders.push_back(entry);
    start = end + 1;
  }
  return folders;
}

class Win32VersionInfo final : public VersionInfo {
 public:
  Win32VersionInfo(std::shared_ptr<VersionLibrary> library, std::vector<char> block)
      : library_(std::move(library)), block_(std::move(block)) {}

  std::optional<std::string> Query(const std::string& subBlock) override {
    void* value = nullptr;
    UINT length = 0;
    const auto wideSubBlock = WideFromUtf8(subBlock);
    if (!wideSubBlock || !library_->query(block_.data(), wideSubBlock->c_str(), &value, &length) ||
        !value)
      return std::nullopt;
    const char* bytes = static_cast<const char*>(value);
    const char* end = block_.data() + block_.size();
    size_t available = bytes >= block_.data() && bytes < end ? static_cast<size_t>(end - bytes) : 0;
    // String entries count UTF-16 characters including the terminating zero, and are given as
    // UTF-8 text; the translation table counts bytes, which are given as they are.
    if (subBlock.rfind(kStringFileInfo, 0) == 0) {
      std::wstring text(std::min<size_t>(length, available / sizeof(wchar_t)), L'\0');
      std::memcpy(text.data(), bytes, text.size() * sizeof(wchar_t));
      return Utf8FromWide(text);
    }
    return std::string(bytes, std::min<size_t>(length, available));
  }

 private:
  std::shared_ptr<VersionLibrary> library_;
  std::vector<char> block_;
};

// EnumWindows' callback: adds the title of a visible window to the vector at `titles`.
// A window without a title is listed too: one that showed a document's name may still be open.
BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM windows) {
  if (!IsWindowVisible(window)) return TRUE;
  const int length = GetWindowTextLengthW(window);
  std::wstring title(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  title.resize(
      static_cast<size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  reinterpret_cast<std::vector<VisibleWindow>*>(windows)->push_back(
      {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)), Utf8FromWide(title)});
  return TRUE;
}

std::wstring WideExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return buffer.substr(0, length);
    buffer.resize(buffer.size() * 2);
  }
}

// A start that the system made: `process`, when there is one, is waited for until it ends when
// `wait` is set, and otherwise given back.
ProcessStart Started(const std::string& program, HANDLE process, bool wait) {
  ProcessStart start{true, program, {}};
  start.process = OwnStartedProcess(process);
  if (wait && start.process) {
    WaitHandlingMessages(process, INFINITE);
    start.process.reset();
  }
  return start;
}

class Win32Processes final : public Processes {
 public:
  uint32_t ProcessId() override { return GetCurrentProcessId(); }

  std::string ExecutablePath() override { return Utf8FromWide(WideExecutablePath()); }

  std::string CommandLine() override { return Utf8FromWide(GetCommandLineW()); }

  bool OwnNamesAreText() override {
    return ExactUtf8FromWide(GetCommandLineW()) && ExactUtf8FromWide(WideExecutablePath());
  }

  std::optional<std::string> ReadOwnResource(const std::string& name) override {
    const auto wideName = WideFromUtf8(name);
    HRSRC resource =
        wideName ? FindResourceW(nullptr, wideName->c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */)
                 : nullptr;
    if (!resource) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return std::nullopt;
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, resource));
  }

  std::unique_ptr<RunMarker> ClaimRunMarker(const std::string& name) override {
    return ClaimWin32RunMarker(name);
  }

  ProcessStart StartProcess(const std::string& program, const std::string& commandLine,
                            bool wait) override {
    return StartProcessIn(program, commandLine, {}, wait);
  }

  ProcessStart StartProcessIn(const std::string& program, const std::string& commandLine,
                              const std::string& currentDirectory, bool wait) override {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;  // 68 bytes in the 32-bit build
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::optional<std::wstring> line = WideFromUtf8(commandLine);
    const auto wideProgram = WideFromUtf8(program);
    const auto wideDirectory = WideFromUtf8(currentDirectory);
    if (!line || !wideProgram || !wideDirectory ||
        !CreateProcessW(program.empty() ? nullptr : wideProgram->c_str(), line->data(), nullptr,
                        nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, nullptr,
                        currentDirectory.empty() ? nullptr : wideDirectory->c_str(), &startup,
                        &process)) {
      const DWORD error = GetLastError();
      ProcessStart refused{false, program, SystemMessage(error)};
      refused.elevationRequired = error == kElevationRequired;
      return refused;
    }
    const ScopedKernelHandle threadHandle(process.hThread);
    return Started(program, process.hProcess, wait);
  }

  // The shell shows no box of its own: a refusal, also the user's at the consent prompt, is
  // reported by the module with the system's reason.
  ProcessStart StartElevated(const std::string& program, const std::string& parameters,
                             const std::string& currentDirectory, bool wait) override {
    const auto file = WideFromUtf8(program);
    const auto wideParameters = WideFromUtf8(parameters);
    const auto directory = WideFromUtf8(currentDirectory);
    if (!file || !wideParameters || !directory)
      return {false, program, SystemMessage(ERROR_NO_UNICODE_TRANSLATION)};
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"runas";
    execute.lpFile = file->c_str();
    execute.lpParameters = parameters.empty() ? nullptr : wideParameters->c_str();
    execute.lpDirectory = currentDirectory.empty() ? nullptr : directory->c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute)) return {false, program, SystemMessage(GetLastError())};
    return Started(program, execute.hProcess, wait);
  }

  // The system folder, the Windows folder and the folders of PATH that are given by their full
  // path: a relative entry of PATH (".") would be read against the current folder.
  std::optional<std::string> FindSystemProgram(const std::string& name) override {
    std::wstring folders;
    wchar_t buffer[MAX_PATH];
    UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folders.append(buffer, length);
    length = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folders.append(L";").append(buffer, length);
    for (const std::string& folder : AbsolutePathFolders())
      if (const auto wideFolder = WideFromUtf8(folder)) folders.append(L";").append(*wideFolder);

    const auto wideName = WideFromUtf8(name);
    if (!wideName) return std::nullopt;
    std::wstring found(MAX_PATH, L'\0');
    for (;;) {
      DWORD size = SearchPathW(folders.c_str(), wideName->c_str(), L".exe",
                               static_cast<DWORD>(found.size()), found.data(), nullptr);
      if (size == 0) return std::nullopt;
      if (size < found.size()) return Utf8FromWide(std::wstring_view(found.data(), size));
      found.resize(size);
    }
  }
};

class Win32Shell final : public Shell {
 public:
  // shlwapi is loaded only for this question, from the system folder. The flags and the string
  // kind are the values of <shlwapi.h>, which the module does not include: the "Unknown" class
  // (the Open With dialog) is no command of the type, and a command is never cut short.
  std::optional<std::string> AssociatedOpenCommand(const std::string& extension) override {
    constexpr DWORD kIgnoreUnknown = 0x400;  // ASSOCF_INIT_IGNOREUNKNOWN
    constexpr DWORD kNoTruncate = 0x20;      // ASSOCF_NOTRUNCATE
    constexpr int kCommand = 1;              // ASSOCSTR_COMMAND
    using AssocQueryStringFunction = HRESULT(WINAPI*)(DWORD, int, LPCWSTR, LPCWSTR, LPWSTR, DWORD*);
    const SystemLibrary shlwapi(L"shlwapi.dll");
    auto query = shlwapi.Get<AssocQueryStringFunction>("AssocQueryStringW");
    // A command line is at most 32767 characters long.
    const auto wideExtension = WideFromUtf8(extension);
    std::wstring command(32768, L'\0');
    DWORD length = static_cast<DWORD>(command.size());
    if (!query || !wideExtension ||
        query(kIgnoreUnknown | kNoTruncate, kCommand, wideExtension->c_str(), L"open",
              command.data(), &length) != S_OK)
      return std::nullopt;
    command.resize(std::wcslen(command.c_str()));
    if (command.empty()) return std::nullopt;
    return Utf8FromWide(command);
  }

  // The system expands to at most 32767 characters.
  std::string ExpandEnvironment(const std::string& text) override {
    const auto wideText = WideFromUtf8(text);
    if (!wideText) return text;
    std::wstring expanded(32768, L'\0');
    const DWORD size = ExpandEnvironmentStringsW(wideText->c_str(), expanded.data(),
                                                 static_cast<DWORD>(expanded.size()));
    if (size == 0 || size > expanded.size()) return text;
    expanded.resize(std::wcslen(expanded.c_str()));
    return Utf8FromWide(expanded);
  }

  std::string WindowsDirectory() override {
    wchar_t buffer[261];
    UINT length = GetWindowsDirectoryW(buffer, 261);
    return length > 0 && length < 261 ? Utf8FromWide(std::wstring_view(buffer, length))
                                      : std::string();
  }

  // shlwapi is loaded only for this question, from the system folder. A type that cannot be
  // named to the system is rated as a risk: the system cannot say that it is none.
  bool IsDangerousType(const std::string& extension) override {
    using AssocIsDangerousFunction = BOOL(WINAPI*)(LPCWSTR);
    const auto wideExtension = WideFromUtf8(extension);
    if (!wideExtension) return true;
    const SystemLibrary shlwapi(L"shlwapi.dll");
    auto assocIsDangerous = shlwapi.Get<AssocIsDangerousFunction>("AssocIsDangerous");
    return assocIsDangerous && assocIsDangerous(wideExtension->c_str());
  }

  std::unique_ptr<VersionInfo> LoadVersionInfo(const std::string& file) override {
    auto library = std::make_shared<VersionLibrary>();
    if (!library->Usable()) return nullptr;
    const auto wideFile = WidePath(file);
    if (!wideFile) return nullptr;
    DWORD handle = 0;
    DWORD size = library->size(wideFile->c_str(), &handle);
    if (size == 0) return nullptr;
    std::vector<char> block(size);
    if (!library->info(wideFile->c_str(), 0, size, block.data())) return nullptr;
    return std::make_unique<Win32VersionInfo>(std::move(library), std::move(block));
  }
};

// FOLDERID_LocalAppData, written out: the seam links no library of the folders' identifiers.
constexpr GUID kLocalAppDataFolder = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

class Win32Session final : public Session {
 public:
  int WindowsMajorVersion() override {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;  // 148 bytes
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&version)) return 0;
#pragma GCC diagnostic pop
    return static_cast<int>(version.dwMajorVersion);
  }

  // The known-folder call answers with a path of any length, where the older folder call fills
  // a buffer of MAX_PATH characters; the folder need not exist yet.
  std::string LocalAppDataDirectory() override {
    wchar_t* path = nullptr;
    const HRESULT result =
        SHGetKnownFolderPath(kLocalAppDataFolder, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::string directory = SUCCEEDED(result) && path ? Utf8FromWide(path) : std::string();
    CoTaskMemFree(path);
    return directory;
  }

  std::vector<VisibleWindow> VisibleWindows() override {
    std::vector<VisibleWindow> windows;
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
  }

  uint64_t Milliseconds() override {
    return GetTickCount64();
  }

  void Pause(int milliseconds) override {
    WaitHandlingMessages(nullptr, static_cast<DWORD>(milliseconds));
  }
};

// Made before the module's entry runs, without the guard that a function's static would carry:
// the module has one thread.
Win32Processes theWin32Processes;
Win32Shell theWin32Shell;
Win32Session theWin32Session;

}  // namespace

Processes& NativeProcesses() {
  return theWin32Processes;
}

Shell& NativeShell() {
  return theWin32Shell;
}

Session& NativeSession() {
  return theWin32Session;
}

}  // namespace selko

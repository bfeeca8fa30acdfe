// The test programs built for the end-to-end tests (tests/e2e/programs): where they are, the log
// in which they record what they did, protected files made with protect_tool, and containers
// read back with the module's own reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/UiDriver.h"
#include "platform/TextEncoding.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsSupport.h"
#include "support/ModuleCopy.h"
#include "support/TestFolder.h"

namespace selko::e2e {

inline constexpr std::wstring_view kSampleProgram = L"sample_program.exe";
inline constexpr std::wstring_view kEditor = L"editor.exe";
inline constexpr std::wstring_view kProtectTool = L"protect_tool.exe";

// The lines that editor.exe appends to a document (programs/Editor.cpp).
inline constexpr std::string_view kAppendedLine = "appended by the editor\r\n";
inline constexpr std::string_view kHeldLine = "appended while held\r\n";
inline constexpr std::string_view kLaterLine = "saved by the running instance\r\n";
// What its "Save As" adds to the document's content in the file that it saves beside it.
inline constexpr std::string_view kSavedAsLine = "saved under another name\r\n";

// A built test program's path as Windows programs under Wine see it.
std::wstring TestProgramPath(std::wstring_view fileName);

// Text in code page 936, the encoding of a container's stored name and password, whatever the
// system's ANSI code page is; a character that it lacks becomes '?'.
inline std::string CodePage936(std::wstring_view wide) {
  return CodePage936FromUtf8(Utf8FromWide(wide));
}
// ASCII capitals to small letters; other characters stay.
std::wstring AsciiLowerCased(std::wstring_view text);

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);
// Names (without folder) of the entries of `folder` (with its trailing backslash) that match
// the wildcard `pattern`.
std::vector<std::wstring> FilesMatching(const std::wstring& folder, std::wstring_view pattern);

// Sets an environment variable of the test process, which every process that it starts
// inherits, and restores the previous state when the owner goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::wstring name, const std::wstring& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> previous_;
};

// The test programs' log and release file (programs/ProgramLog.h), in a folder of their own and
// named in the environment while the owner lives. Programs told to hold on wait until Release().
// When the owner goes, every program that logged its process id is released and waited for, so
// that a failed test leaves none of them behind.
class ProgramLog {
 public:
  enum class Programs { HoldOn, RunThrough };
  explicit ProgramLog(Programs programs = Programs::HoldOn);
  ~ProgramLog();
  ProgramLog(const ProgramLog&) = delete;
  ProgramLog& operator=(const ProgramLog&) = delete;

  // One record per line, its tab-separated fields; the first field names the event.
  using Record = std::vector<std::string>;
  std::vector<Record> Records() const;
  std::vector<Record> RecordsOf(std::string_view event) const;
  // Waits until the log holds at least `count` records of `event`.
  bool WaitForRecords(std::string_view event, size_t count = 1,
                      milliseconds timeout = kDefaultTimeout) const;
  // Lets every program that holds on end.
  void Release() const;
  // Lets programs that wait for step `step` of the test go on (WaitForStep).
  void ReleaseStep(int step) const;

 private:
  TestFolder folder_;
  std::wstring logPath_;
  std::wstring releasePath_;
  ScopedEnvironment log_;
  ScopedEnvironment release_;
};

// A process of another program, found by its identifier; its exit code is kept after it ends.
class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD id);
  bool Opened() const { return static_cast<bool>(handle_); }
  // The exit code once the process has ended; nullopt when it still runs after the time-out.
  std::optional<DWORD> WaitForExit(milliseconds timeout = kDefaultTimeout) const;

 private:
  ScopedKernelHandle handle_;
};

// Protects `path` with protect_tool run from the module copy's folder, beside its
// "SelkoDecryption.exe": a document becomes `path` + ".zuvec", a program is replaced in place by
// the module carrying its container. `storedName` replaces the name that the container records
// (the full path by default). True when the file is now protected.
bool Protect(const ModuleCopy& module, const std::wstring& path, std::wstring_view password,
             std::optional<std::wstring> storedName = std::nullopt);

// protect_tool's exit code when ProtectFile refused the file.
inline constexpr DWORD kProtectRefused = 1;

// The same run of protect_tool; its exit code, or nullopt when it did not end in time.
std::optional<DWORD> ProtectExitCode(const ModuleCopy& module, const std::wstring& path,
                                     std::wstring_view password,
                                     std::optional<std::wstring> storedName = std::nullopt);

// What a container holds, read back with the module's own reader under the configured key.
// The stored name and the decoded password are code page 936, as the container holds them.
struct ContainerContent {
  std::string storedName;
  std::string password;
  std::string content;
};
// nullopt when the file is no readable container; raises the reader's errors.
std::optional<ContainerContent> ReadContainerBack(const std::wstring& containerPath);

}  // namespace selko::e2e

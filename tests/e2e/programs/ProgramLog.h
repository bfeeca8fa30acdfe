// What the test programs share: the log in which they record how they were started, and the
// wait for the file that lets them end. Both are named by environment variables that the tests
// set before they start the module, which hands its environment on to every process it starts.
//
//   SELKO_E2E_LOG      a file to which each program appends one line of UTF-8 per event, its
//                      fields separated by tabs; the first field names the event
//   SELKO_E2E_RELEASE  when set, a program that is told to hold on waits until this file exists
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/win32/ScopedHandle.h"

namespace selko::e2e::programs {

// The longest a program waits for anything, so that a test that fails never leaves one behind
// for long.
inline constexpr DWORD kLongestWaitMilliseconds = 120000;
inline constexpr DWORD kPollMilliseconds = 20;

inline std::wstring Environment(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD length = GetEnvironmentVariableW(name, value, 4096);
  if (length == 0 || length >= 4096) return {};
  return std::wstring(value, length);
}

inline std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

inline std::wstring CurrentDirectory() {
  wchar_t directory[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, directory);
  return std::wstring(directory, length < MAX_PATH * 4 ? length : 0);
}

// Appends one line of tab-separated fields to the log. Several programs may write at the same
// time: an open that meets another writer is tried again.
inline void Log(std::initializer_list<std::wstring_view> fields) {
  const std::wstring path = Environment(L"SELKO_E2E_LOG");
  if (path.empty()) return;
  std::string line;
  for (const std::wstring_view field : fields) {
    if (!line.empty()) line += '\t';
    line += Utf8(field);
  }
  line += '\n';
  for (DWORD waited = 0; waited < kLongestWaitMilliseconds; waited += kPollMilliseconds) {
    const ScopedKernelHandle log(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (log) {
      DWORD written = 0;
      WriteFile(log.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      return;
    }
    Sleep(kPollMilliseconds);
  }
}

inline bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Waits until the file of step `step` of a test ("<release file>.<step>") or the release file
// itself exists; true for the step, false when released or after the longest wait.
inline bool WaitForStep(int step) {
  const std::wstring release = Environment(L"SELKO_E2E_RELEASE");
  if (release.empty()) return false;
  const std::wstring stepFile = release + L"." + std::to_wstring(step);
  for (DWORD waited = 0; waited < kLongestWaitMilliseconds && !FileExists(release);
       waited += kPollMilliseconds) {
    if (FileExists(stepFile)) return true;
    Sleep(kPollMilliseconds);
  }
  return false;
}

// Waits until the release file exists; returns at once when none is named, and after the longest
// wait when it never appears.
inline void WaitForRelease() {
  const std::wstring release = Environment(L"SELKO_E2E_RELEASE");
  if (release.empty()) return;
  for (DWORD waited = 0; waited < kLongestWaitMilliseconds && !FileExists(release);
       waited += kPollMilliseconds)
    Sleep(kPollMilliseconds);
}

}  // namespace selko::e2e::programs

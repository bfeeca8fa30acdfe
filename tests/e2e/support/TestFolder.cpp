/*
 * Creates uniquely named folders for the tests, removes them with their content, and offers small
 * file helpers that turn a refusal by the system into an exception. TestFolder's constructor
 * settles on a free name and its destructor calls RemoveTree; DeepFolder builds a chain of folders
 * inside a TestFolder and leaves the cleaning up to it. Folder paths carry a trailing backslash,
 * because names and search patterns are simply appended to them.
 */
#include "support/TestFolder.h"

#include <atomic>
#include <stdexcept>

#include "driver/UiDriver.h"
#include "platform/win32/ScopedHandle.h"

namespace selko::e2e {

namespace {

// Call it directly after the call that failed: it reads the thread's last error, which later
// system calls may replace.
std::runtime_error SystemError(const std::string& what, const std::wstring& path) {
  return std::runtime_error(what + " " + Utf8(path) + " (error " + std::to_string(GetLastError()) +
                            ")");
}

// SELKO_E2E_FOLDER_SUFFIX; empty when it is not set.
std::wstring FolderSuffix() {
  wchar_t suffix[256] = {};
  const DWORD length = GetEnvironmentVariableW(L"SELKO_E2E_FOLDER_SUFFIX", suffix, 256);
  // A value that does not fit makes the call return the size it needs, at least 256, so a suffix
  // longer than 255 characters counts as not set.
  return length > 0 && length < 256 ? std::wstring(suffix, length) : std::wstring();
}

std::wstring LongPath(const std::wstring& path) {
  std::wstring result(MAX_PATH * 4, L'\0');
  const DWORD length =
      GetLongPathNameW(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
  // Zero means failure, and a result of at least the buffer's size means that the buffer was too
  // small; both give the path back as it came.
  if (length == 0 || length >= result.size()) return path;
  result.resize(length);
  return result;
}

// Removes a folder and everything in it; entries that cannot be removed are left.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry{};
  const ScopedFindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
  if (search) {
    do {
      const std::wstring name = entry.cFileName;
      // Following ".." would climb out of the folder and delete its siblings, and "." would
      // recurse into the same folder again.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search.Get(), &entry));
  }
  // This succeeds only for an empty folder, so it comes after the entries; one that could not be
  // deleted keeps its folder too.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TestFolder::TestFolder(std::wstring_view name, const std::wstring& parent) {
  // Shared by all TestFolder objects of the process, so two with the same name still get different
  // numbers; the process id separates concurrent runs.
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  if (parent.empty() && GetTempPathW(MAX_PATH + 1, temp) == 0)
    throw SystemError("no temporary folder", L"");
  const std::wstring base = parent.empty() ? LongPath(temp) : parent;
  // Wine numbers processes anew in each session, so a folder that a killed run left may have the
  // name: the next number is taken then.
  std::wstring folder;
  for (;;) {
    folder = base + L"selko-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++counter) + L"-" + std::wstring(name) + FolderSuffix();
    if (CreateDirectoryW(folder.c_str(), nullptr)) break;
    // Only a taken name is worth another number. With any other error the loop would go on without
    // end.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw SystemError("cannot create", folder);
  }
  // The long form can only be looked up for a path that exists, hence after the creation.
  path_ = LongPath(folder) + L"\\";
}

TestFolder::~TestFolder() {
  RemoveTree(path_);
}

DeepFolder::DeepFolder(size_t length) : root_(L"deep"), path_(root_.Path()) {
  // Each round adds 41 characters: from a root of 60 characters, a length of 260 takes five rounds
  // and ends at 265.
  while (path_.size() < length) {
    path_ += std::wstring(40, L'd') + L"\\";
    MakeDirectory(path_);
  }
}

void WriteFile(const std::wstring& path, std::string_view bytes) {
  const ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw SystemError("cannot create", path);
  DWORD written = 0;
  // The leading :: selects the Win32 function instead of the WriteFile being defined here.
  if (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw SystemError("cannot write", path);
  }
}

void MakeDirectory(const std::wstring& path) {
  if (!CreateDirectoryW(path.c_str(), nullptr)) throw SystemError("cannot create", path);
}

void SetReadOnly(const std::wstring& path) {
  if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)) {
    throw SystemError("cannot make read-only", path);
  }
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
  // test a missing path would pass for a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CopyFileTo(const std::wstring& from, const std::wstring& to) {
  // TRUE makes the copy fail when the target exists, so nothing is overwritten.
  if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) throw SystemError("cannot copy to", to);
}

std::wstring WindowsPathOfUnixPath(std::string_view unixPath) {
  // The path has to be absolute: "/home/a" becomes "Z:\home\a", while "a/b" would become "Z:a\b",
  // which is relative to the drive's current folder.
  std::wstring path = L"Z:" + Wide(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace selko::e2e

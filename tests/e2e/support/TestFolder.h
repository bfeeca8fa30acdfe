// Folders and files of the end-to-end tests, on the Windows side of Wine.
#pragma once

#include <string>
#include <string_view>

namespace selko::e2e {

// A new, empty folder, by default under the system's temporary folder, removed with everything in
// it (read-only files included) when the owner goes.
class TestFolder {
 public:
  // `name` becomes part of the folder's name, to tell the folders of the tests apart. The
  // environment variable SELKO_E2E_FOLDER_SUFFIX, when set, ends every folder's name, so that a
  // run of the tests can put every file in folders whose names the ANSI code page cannot spell.
  // `parent` (with its trailing backslash) holds the folder; the system's temporary folder when
  // empty.
  explicit TestFolder(std::wstring_view name, const std::wstring& parent = {});
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder's full path in its long form, with its trailing backslash.
  const std::wstring& Path() const { return path_; }
  std::wstring PathOf(std::wstring_view name) const { return path_ + std::wstring(name); }

 private:
  std::wstring path_;
};

// A test folder with a chain of folders inside, so that the innermost one's full path, its
// trailing backslash included, is at least `length` characters long: deeper than the 260
// characters to which Windows holds paths without the long-path prefix.
class DeepFolder {
 public:
  explicit DeepFolder(size_t length);
  // The innermost folder's full path, with its trailing backslash.
  const std::wstring& Path() const { return path_; }

 private:
  TestFolder root_;
  std::wstring path_;
};

void WriteFile(const std::wstring& path, std::string_view bytes);
void MakeDirectory(const std::wstring& path);
void SetReadOnly(const std::wstring& path);
// True when a file, not a directory, exists under the name.
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// Copies a file; throws std::runtime_error when the system refuses.
void CopyFileTo(const std::wstring& from, const std::wstring& to);

// A Linux path as Wine shows it to Windows programs: on the drive Z:, which maps the root.
std::wstring WindowsPathOfUnixPath(std::string_view unixPath);

}  // namespace selko::e2e

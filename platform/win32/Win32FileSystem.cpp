// The file system seam on Windows, through the ANSI calls: every path is code page 936 text
// exactly as the module received it.
#include <algorithm>

#include "platform/Error.h"
#include "platform/NativePlatform.h"
#include "platform/win32/ScopedHandle.h"

namespace selko {
namespace {

// ReadFile and WriteFile count in DWORDs; larger requests are served in pieces of this size.
constexpr size_t kMaxTransfer = size_t{1} << 30;

class Win32Stream final : public Stream {
 public:
  explicit Win32Stream(HANDLE handle) : file_(handle) {}

  size_t Read(void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      DWORD piece = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      DWORD got = 0;
      if (!::ReadFile(file_.Get(), static_cast<char*>(buffer) + done, piece, &got, nullptr))
        throw Error(kStreamReadError, ::GetLastError());
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  void Write(const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      DWORD piece = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      DWORD written = 0;
      if (!::WriteFile(file_.Get(), static_cast<const char*>(buffer) + done, piece, &written,
                       nullptr))
        throw Error(kStreamWriteError, ::GetLastError());
      if (written == 0) throw Error(kStreamWriteError);
      done += written;
    }
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_END;
    if (!::SetFilePointerEx(file_.Get(), distance, &position, method)) return -1;
    return position.QuadPart;
  }

  int64_t Size() override {
    LARGE_INTEGER size;
    return ::GetFileSizeEx(file_.Get(), &size) ? size.QuadPart : -1;
  }

  void Flush() override {
    if (!::FlushFileBuffers(file_.Get())) throw Error(kStreamWriteError);
  }

 private:
  // Closing the handle releases the file and its share mode.
  ScopedKernelHandle file_;
};

FileError OpenErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileError::Missing;
    case ERROR_ACCESS_DENIED:
      return FileError::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError::SharingViolation;
    default:
      return FileError::Other;
  }
}

class Win32FileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DeleteFile(const std::string& path) override {
    return !path.empty() && ::DeleteFileA(path.c_str());
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    return ::MoveFileA(from.c_str(), to.c_str());
  }

  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    return ::CopyFileA(from.c_str(), to.c_str(), failIfExists);
  }

  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return ::MoveFileExA(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }

  std::vector<std::string> FindFiles(const std::string& directory,
                                     const std::string& pattern) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const ScopedFindHandle search(::FindFirstFileA((directory + pattern).c_str(), &entry));
    if (!search) return names;
    do {
      std::string name = entry.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(search.Get(), &entry));
    return names;
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    ULARGE_INTEGER size, written;
    size.LowPart = data.nFileSizeLow;
    size.HighPart = data.nFileSizeHigh;
    written.LowPart = data.ftLastWriteTime.dwLowDateTime;
    written.HighPart = data.ftLastWriteTime.dwHighDateTime;
    return FileStamp{static_cast<int64_t>(size.QuadPart), static_cast<int64_t>(written.QuadPart)};
  }

  using FileSystem::Open;
  std::unique_ptr<Stream> Open(const std::string& path, OpenMode mode, ShareMode share,
                               FileError& why) override {
    why = FileError::None;
    if (path.empty()) {
      why = FileError::Missing;
      return nullptr;
    }
    DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD shareMode = share == ShareMode::None ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    DWORD disposition = mode == OpenMode::Create ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE handle = ::CreateFileA(path.c_str(), access, shareMode, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      why = OpenErrorOf(::GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Stream>(handle);
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace selko

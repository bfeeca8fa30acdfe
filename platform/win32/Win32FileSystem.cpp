// The file system seam on Windows, through the ANSI calls: every path is code page 936 text
// exactly as the module received it.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/Error.h"
#include "base/HexDigits.h"
#include "base/Texts.h"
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
        throw Error(texts::kStreamReadError, ::GetLastError());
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
        throw Error(texts::kStreamWriteError, ::GetLastError());
      if (written == 0) throw Error(texts::kStreamWriteError);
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
    if (!::FlushFileBuffers(file_.Get())) throw Error(texts::kStreamWriteError);
  }

  HANDLE Get() const { return file_.Get(); }

 private:
  // Closing the handle releases the file and its share mode.
  ScopedKernelHandle file_;
};

// The identity of an open file: its volume and its number on the volume.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

HANDLE OpenForReading(const std::string& path, DWORD share) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A zone stream holds a few lines of text; anything longer is no mark that the system wrote.
constexpr DWORD kMaxZoneIdentifier = 64 * 1024;
constexpr char kZoneIdentifierStream[] = ":Zone.Identifier";

// The access check of `directory`'s security against this process's own token, which grants or
// refuses creating files there whatever UAC virtualization would make of a write. nullopt when
// the check itself cannot be made.
std::optional<bool> TokenMayCreateFilesIn(const std::string& directory, HANDLE token) {
  const SECURITY_INFORMATION parts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  ::GetFileSecurityA(directory.c_str(), parts, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::vector<char> descriptor(needed);
  if (!::GetFileSecurityA(directory.c_str(), parts, descriptor.data(), needed, &needed))
    return std::nullopt;
  HANDLE impersonation = nullptr;
  if (!::DuplicateToken(token, SecurityImpersonation, &impersonation)) return std::nullopt;
  const ScopedKernelHandle impersonationOwner(impersonation);
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  DWORD wanted = FILE_ADD_FILE;
  ::MapGenericMask(&wanted, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  if (!::AccessCheck(descriptor.data(), impersonation, wanted, &mapping, &privileges,
                     &privilegesSize, &granted, &allowed))
    return std::nullopt;
  return allowed != FALSE;
}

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

  // Written through, so that a move that the file system carries out as a copy is on the disk
  // when the call returns; without MOVEFILE_REPLACE_EXISTING a taken name fails the move.
  bool RenameFile(const std::string& from, const std::string& to) override {
    return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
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

  // The volume's serial number and the file's index on it. The file is opened without access and
  // sharing everything, so that no holder of the file, however it shares it, stands in the way.
  std::optional<std::string> Identity(const std::string& path) override {
    if (path.empty()) return std::nullopt;
    const ScopedKernelHandle file(
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file || !::GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
    // Written out by hand: a printf would bring the C library's whole formatter into the module.
    std::string text;
    for (const DWORD part : {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                             information.nFileIndexLow})
      for (int shift = 28; shift >= 0; shift -= 4) text += kUpperHexDigits[(part >> shift) & 0xF];
    return text;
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
    DWORD shareMode = share == ShareMode::None   ? 0
                      : share == ShareMode::Read ? FILE_SHARE_READ
                                                 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    DWORD disposition = mode == OpenMode::Create      ? CREATE_ALWAYS
                        : mode == OpenMode::CreateNew ? CREATE_NEW
                                                      : OPEN_EXISTING;
    HANDLE handle = ::CreateFileA(path.c_str(), access, shareMode, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      why = OpenErrorOf(::GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Stream>(handle);
  }

  // A handle that may write keeps the system from starting the file as a program, and a
  // handle opened beside a writer has to share writing: the writer is swapped for the final
  // reader through a bridge that shares writing but never deleting, so the file cannot be
  // deleted or renamed, and so replaced, at any moment.
  std::unique_ptr<Stream> HoldForReading(std::unique_ptr<Stream> written,
                                         const std::string& path) override {
    auto* writer = dynamic_cast<Win32Stream*>(written.get());
    if (!writer) return nullptr;
    ScopedKernelHandle bridge(OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!bridge || !SameFile(bridge.Get(), writer->Get())) return nullptr;
    written.reset();
    HANDLE hold = OpenForReading(path, FILE_SHARE_READ);
    if (hold == INVALID_HANDLE_VALUE) return nullptr;
    auto stream = std::make_unique<Win32Stream>(hold);
    if (!SameFile(hold, bridge.Get())) return nullptr;
    return stream;
  }

  bool CopyZoneIdentifier(const std::string& from, const std::string& to) override {
    std::string mark;
    {
      ScopedKernelHandle source(OpenForReading(from + kZoneIdentifierStream, FILE_SHARE_READ));
      if (!source) return false;
      LARGE_INTEGER size;
      if (!::GetFileSizeEx(source.Get(), &size) || size.QuadPart > kMaxZoneIdentifier) return false;
      mark.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      if (!mark.empty() &&
          (!::ReadFile(source.Get(), mark.data(), static_cast<DWORD>(mark.size()), &got, nullptr) ||
           got != mark.size()))
        return false;
    }
    const std::string target = to + kZoneIdentifierStream;
    bool copied = false;
    {
      ScopedKernelHandle output(::CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!output) return false;
      DWORD written = 0;
      copied = mark.empty() || (::WriteFile(output.Get(), mark.data(),
                                            static_cast<DWORD>(mark.size()), &written, nullptr) &&
                                written == mark.size());
    }
    if (!copied) ::DeleteFileA(target.c_str());
    return copied;
  }

  bool CreateDirectory(const std::string& path) override {
    if (path.empty()) return false;
    if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  // A write probe cannot tell: under UAC virtualization it succeeds in the VirtualStore. The
  // directory's security is checked against the process token instead.
  DirectoryAccess CreateAccess(const std::string& directory) override {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &token))
      return DirectoryAccess::Writable;
    const ScopedKernelHandle tokenOwner(token);
    const std::optional<bool> mayCreate = TokenMayCreateFilesIn(directory, token);
    if (!mayCreate || *mayCreate) return DirectoryAccess::Writable;
    DWORD virtualized = 0;
    DWORD length = 0;
    if (::GetTokenInformation(token, TokenVirtualizationEnabled, &virtualized, sizeof virtualized,
                              &length) &&
        virtualized)
      return DirectoryAccess::Virtualized;
    return DirectoryAccess::Denied;
  }

  std::optional<int64_t> FreeSpace(const std::string& directory) override {
    ULARGE_INTEGER availableToCaller{};
    if (!::GetDiskFreeSpaceExA(directory.c_str(), &availableToCaller, nullptr, nullptr))
      return std::nullopt;
    return static_cast<int64_t>(availableToCaller.QuadPart);
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace selko

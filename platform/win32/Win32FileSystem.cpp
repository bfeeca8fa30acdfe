// The file system seam on Windows, through the Unicode calls: every path is the module's UTF-8
// text, converted to UTF-16 here, so that any name the file system holds can be reached whatever
// the system's ANSI code page is. Full paths go in their long form (WidePath), so that a path past
// 260 characters is reached without the system's long-path setting.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/Error.h"
#include "base/HexDigits.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "platform/win32/ScopedHandle.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32AccessControl.h"

namespace selko {
namespace {

// ReadFile and WriteFile count in DWORDs; larger requests are served in pieces of this size.
constexpr size_t kMaxTransfer = size_t{1} << 30;

// The rights of a file that a stream holds, as far as the stream has a say in them.
enum class FileRights {
  // The rights that the file has; the stream does not change them.
  AsTheyAre,
  // The file was made with OpenMode::CreatePrivate, and the stream may change its rights.
  Private,
  // The stream holds a sealed private file and makes it private again when it closes.
  Sealed,
};

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers lack: a write beyond the user's quota.
constexpr DWORD kDiskQuotaExceeded = 1295;

class Win32Stream final : public Stream {
 public:
  explicit Win32Stream(HANDLE handle, FileRights rights = FileRights::AsTheyAre)
      : file_(handle), rights_(rights) {}
  ~Win32Stream() override;
  Win32Stream(const Win32Stream&) = delete;
  Win32Stream& operator=(const Win32Stream&) = delete;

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
                       nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == kDiskQuotaExceeded)
          throw NoSpaceError(texts::kStreamWriteError, code);
        throw Error(texts::kStreamWriteError, code);
      }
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
  FileRights Rights() const { return rights_; }

 private:
  // Closing the handle releases the file and its share mode.
  ScopedKernelHandle file_;
  FileRights rights_;
};

// The identity of an open file: its volume and its number on the volume.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

HANDLE OpenForReading(const std::string& path, DWORD share, DWORD moreAccess = 0) {
  const auto widePath = WidePath(path);
  if (!widePath) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(widePath->c_str(), GENERIC_READ | moreAccess, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The attributes of `path`; INVALID_FILE_ATTRIBUTES, with the system's reason, when it has none.
DWORD AttributesOf(const std::string& path) {
  const auto widePath = WidePath(path);
  return widePath ? ::GetFileAttributesW(widePath->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// The stream of a sealed file makes the file private again before it lets go of it, so that the
// file can be written or deleted by any means afterwards, on every system.
Win32Stream::~Win32Stream() {
  if (rights_ == FileRights::Sealed) PrivateRights(kPrivateAccess).ApplyTo(file_.Get());
}

// A zone stream holds a few lines of text; anything longer is no mark that the system wrote.
constexpr DWORD kMaxZoneIdentifier = 64 * 1024;
constexpr char kZoneIdentifierStream[] = ":Zone.Identifier";

// Writes `mark` as the "Zone.Identifier" stream of `path`; a mark written in part is removed.
bool WriteZoneIdentifier(const std::string& path, const std::string& mark) {
  const auto target = WidePath(path + kZoneIdentifierStream);
  if (!target) return false;
  bool written = false;
  {
    ScopedKernelHandle output(::CreateFileW(target->c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) return false;
    DWORD count = 0;
    written = mark.empty() || (::WriteFile(output.Get(), mark.data(),
                                           static_cast<DWORD>(mark.size()), &count, nullptr) &&
                               count == mark.size());
  }
  if (!written) ::DeleteFileW(target->c_str());
  return written;
}

DWORD ShareModeOf(ShareMode share) {
  return share == ShareMode::None   ? 0
         : share == ShareMode::Read ? FILE_SHARE_READ
                                    : FILE_SHARE_READ | FILE_SHARE_WRITE;
}

FileError OpenErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A drive that is not there or not ready, a share or server that cannot be reached now.
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_NET_NAME:
    case ERROR_NO_NET_OR_BAD_PATH:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
      return FileError::Missing;
    case ERROR_ACCESS_DENIED:
    // A medium or a share that refuses writing.
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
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
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DeleteFile(const std::string& path) override {
    const auto widePath = WidePath(path);
    return !path.empty() && widePath && ::DeleteFileW(widePath->c_str());
  }

  // Written through, so that a move that the file system carries out as a copy is on the disk
  // when the call returns; without MOVEFILE_REPLACE_EXISTING a taken name fails the move.
  bool RenameFile(const std::string& from, const std::string& to) override {
    const auto wideFrom = WidePath(from), wideTo = WidePath(to);
    return wideFrom && wideTo &&
           ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_WRITE_THROUGH);
  }

  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    const auto wideFrom = WidePath(from), wideTo = WidePath(to);
    return wideFrom && wideTo && ::CopyFileW(wideFrom->c_str(), wideTo->c_str(), failIfExists);
  }

  bool ReplaceFile(const std::string& from, const std::string& to) override {
    const auto wideFrom = WidePath(from), wideTo = WidePath(to);
    return wideFrom && wideTo &&
           ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }

  std::vector<std::string> FindFiles(const std::string& directory,
                                     const std::string& pattern) override {
    std::vector<std::string> names;
    const auto wideQuery = WidePath(directory + pattern);
    if (!wideQuery) return names;
    WIN32_FIND_DATAW entry;
    const ScopedFindHandle search(::FindFirstFileW(wideQuery->c_str(), &entry));
    if (!search) return names;
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(search.Get(), &entry));
    return names;
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const auto widePath = WidePath(path);
    if (path.empty() || !widePath ||
        !::GetFileAttributesExW(widePath->c_str(), GetFileExInfoStandard, &data) ||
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
    const auto widePath = WidePath(path);
    if (path.empty() || !widePath) return std::nullopt;
    const ScopedKernelHandle file(
        ::CreateFileW(widePath->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file || !::GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
    // Written out by hand: a printf would bring the C library's whole formatter into the module.
    std::string text;
    for (const DWORD part :
         {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow})
      AppendUpperHex(text, part, 8);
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
    // CREATE_NEW fails on any name that is taken, a link included, and never follows it.
    if (mode == OpenMode::CreatePrivate) return CreatePrivateFile(path, share, why);
    DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD shareMode = ShareModeOf(share);
    DWORD disposition = mode == OpenMode::Create ? CREATE_ALWAYS : OPEN_EXISTING;
    const auto widePath = WidePath(path);
    HANDLE handle = widePath ? ::CreateFileW(widePath->c_str(), access, shareMode, nullptr,
                                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                             : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
      why = OpenErrorOf(::GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Stream>(handle);
  }

  // The creator of a new file gets the access it asks for whatever rights it gives the file, so
  // the private rights apply to every later open only. WRITE_DAC lets HoldForReading seal the
  // file through this stream.
  std::unique_ptr<Stream> CreatePrivateFile(const std::string& path, ShareMode share,
                                            FileError& why) {
    why = FileError::None;
    PrivateRights rights(kPrivateAccess);
    if (path.empty() || !rights.Valid()) {
      why = path.empty() ? FileError::Missing : FileError::Other;
      return nullptr;
    }
    const auto widePath = WidePath(path);
    HANDLE handle = widePath
                        ? ::CreateFileW(widePath->c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                                        ShareModeOf(share), rights.Attributes(), CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)
                        : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
      why = OpenErrorOf(::GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Stream>(handle, FileRights::Private);
  }

  // A handle that may write keeps the system from starting the file as a program, and a
  // handle opened beside a writer has to share writing: the writer is swapped for the final
  // reader through a bridge that shares writing but never deleting, so the file cannot be
  // deleted or renamed, and so replaced, at any moment. A private file is sealed before the
  // writer goes, so that no one may open it for writing while the bridge shares writing. Where
  // the volume keeps no rights (FAT, exFAT) there is no seal: the bridge locks every byte the
  // file has or could have before the writer goes, so that a handle opened in that moment can
  // neither write the file nor map it for writing (the file systems refuse a writable mapping of
  // a locked file), and the hold must find the size that the writer left.
  std::unique_ptr<Stream> HoldForReading(std::unique_ptr<Stream> written,
                                         const std::string& path) override {
    auto* writer = dynamic_cast<Win32Stream*>(written.get());
    if (!writer) return nullptr;
    const bool seals = writer->Rights() == FileRights::Private && VolumeKeepsRights(writer->Get());
    if (seals && !PrivateRights(kSealedAccess).ApplyTo(writer->Get())) return nullptr;
    // The owner of a file may always change its rights: the seal is lifted again through the
    // bridge when the trade fails, and through the hold when it closes.
    const DWORD lifts = seals ? WRITE_DAC : 0;
    auto liftSeal = [seals](HANDLE file) {
      if (seals) PrivateRights(kPrivateAccess).ApplyTo(file);
    };
    ScopedKernelHandle bridge(OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE, lifts));
    if (!bridge || !SameFile(bridge.Get(), writer->Get())) {
      liftSeal(writer->Get());
      return nullptr;
    }
    OVERLAPPED wholeRange{};
    LARGE_INTEGER writtenSize{};
    if (!::LockFileEx(bridge.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      MAXDWORD, MAXDWORD, &wholeRange) ||
        !::GetFileSizeEx(writer->Get(), &writtenSize)) {
      liftSeal(writer->Get());
      return nullptr;
    }
    written.reset();
    ScopedKernelHandle hold(OpenForReading(path, FILE_SHARE_READ, lifts));
    LARGE_INTEGER held{};
    const bool whole = hold && SameFile(hold.Get(), bridge.Get()) &&
                       ::GetFileSizeEx(hold.Get(), &held) && held.QuadPart == writtenSize.QuadPart;
    // The lock goes before the bridge: a lock left to the close may outlive it for a while.
    ::UnlockFileEx(bridge.Get(), 0, MAXDWORD, MAXDWORD, &wholeRange);
    if (!whole) {
      liftSeal(bridge.Get());
      return nullptr;
    }
    return std::make_unique<Win32Stream>(hold.Take(),
                                         seals ? FileRights::Sealed : FileRights::AsTheyAre);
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
    return WriteZoneIdentifier(to, mark);
  }

  bool MarkZone(const std::string& path, UrlZone zone) override {
    return WriteZoneIdentifier(path, ZoneMarkText(zone));
  }

  // The mapping is asked of urlmon, loaded from the system folder only; the security manager
  // needs no COM apartment of its own.
  std::optional<UrlZone> ZoneOfPath(const std::string& path) override {
    const auto widePath = WideFromUtf8(path);
    if (!widePath) return std::nullopt;
    const SystemLibrary urlmon(L"urlmon.dll");
    using CreateManager = HRESULT(WINAPI*)(IServiceProvider*, IInternetSecurityManager**, DWORD);
    const auto create = urlmon.Get<CreateManager>("CoCreateInternetSecurityManager");
    IInternetSecurityManager* manager = nullptr;
    if (!create || FAILED(create(nullptr, &manager, 0)) || !manager) return std::nullopt;
    DWORD zone = 0;
    const HRESULT mapped =
        manager->MapUrlToZone(widePath->c_str(), &zone, MUTZ_ISFILE | MUTZ_DONT_UNESCAPE);
    manager->Release();
    if (FAILED(mapped)) return std::nullopt;
    return static_cast<UrlZone>(zone);
  }

  bool CreateDirectory(const std::string& path) override {
    PrivateRights userOnly(kPrivateAccess, true);
    const auto widePath = WidePath(path);
    if (path.empty() || !widePath || !userOnly.Attributes()) return false;
    if (::CreateDirectoryW(widePath->c_str(), userOnly.Attributes())) return true;
    DWORD attributes = ::GetFileAttributesW(widePath->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    // A folder that an earlier version made took the rights of the folder above it.
    if (OwnedByCurrentUser(path))
      ::SetFileSecurityW(widePath->c_str(), DACL_SECURITY_INFORMATION, userOnly.Descriptor());
    return true;
  }

  bool OwnedByCurrentUser(const std::string& path) override { return IsOwnedByCurrentUser(path); }

  // Only a stream that is surely missing, or a file system that keeps no streams, means no mark.
  bool HasZoneIdentifier(const std::string& path) override {
    if (AttributesOf(path + kZoneIdentifierStream) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
           error != ERROR_INVALID_NAME;
  }

  bool IsLocalAbsolutePath(const std::string& path) override { return IsDriveAbsolutePath(path); }

  // Write and delete access is what a replace of the file needs; asking for it changes nothing.
  // The probe is deleted by the system as its handle closes, also when the process is ended
  // before it closes it.
  FileError ProbeReplace(const std::string& path, const std::string& probePath) override {
    const auto widePath = WidePath(path), wideProbe = WidePath(probePath);
    if (path.empty() || probePath.empty()) return FileError::Missing;
    if (!widePath || !wideProbe) return FileError::Other;
    {
      const ScopedKernelHandle file(
          ::CreateFileW(widePath->c_str(), GENERIC_WRITE | DELETE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) return OpenErrorOf(::GetLastError());
    }
    const ScopedKernelHandle probe(::CreateFileW(
        wideProbe->c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!probe) return OpenErrorOf(::GetLastError());
    return FileError::None;
  }

  bool CopyAccess(const std::string& from, const std::string& to) override {
    return CopyAccessList(from, to);
  }

  std::optional<VolumeSpace> FreeSpace(const std::string& directory) override {
    ULARGE_INTEGER availableToCaller{}, totalToCaller{};
    const auto wideDirectory = WidePath(directory);
    if (!wideDirectory ||
        !::GetDiskFreeSpaceExW(wideDirectory->c_str(), &availableToCaller, &totalToCaller, nullptr))
      return std::nullopt;
    return VolumeSpace{static_cast<int64_t>(availableToCaller.QuadPart),
                       static_cast<int64_t>(totalToCaller.QuadPart)};
  }
};

// Made before the module's entry runs, without the guard that a function's static would carry:
// the module has one thread.
Win32FileSystem theWin32FileSystem;

}  // namespace

FileSystem& NativeFileSystem() {
  return theWin32FileSystem;
}

}  // namespace selko

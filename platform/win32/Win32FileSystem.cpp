// The file system seam on Windows, through the Unicode calls: every path is the module's UTF-8
// text, converted to UTF-16 here, so that any name the file system holds can be reached whatever
// the system's ANSI code page is.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/Error.h"
#include "base/HexDigits.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WideText.h"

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
        if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ||
            code == kDiskQuotaExceeded)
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
  return ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | moreAccess, share, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What the current user may do with a private file: everything while it is made, and once it is
// sealed everything but writing it, so that it can still be run and deleted.
constexpr DWORD kPrivateAccess = FILE_ALL_ACCESS;
constexpr DWORD kSealedAccess = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | DELETE;

// The account of the user that this process runs for, as the token answers (DWORD elements keep
// it aligned as the system wants it); empty when the token cannot be read.
std::vector<DWORD> CurrentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const ScopedKernelHandle tokenOwner(token);
  DWORD needed = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<DWORD> user(needed / sizeof(DWORD) + 1);
  if (!::GetTokenInformation(token, TokenUser, user.data(), needed, &needed)) return {};
  return user;
}

PSID SidOf(std::vector<DWORD>& user) {
  return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// A security descriptor whose access list has one entry, which grants the current user (the
// token's user, whatever the token's owner) `access`, with the user as the owner, also when an
// elevated process (whose default owner is the Administrators group) makes the file. The list is
// protected, so that the inheritable entries of the folder do not join it; a folder's entry
// (`handedDown`) is handed down to the files and folders made in it. Valid() is false when the
// token or the list could not be read or built.
class PrivateRights {
 public:
  explicit PrivateRights(DWORD access, bool handedDown = false) : user_(CurrentUser()) {
    if (user_.empty()) return;
    PSID sid = SidOf(user_);
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
    list_.resize(aclSize / sizeof(DWORD) + 1);
    auto* acl = reinterpret_cast<ACL*>(list_.data());
    const DWORD inheritance = handedDown ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
    valid_ = ::InitializeAcl(acl, aclSize, ACL_REVISION) &&
             ::AddAccessAllowedAceEx(acl, ACL_REVISION, inheritance, access, sid) &&
             ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             ::SetSecurityDescriptorOwner(&descriptor_, sid, FALSE) &&
             ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
             ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
  }
  PrivateRights(const PrivateRights&) = delete;
  PrivateRights& operator=(const PrivateRights&) = delete;

  bool Valid() const { return valid_; }
  SECURITY_DESCRIPTOR* Descriptor() { return &descriptor_; }
  // For a creation; nullptr when the descriptor could not be made: nothing is then created.
  SECURITY_ATTRIBUTES* Attributes() { return valid_ ? &attributes_ : nullptr; }
  // Gives the open file `file` these rights; false when the system refuses.
  bool ApplyTo(HANDLE file) {
    return valid_ && ::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, &descriptor_);
  }

 private:
  std::vector<DWORD> user_;
  // DWORD elements keep the list aligned as the system wants it.
  std::vector<DWORD> list_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

// Whether the volume of an open file keeps access lists at all; FAT media, for one, do not, and
// on them no rights of a file can be set.
bool VolumeKeepsRights(HANDLE file) {
  DWORD flags = 0;
  return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FS_PERSISTENT_ACLS);
}

// The stream of a sealed file makes the file private again before it lets go of it, so that the
// file can be written or deleted by any means afterwards, on every system.
Win32Stream::~Win32Stream() {
  if (rights_ == FileRights::Sealed) PrivateRights(kPrivateAccess).ApplyTo(file_.Get());
}

// A zone stream holds a few lines of text; anything longer is no mark that the system wrote.
constexpr DWORD kMaxZoneIdentifier = 64 * 1024;
constexpr char kZoneIdentifierStream[] = ":Zone.Identifier";

// The part `part` of the security descriptor of `path`, self-relative; empty when it cannot be
// read.
std::vector<char> FileSecurity(const std::string& path, SECURITY_INFORMATION part) {
  DWORD needed = 0;
  const std::wstring widePath = WideFromUtf8(path);
  ::GetFileSecurityW(widePath.c_str(), part, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<char> descriptor(needed);
  if (!::GetFileSecurityW(widePath.c_str(), part, descriptor.data(), needed, &needed)) return {};
  return descriptor;
}

// The access check of `directory`'s security against this process's own token, which grants or
// refuses creating files there whatever UAC virtualization would make of a write. nullopt when
// the check itself cannot be made.
std::optional<bool> TokenMayCreateFilesIn(const std::string& directory, HANDLE token) {
  std::vector<char> descriptor =
      FileSecurity(directory, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                  DACL_SECURITY_INFORMATION);
  if (descriptor.empty()) return std::nullopt;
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

DWORD ShareModeOf(ShareMode share) {
  return share == ShareMode::None   ? 0
         : share == ShareMode::Read ? FILE_SHARE_READ
                                    : FILE_SHARE_READ | FILE_SHARE_WRITE;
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
    DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DeleteFile(const std::string& path) override {
    return !path.empty() && ::DeleteFileW(WideFromUtf8(path).c_str());
  }

  // Written through, so that a move that the file system carries out as a copy is on the disk
  // when the call returns; without MOVEFILE_REPLACE_EXISTING a taken name fails the move.
  bool RenameFile(const std::string& from, const std::string& to) override {
    return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                         MOVEFILE_WRITE_THROUGH);
  }

  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    return ::CopyFileW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), failIfExists);
  }

  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }

  std::vector<std::string> FindFiles(const std::string& directory,
                                     const std::string& pattern) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const ScopedFindHandle search(
        ::FindFirstFileW(WideFromUtf8(directory + pattern).c_str(), &entry));
    if (!search) return names;
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (::FindNextFileW(search.Get(), &entry));
    return names;
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() ||
        !::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data) ||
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
    const ScopedKernelHandle file(::CreateFileW(
        WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    DWORD disposition = mode == OpenMode::Create      ? CREATE_ALWAYS
                        : mode == OpenMode::CreateNew ? CREATE_NEW
                                                      : OPEN_EXISTING;
    HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), access, shareMode, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(),
                                  GENERIC_READ | GENERIC_WRITE | WRITE_DAC, ShareModeOf(share),
                                  rights.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  // writer goes, so that no one may open it for writing while the bridge shares writing.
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
    written.reset();
    ScopedKernelHandle hold(OpenForReading(path, FILE_SHARE_READ, lifts));
    if (!hold || !SameFile(hold.Get(), bridge.Get())) {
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
    const std::string target = to + kZoneIdentifierStream;
    bool copied = false;
    {
      ScopedKernelHandle output(::CreateFileW(WideFromUtf8(target).c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
      if (!output) return false;
      DWORD written = 0;
      copied = mark.empty() || (::WriteFile(output.Get(), mark.data(),
                                            static_cast<DWORD>(mark.size()), &written, nullptr) &&
                                written == mark.size());
    }
    if (!copied) ::DeleteFileW(WideFromUtf8(target).c_str());
    return copied;
  }

  bool CreateDirectory(const std::string& path) override {
    PrivateRights userOnly(kPrivateAccess, true);
    if (path.empty() || !userOnly.Attributes()) return false;
    if (::CreateDirectoryW(WideFromUtf8(path).c_str(), userOnly.Attributes())) return true;
    DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    // A folder that an earlier version made took the rights of the folder above it.
    if (OwnedByCurrentUser(path))
      ::SetFileSecurityW(WideFromUtf8(path).c_str(), DACL_SECURITY_INFORMATION,
                         userOnly.Descriptor());
    return true;
  }

  bool OwnedByCurrentUser(const std::string& path) override {
    std::vector<DWORD> user = CurrentUser();
    std::vector<char> descriptor = FileSecurity(path, OWNER_SECURITY_INFORMATION);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    return !user.empty() && !descriptor.empty() &&
           ::GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) && owner &&
           ::EqualSid(owner, SidOf(user));
  }

  // Only a stream that is surely missing, or a file system that keeps no streams, means no mark.
  bool HasZoneIdentifier(const std::string& path) override {
    const std::string stream = path + kZoneIdentifierStream;
    if (::GetFileAttributesW(WideFromUtf8(stream).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
           error != ERROR_INVALID_NAME;
  }

  bool IsLocalAbsolutePath(const std::string& path) override { return IsDriveAbsolutePath(path); }

  // The access list goes over as it is, entries marked as handed down and the protection from
  // the folder's entries included: the low-level call sets what it is given, without working
  // out inheritance again.
  bool CopyAccess(const std::string& from, const std::string& to) override {
    std::vector<char> descriptor = FileSecurity(from, DACL_SECURITY_INFORMATION);
    return !descriptor.empty() && ::SetFileSecurityW(WideFromUtf8(to).c_str(),
                                                     DACL_SECURITY_INFORMATION, descriptor.data());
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

  std::optional<VolumeSpace> FreeSpace(const std::string& directory) override {
    ULARGE_INTEGER availableToCaller{}, totalToCaller{};
    if (!::GetDiskFreeSpaceExW(WideFromUtf8(directory).c_str(), &availableToCaller, &totalToCaller,
                               nullptr))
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

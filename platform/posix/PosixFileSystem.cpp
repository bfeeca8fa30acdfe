// The file system seam on POSIX, for native runs of the flows. Share modes cannot be enforced
// here; a file opened exclusively is not locked against other opens. What Windows refuses to the
// module itself is refused here as well, so that the flows' native tests meet the same rules: a
// file that one of this file system's streams holds open cannot be deleted, renamed or replaced
// (Windows grants no delete sharing); a read-only file (no owner write permission) cannot be
// opened for writing, replaced or overwritten by a copy, also for root; a copy carries the
// read-only attribute over; and wildcards match without regard to case.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>

#include "base/Error.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"

namespace selko {
namespace {

// The files that this process's streams hold open, by device and inode, with their count.
using FileId = std::pair<dev_t, ino_t>;
std::map<FileId, int>& OpenFiles() {
  static std::map<FileId, int> openFiles;
  return openFiles;
}

class PosixStream final : public Stream {
 public:
  PosixStream(int fd, FileId id) : fd_(fd), id_(id) { ++OpenFiles()[id_]; }
  ~PosixStream() override {
    if (--OpenFiles()[id_] == 0) OpenFiles().erase(id_);
    ::close(fd_);
  }
  PosixStream(const PosixStream&) = delete;
  PosixStream& operator=(const PosixStream&) = delete;

  size_t Read(void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Error(texts::kStreamReadError, static_cast<uint32_t>(errno));
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  void Write(const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == ENOSPC || errno == EDQUOT))
        throw NoSpaceError(texts::kStreamWriteError, static_cast<uint32_t>(errno));
      if (n <= 0) throw Error(texts::kStreamWriteError, n < 0 ? static_cast<uint32_t>(errno) : 0);
      done += static_cast<size_t>(n);
    }
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    off_t r =
        ::lseek(fd_, static_cast<off_t>(offset), origin == SeekOrigin::Begin ? SEEK_SET : SEEK_END);
    return r < 0 ? -1 : static_cast<int64_t>(r);
  }

  int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }

  void Flush() override {
    if (::fsync(fd_) != 0) throw Error(texts::kStreamWriteError);
  }

 private:
  int fd_;
  FileId id_;
};

// The system's wildcard rules: case does not matter, and a pattern ending in ".*" also matches a
// name without a dot ("TmpZuvFile.*" finds "tmpzuvfile").
bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  const bool endsInDotStar =
      pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
  return endsInDotStar && name.find('.') == std::string::npos &&
         ::fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// No POSIX open fails for another process's share mode: a sharing violation does not arise here.
FileError OpenErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileError::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileError::AccessDenied;
    default:
      return FileError::Other;
  }
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// True when one of this process's streams holds the file open.
bool HeldOpen(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && OpenFiles().count({st.st_dev, st.st_ino}) != 0;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override { return !path.empty() && IsRegularFile(path); }

  bool DeleteFile(const std::string& path) override {
    // Like the system's delete: a directory or a read-only file stays, also for root.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR) ||
        HeldOpen(path))
      return false;
    return ::unlink(path.c_str()) == 0;
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0 || HeldOpen(from)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    if (!IsRegularFile(from)) return false;
    if (failIfExists && ::access(to.c_str(), F_OK) == 0) return false;
    if (HeldOpen(to)) return false;
    auto in = Open(from, OpenMode::Read, ShareMode::ReadWrite);
    if (!in) return false;
    auto out = Open(to, OpenMode::Create, ShareMode::None);
    if (!out) return false;
    try {
      std::string buffer(1 << 16, '\0');
      while (size_t n = in->Read(buffer.data(), buffer.size())) out->Write(buffer.data(), n);
    } catch (const Error&) {
      return false;
    }
    struct stat st {};
    return ::stat(from.c_str(), &st) == 0 && ::chmod(to.c_str(), st.st_mode & 07777) == 0;
  }

  bool ReplaceFile(const std::string& from, const std::string& to) override {
    if (!IsRegularFile(from) || IsReadOnlyFile(to) || HeldOpen(from) || HeldOpen(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  std::vector<std::string> FindFiles(const std::string& directory,
                                     const std::string& pattern) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (MatchesWildcard(pattern, name)) names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }

  // The device and the inode number.
  std::optional<std::string> Identity(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + "." +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{static_cast<int64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  using FileSystem::Open;
  std::unique_ptr<Stream> Open(const std::string& path, OpenMode mode, ShareMode,
                               FileError& why) override {
    why = FileError::None;
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::Read:
        flags |= O_RDONLY;
        break;
      case OpenMode::WriteExisting:
        flags |= O_RDWR;
        break;
      case OpenMode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
      case OpenMode::CreatePrivate:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
    }
    // A private file grants its owner alone; the others get what the process's mask leaves.
    const mode_t permissions = mode == OpenMode::CreatePrivate ? 0600 : 0644;
    // The system refuses to write to a read-only file.
    if (mode != OpenMode::Read && IsReadOnlyFile(path)) {
      why = FileError::AccessDenied;
      return nullptr;
    }
    return OpenWith(path, flags, permissions, why);
  }

  // Without share modes there is nothing to hold: the file is opened again for reading.
  std::unique_ptr<Stream> HoldForReading(std::unique_ptr<Stream> written,
                                         const std::string& path) override {
    written.reset();
    return Open(path, OpenMode::Read, ShareMode::Read);
  }

  // POSIX files carry no alternate streams.
  bool CopyZoneIdentifier(const std::string&, const std::string&) override { return false; }
  bool MarkZone(const std::string&, UrlZone) override { return false; }
  // There is no URL zone mapping.
  std::optional<UrlZone> ZoneOfPath(const std::string&) override { return std::nullopt; }

  bool CreateDirectory(const std::string& path) override {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st {};
    if (errno != EEXIST || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid == ::geteuid()) ::chmod(path.c_str(), 0700);
    return true;
  }

  std::optional<VolumeSpace> FreeSpace(const std::string& directory) override {
    struct statvfs volume {};
    if (::statvfs(directory.c_str(), &volume) != 0) return std::nullopt;
    const auto blockSize = static_cast<int64_t>(volume.f_frsize);
    return VolumeSpace{static_cast<int64_t>(volume.f_bavail) * blockSize,
                       static_cast<int64_t>(volume.f_blocks) * blockSize};
  }

  // The owner of the name itself: a link is judged by whoever made the link.
  bool OwnedByCurrentUser(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
  }

  // POSIX files carry no alternate streams, and so no mark.
  bool HasZoneIdentifier(const std::string&) override { return false; }

  // "//" may name something else than the root on some systems.
  bool IsLocalAbsolutePath(const std::string& path) override {
    return path.size() > 1 && path[0] == '/' && path[1] != '/';
  }

  // A file without a name (O_TMPFILE) goes with its descriptor however the process ends; where
  // the file system makes none, the probe is made under its name and deleted at once.
  FileError ProbeReplace(const std::string& path, const std::string& probePath) override {
    FileError why = FileError::None;
    if (!Open(path, OpenMode::WriteExisting, ShareMode::ReadWrite, why)) return why;
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int probe = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const bool named = probe < 0 && (errno == EOPNOTSUPP || errno == EISDIR);
    if (named) probe = ::open(probePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (probe < 0) return OpenErrorOf(errno);
    ::close(probe);
    if (named) ::unlink(probePath.c_str());
    return FileError::None;
  }

  // The permission bits stand for the access list.
  bool CopyAccess(const std::string& from, const std::string& to) override {
    struct stat st {};
    return ::stat(from.c_str(), &st) == 0 && ::chmod(to.c_str(), st.st_mode & 07777) == 0;
  }

 private:
  // Opens `path` with the open flags `flags`, creating a file with `permissions`.
  std::unique_ptr<Stream> OpenWith(const std::string& path, int flags, mode_t permissions,
                                   FileError& why) {
    if (path.empty()) {
      why = FileError::Missing;
      return nullptr;
    }
    // The system refuses to open a folder as a file.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      why = FileError::AccessDenied;
      return nullptr;
    }
    int fd = ::open(path.c_str(), flags, permissions);
    if (fd < 0) {
      why = OpenErrorOf(errno);
      return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      why = FileError::Other;
      return nullptr;
    }
    return std::make_unique<PosixStream>(fd, FileId{st.st_dev, st.st_ino});
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace selko

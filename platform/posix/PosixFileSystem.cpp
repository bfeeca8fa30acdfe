// The file system seam on POSIX, for native runs of the flows. Share modes cannot be enforced
// here; a file opened exclusively is not locked against other opens.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Error.h"
#include "platform/NativePlatform.h"

namespace selko {
namespace {

class PosixStream final : public Stream {
 public:
  explicit PosixStream(int fd) : fd_(fd) {}
  ~PosixStream() override { ::close(fd_); }
  PosixStream(const PosixStream&) = delete;
  PosixStream& operator=(const PosixStream&) = delete;

  size_t Read(void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Error(kStreamReadError);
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
      if (n <= 0) throw Error(kStreamWriteError);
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

 private:
  int fd_;
};

// The system's wildcard rules: a pattern ending in ".*" also matches a name without a dot
// ("TmpZuvFile.*" finds "TmpZuvFile").
bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  const bool endsInDotStar =
      pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
  return endsInDotStar && name.find('.') == std::string::npos &&
         ::fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), 0) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class PosixFileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override { return !path.empty() && IsRegularFile(path); }

  bool DeleteFile(const std::string& path) override {
    // Like the system's delete: a directory or a read-only file stays, also for root.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
      return false;
    return ::unlink(path.c_str()) == 0;
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    if (!IsRegularFile(from)) return false;
    if (failIfExists && ::access(to.c_str(), F_OK) == 0) return false;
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
    return true;
  }

  bool ReplaceFile(const std::string& from, const std::string& to) override {
    if (!IsRegularFile(from)) return false;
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

  std::unique_ptr<Stream> Open(const std::string& path, OpenMode mode, ShareMode) override {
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
      case OpenMode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    const bool creates = mode == OpenMode::Create || mode == OpenMode::CreateNew;
    if (path.empty()) return nullptr;
    if (!creates && !IsRegularFile(path)) return nullptr;
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixStream>(fd);
  }

  // Without share modes there is nothing to hold: the file is opened again for reading.
  std::unique_ptr<Stream> HoldForReading(std::unique_ptr<Stream> written,
                                         const std::string& path) override {
    written.reset();
    return Open(path, OpenMode::Read, ShareMode::Read);
  }

  // POSIX files carry no alternate streams.
  bool CopyZoneIdentifier(const std::string&, const std::string&) override { return false; }

  bool CreateDirectory(const std::string& path) override {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  DirectoryAccess CreateAccess(const std::string& directory) override {
    return ::access(directory.c_str(), W_OK | X_OK) == 0 ? DirectoryAccess::Writable
                                                         : DirectoryAccess::Denied;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace selko

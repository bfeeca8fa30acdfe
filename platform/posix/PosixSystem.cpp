// The registry and system seams on POSIX. There is no registry and no version resource here:
// writes report that the key cannot be opened and lookups find no key, as on a system where
// the module has no access. Processes run through the shell.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/NativePlatform.h"

namespace selko {
namespace {

class PosixRegistry final : public Registry {
 public:
  bool WriteString(RootKey, const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  std::optional<std::string> ReadClassesRootDefault(const std::string&) override {
    return std::nullopt;
  }
};

class PosixSystem final : public System {
 public:
  std::string ExecutablePath() override {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  std::string CommandLine() override { return {}; }
  int WindowsMajorVersion() override { return 0; }
  std::string WindowsDirectory() override { return "/"; }
  std::optional<std::string> ReadOwnResource(const std::string&) override { return std::nullopt; }
  std::unique_ptr<VersionInfo> LoadVersionInfo(const std::string&) override { return nullptr; }

  void Pause(int milliseconds) override { ::usleep(static_cast<useconds_t>(milliseconds) * 1000); }

  bool StartProcess(const std::string& commandLine, bool wait) override {
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (wait) {
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    return true;
  }
};

}  // namespace

Registry& NativeRegistry() {
  static PosixRegistry registry;
  return registry;
}

System& NativeSystem() {
  static PosixSystem system;
  return system;
}

Platform NativePlatform() { return Platform{NativeFileSystem(), NativeRegistry(), NativeSystem()}; }

}  // namespace selko

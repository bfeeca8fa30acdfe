// The registry and system seams on POSIX. There is no registry and no version resource here:
// writes report that the key cannot be opened and lookups find no key, as on a system where
// the module has no access.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <set>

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

// Markers of this process, by name; a native run has no other process to share them with.
std::set<std::string>& HeldMarkers() {
  static std::set<std::string> markers;
  return markers;
}

class PosixRunMarker final : public RunMarker {
 public:
  explicit PosixRunMarker(std::string name) : name_(std::move(name)) {
    HeldMarkers().insert(name_);
  }
  ~PosixRunMarker() override { HeldMarkers().erase(name_); }

 private:
  std::string name_;
};

class PosixProcesses final : public Processes {
 public:
  uint32_t ProcessId() override { return static_cast<uint32_t>(::getpid()); }

  std::string ExecutablePath() override {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

  std::string CommandLine() override { return {}; }

  // The paths here are bytes, taken as they stand.
  bool OwnNamesAreText() override { return true; }

  std::optional<std::string> ReadOwnResource(const std::string&) override { return std::nullopt; }

  std::unique_ptr<RunMarker> ClaimRunMarker(const std::string& name) override {
    if (HeldMarkers().count(name)) return nullptr;
    return std::make_unique<PosixRunMarker>(name);
  }

  // A Windows command line (a quoted program path, an association's open command) names no
  // program here, and handing it to a shell would let the document's name become shell syntax:
  // native runs start nothing, as the system does for a command line it cannot start.
  ProcessStart StartProcess(const std::string& program, const std::string&, bool) override {
    return {false, program, "No Windows programs run here."};
  }

  ProcessStart StartProcessIn(const std::string& program, const std::string& commandLine,
                              const std::string&, bool wait) override {
    return StartProcess(program, commandLine, wait);
  }

  ProcessStart StartElevated(const std::string& program, const std::string&, const std::string&,
                             bool) override {
    return {false, program, "No Windows programs run here."};
  }

  std::optional<std::string> FindSystemProgram(const std::string&) override { return std::nullopt; }
};

class PosixShell final : public Shell {
 public:
  std::optional<std::string> AssociatedOpenCommand(const std::string&) override {
    return std::nullopt;
  }

  // Windows' percent syntax means nothing to a POSIX system, whose variables do not hold the
  // folders that Windows commands name: text stays as it is.
  std::string ExpandEnvironment(const std::string& text) override { return text; }

  std::string WindowsDirectory() override { return "/"; }

  bool IsDangerousType(const std::string&) override { return false; }

  std::unique_ptr<VersionInfo> LoadVersionInfo(const std::string&) override { return nullptr; }
};

class PosixSession final : public Session {
 public:
  int WindowsMajorVersion() override { return 0; }

  // Native runs have no per-user folder of their own: documents stay beside the module.
  std::string LocalAppDataDirectory() override { return {}; }

  // Native runs show no windows.
  std::vector<VisibleWindow> VisibleWindows() override { return {}; }

  uint64_t Milliseconds() override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  }

  void Pause(int milliseconds) override { ::usleep(static_cast<useconds_t>(milliseconds) * 1000); }
};

}  // namespace

Registry& NativeRegistry() {
  static PosixRegistry registry;
  return registry;
}

Processes& NativeProcesses() {
  static PosixProcesses processes;
  return processes;
}

Shell& NativeShell() {
  static PosixShell shell;
  return shell;
}

Session& NativeSession() {
  static PosixSession session;
  return session;
}

}  // namespace selko

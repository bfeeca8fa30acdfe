// The processes and the session of one process of the edit-safety sweep: what the flows ask is
// answered by a FakeSystem, except the run markers, which all processes share on the Disk and
// which a process's end releases. Marker claims, pauses and process starts count in the
// process's operation index and fail or end the process as its plan says. The shell, which the
// sweep never fails, is the FakeSystem itself.
#pragma once

#include "support/FakePlatform.h"
#include "support/SweepFileSystem.h"

namespace selko::test {

class SweepSystem final : public Processes, public Session {
 public:
  SweepSystem(FakeSystem& fake, Disk& disk, Process& process)
      : fake_(fake), disk_(disk), process_(process) {}

  uint32_t ProcessId() override { return process_.Id(); }
  std::unique_ptr<RunMarker> ClaimRunMarker(const std::string& name) override {
    Step step(process_, OpKind::ClaimMarker, name);
    if (!step.Goes() || disk_.markers.count(name)) return nullptr;
    disk_.markers[name] = process_.Id();
    return std::make_unique<Marker>(disk_, name, process_.Id());
  }
  // A pause that fails is cut short: it returns at once.
  void Pause(int milliseconds) override {
    Step step(process_, OpKind::Pause);
    if (step.Goes()) fake_.Pause(milliseconds);
  }
  ProcessStart StartProcess(const std::string& program, const std::string& commandLine,
                            bool wait) override {
    Step step(process_, OpKind::StartProcess, program);
    if (!step.Goes()) return {false, program, "The system refused to start the process."};
    return fake_.StartProcess(program, commandLine, wait);
  }
  ProcessStart StartProcessIn(const std::string& program, const std::string& commandLine,
                              const std::string& currentDirectory, bool wait) override {
    Step step(process_, OpKind::StartProcess, program);
    if (!step.Goes()) return {false, program, "The system refused to start the process."};
    return fake_.StartProcessIn(program, commandLine, currentDirectory, wait);
  }
  ProcessStart StartElevated(const std::string& program, const std::string& parameters,
                             const std::string& currentDirectory, bool wait) override {
    Step step(process_, OpKind::StartProcess, program);
    if (!step.Goes()) return {false, program, "The system refused to start the process."};
    return fake_.StartElevated(program, parameters, currentDirectory, wait);
  }

  std::string ExecutablePath() override { return fake_.ExecutablePath(); }
  std::string CommandLine() override { return fake_.CommandLine(); }
  bool OwnNamesAreText() override { return fake_.OwnNamesAreText(); }
  int WindowsMajorVersion() override { return fake_.WindowsMajorVersion(); }
  std::optional<std::string> ReadOwnResource(const std::string& name) override {
    return fake_.ReadOwnResource(name);
  }
  uint64_t Milliseconds() override { return fake_.Milliseconds(); }
  std::optional<std::string> FindSystemProgram(const std::string& name) override {
    return fake_.FindSystemProgram(name);
  }
  std::string LocalAppDataDirectory() override { return fake_.LocalAppDataDirectory(); }
  // An ended process sees no windows: its code may go on, but reaches nothing any more.
  std::vector<VisibleWindow> VisibleWindows() override {
    if (process_.Ended()) return {};
    return fake_.VisibleWindows();
  }

 private:
  // Released when its owner lets it go, unless the process's end has released it already.
  struct Marker final : RunMarker {
    Marker(Disk& disk, std::string name, uint32_t process)
        : disk(disk), name(std::move(name)), process(process) {}
    ~Marker() override {
      auto held = disk.markers.find(name);
      if (held != disk.markers.end() && held->second == process) disk.markers.erase(held);
    }
    Disk& disk;
    std::string name;
    uint32_t process;
  };

  FakeSystem& fake_;
  Disk& disk_;
  Process& process_;
};

}  // namespace selko::test

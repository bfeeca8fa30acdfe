// Recording fakes of the system, registry and dialog seams, for tests that must see a call or
// make one fail. Files stay real: tests pair these with the native file system on a temporary
// folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/run/Dialog.h"
#include "base/AsciiText.h"
#include "base/Error.h"
#include "base/Texts.h"
#include "platform/Platform.h"

namespace selko::test {

class FakeVersionInfo final : public VersionInfo {
 public:
  explicit FakeVersionInfo(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  std::optional<std::string> Query(const std::string& subBlock) override {
    auto found = values_.find(subBlock);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

// A process that the module started without waiting for it. `runs` is asked at each wait, as
// the application goes on meanwhile, and the process has ended once it says false; without it
// the process has ended by the time its start returns. Each wait moves `clock` on, when given.
class FakeProcess final : public StartedProcess {
 public:
  FakeProcess(std::function<bool()> runs, uint64_t* clock)
      : runs_(std::move(runs)), clock_(clock) {}
  bool EndsWithin(int milliseconds) override {
    if (clock_) *clock_ += static_cast<uint64_t>(milliseconds);
    return !runs_ || !runs_();
  }

 private:
  std::function<bool()> runs_;
  uint64_t* clock_;
};

// Answers for this process, the shell and the session alike, so that a test sets up one object.
class FakeSystem final : public Processes, public Shell, public Session {
 public:
  std::string executablePath;
  std::string commandLine = "\"module.exe\"";
  int majorVersion = 10;
  std::string windowsDirectory = "C:\\WINDOWS";
  std::optional<std::string> ownResource;
  // Version resources by file name: query path -> bytes.
  std::map<std::string, std::map<std::string, std::string>> versionInfo;
  // Started command lines, with their wait flags, and the exact program asked for (empty when
  // the command line names it).
  std::vector<std::pair<std::string, bool>> started;
  std::vector<std::string> startedPrograms;
  // Runs while a started process "runs"; return false to act as if the system refused.
  std::function<bool(const std::string&)> onStart;
  // The reason given when the system refuses a start.
  std::string startFailureReason = "The system cannot find the file specified.";
  // Programs of the system folders and PATH, by bare name.
  std::map<std::string, std::string> systemPrograms;
  // Extensions that the system rates as dangerous.
  std::set<std::string> dangerousTypes;
  std::string localAppData;

  uint32_t processId = 4242;
  std::set<std::string> heldMarkers;
  struct FakeMarker final : RunMarker {
    FakeMarker(std::set<std::string>& held, std::string name) : held(held), name(std::move(name)) {
      held.insert(this->name);
    }
    ~FakeMarker() override { held.erase(name); }
    std::set<std::string>& held;
    std::string name;
  };
  uint32_t ProcessId() override { return processId; }
  // Runs after every refused claim, with the marker's name, as the holder would go on meanwhile.
  std::function<void(const std::string&)> onRefusedClaim;
  std::unique_ptr<RunMarker> ClaimRunMarker(const std::string& name) override {
    if (heldMarkers.count(name)) {
      if (onRefusedClaim) onRefusedClaim(name);
      return nullptr;
    }
    return std::make_unique<FakeMarker>(heldMarkers, name);
  }
  std::string ExecutablePath() override { return executablePath; }
  std::string CommandLine() override { return commandLine; }
  bool ownNamesAreText = true;
  bool OwnNamesAreText() override { return ownNamesAreText; }
  int WindowsMajorVersion() override { return majorVersion; }
  std::string WindowsDirectory() override { return windowsDirectory; }
  std::optional<std::string> ReadOwnResource(const std::string&) override { return ownResource; }
  std::unique_ptr<VersionInfo> LoadVersionInfo(const std::string& file) override {
    auto found = versionInfo.find(file);
    if (found == versionInfo.end()) return nullptr;
    return std::make_unique<FakeVersionInfo>(found->second);
  }
  // The steady clock: pauses move it on, and so does every started process by
  // `processRunsMilliseconds` (an application that the user works in for a while).
  uint64_t now = 0;
  uint64_t processRunsMilliseconds = 60000;
  uint64_t Milliseconds() override { return now; }
  std::vector<int> pauses;
  // Runs during every pause, as another process would meanwhile.
  std::function<void()> onPause;
  void Pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    now += static_cast<uint64_t>(milliseconds);
    if (onPause) onPause();
  }
  ProcessStart StartProcess(const std::string& program, const std::string& line,
                            bool wait) override {
    return StartProcessIn(program, line, {}, wait);
  }
  // The current directory of each start, empty for the module's own.
  std::vector<std::string> startedDirectories;
  // Command lines whose program asks for an administrator's rights: the system does not start
  // them but through StartElevated.
  std::set<std::string> needElevation;
  ProcessStart StartProcessIn(const std::string& program, const std::string& line,
                              const std::string& currentDirectory, bool wait) override {
    started.emplace_back(line, wait);
    startedPrograms.push_back(program);
    startedDirectories.push_back(currentDirectory);
    if (needElevation.count(line)) {
      ProcessStart refused{false, program, "The requested operation requires elevation."};
      refused.elevationRequired = true;
      return refused;
    }
    now += processRunsMilliseconds;
    if (onStart && !onStart(line)) return {false, program, startFailureReason};
    return Started(program, wait);
  }
  // Whether a start that does not wait gives a process (the shell's may give none), and what
  // that process does while the module waits for it (FakeProcess).
  bool startGivesProcess = true;
  std::function<bool()> applicationRuns;
  ProcessStart Started(const std::string& program, bool wait) {
    ProcessStart start{true, program, {}};
    if (!wait && startGivesProcess)
      start.process = std::make_unique<FakeProcess>(applicationRuns, &now);
    return start;
  }
  struct ElevatedStart {
    std::string program, parameters, currentDirectory;
    bool wait;
    bool operator==(const ElevatedStart&) const = default;
  };
  std::vector<ElevatedStart> elevatedStarts;
  // The user's answer at the consent prompt.
  bool elevationConfirmed = true;
  ProcessStart StartElevated(const std::string& program, const std::string& parameters,
                             const std::string& currentDirectory, bool wait) override {
    elevatedStarts.push_back({program, parameters, currentDirectory, wait});
    if (!elevationConfirmed) return {false, program, "The operation was canceled by the user."};
    now += processRunsMilliseconds;
    if (onStart && !onStart(program + " " + parameters))
      return {false, program, startFailureReason};
    return Started(program, wait);
  }
  // The module's environment, names in any case, as the system keeps it.
  std::map<std::string, std::string> environment = {{"SystemRoot", "C:\\WINDOWS"},
                                                    {"ProgramFiles", "C:\\Program Files"}};
  // The system's expansion: a name between two percent signs that is set (in any ASCII case)
  // gives way to its value; a name that is not set stays with both its percent signs, and a
  // percent sign without a partner stays as it is.
  std::string ExpandEnvironment(const std::string& text) override {
    std::string expanded;
    size_t at = 0;
    for (;;) {
      const size_t open = text.find('%', at);
      const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
      if (close == std::string::npos) break;
      const std::string* value = Variable(text.substr(open + 1, close - open - 1));
      expanded += value ? text.substr(at, open - at) + *value : text.substr(at, close + 1 - at);
      at = close + 1;
    }
    return expanded + text.substr(at);
  }
  // Open commands as the shell finds them (the user's own choice of application) by extension.
  std::map<std::string, std::string> shellOpenCommands;
  std::optional<std::string> AssociatedOpenCommand(const std::string& extension) override {
    auto found = shellOpenCommands.find(extension);
    if (found == shellOpenCommands.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> FindSystemProgram(const std::string& name) override {
    auto found = systemPrograms.find(name);
    if (found == systemPrograms.end()) return std::nullopt;
    return found->second;
  }
  bool IsDangerousType(const std::string& extension) override {
    return dangerousTypes.count(extension) != 0;
  }
  std::string LocalAppDataDirectory() override { return localAppData; }
  // The visible windows, as an editor would show them: `windows` with the identities that a test
  // gives them, then one window for each of `windowTitles`, which another title makes another
  // window.
  std::vector<VisibleWindow> windows;
  std::vector<std::string> windowTitles;
  std::vector<VisibleWindow> VisibleWindows() override {
    std::vector<VisibleWindow> visible = windows;
    for (const std::string& title : windowTitles)
      visible.push_back({std::hash<std::string>{}(title) | (uint64_t{1} << 63), title});
    return visible;
  }

 private:
  const std::string* Variable(const std::string& name) const {
    for (const auto& [key, value] : environment)
      if (!name.empty() && AsciiLowerCased(key) == AsciiLowerCased(name)) return &value;
    return nullptr;
  }
};

class FakeRegistry final : public Registry {
 public:
  struct Write {
    RootKey root;
    std::string keyPath, valueName, data;
  };
  std::vector<Write> writes;
  bool keyOpens = true;
  bool valueWriteFails = false;
  // HKEY_CLASSES_ROOT keys and their default values; a key absent here does not open.
  std::map<std::string, std::string> classesRoot;
  // Keys whose default value is not text.
  std::vector<std::string> nonTextDefaults;

  bool WriteString(RootKey root, const std::string& keyPath, const std::string& valueName,
                   const std::string& data) override {
    if (!keyOpens) return false;
    if (valueWriteFails) throw Error(texts::SetDataError(valueName));
    writes.push_back({root, keyPath, valueName, data});
    return true;
  }
  std::optional<std::string> ReadClassesRootDefault(const std::string& keyPath) override {
    for (const auto& key : nonTextDefaults)
      if (key == keyPath) throw Error(texts::InvalidDataTypeError(keyPath));
    auto found = classesRoot.find(keyPath);
    if (found == classesRoot.end()) return std::nullopt;
    return found->second;
  }
};

class FakeDialog final : public Dialog {
 public:
  std::string typed;
  std::vector<std::string> errors;
  std::vector<std::string>
      events;  // "focus", "hide", "close", "terminate", "process", "font:<name>"
  std::function<void(const std::string&)> onError;

  std::string PasswordText() override { return typed; }
  void ShowError(const std::string& text) override {
    errors.push_back(text);
    events.push_back("error");
    if (onError) onError(text);
  }
  std::vector<std::string> notices;
  std::function<void()> onNotice;
  void ShowNotice(const std::string& text) override {
    notices.push_back(text);
    events.push_back("notice");
    if (onNotice) onNotice();
  }
  // A notice that may close by itself is asked whether it is still shown this many times, each
  // after `onNoticeLook`, before the user presses OK; `noticeClosedItself` tells that it closed
  // first.
  int noticeLooksBeforeOK = 0;
  std::function<void()> onNoticeLook;
  bool noticeClosedItself = false;
  void ShowNoticeWhile(const std::string& text, std::function<bool()> shown) override {
    ShowNotice(text);
    for (int look = 0; look < noticeLooksBeforeOK && !noticeClosedItself; ++look) {
      if (onNoticeLook) onNoticeLook();
      noticeClosedItself = !shown();
    }
  }
  std::vector<std::string> warnings;
  bool answerYes = false;
  bool AskWarning(const std::string& text) override {
    warnings.push_back(text);
    events.push_back("warning");
    return answerYes;
  }
  std::vector<std::string> faults;
  void ShowFault(const std::string& text) override {
    faults.push_back(text);
    events.push_back("fault");
  }
  void FocusPassword() override { events.push_back("focus"); }
  void Hide() override { events.push_back("hide"); }
  // Each piece of work as the flows report it: the (done, total) pairs, in order. Events
  // "work" and "worked" mark its beginning and end.
  std::vector<std::vector<std::pair<int64_t, int64_t>>> works;
  // Runs at every report of progress.
  std::function<void()> onProgress;
  struct FakeWork final : Progress {
    FakeWork(FakeDialog& dialog) : dialog(dialog), index(dialog.works.size()) {
      dialog.works.emplace_back();
      dialog.events.push_back("work");
    }
    ~FakeWork() override { dialog.events.push_back("worked"); }
    void Advance(int64_t done, int64_t total) override {
      dialog.works[index].emplace_back(done, total);
      if (dialog.onProgress) dialog.onProgress();
    }
    FakeDialog& dialog;
    size_t index;
  };
  std::unique_ptr<Progress> BeginWork() override { return std::make_unique<FakeWork>(*this); }
  void Close() override { events.push_back("close"); }
  void Terminate() override { events.push_back("terminate"); }
  void ProcessMessages() override { events.push_back("process"); }
  void SetFontName(const std::string& name) override { events.push_back("font:" + name); }
  // Documents handed to the shell, and whether it gives a process (FakeProcess, which has ended
  // by the time the start returns).
  std::vector<std::string> shellOpened;
  bool shellGivesProcess = true;
  // Runs while the shell's application "has" the document.
  std::function<void()> dialogOpenHook;
  std::unique_ptr<StartedProcess> OpenWithShell(const std::string& document) override {
    shellOpened.push_back(document);
    if (dialogOpenHook) dialogOpenHook();
    events.push_back("shell");
    if (!shellGivesProcess) return nullptr;
    return std::make_unique<FakeProcess>(nullptr, nullptr);
  }

  bool Saw(const std::string& event) const {
    for (const auto& e : events)
      if (e == event) return true;
    return false;
  }
};

}  // namespace selko::test

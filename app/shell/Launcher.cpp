#include "app/shell/Launcher.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/shell/CommandLine.h"
#include "base/AsciiText.h"
#include "base/PathRules.h"
#include "base/Texts.h"

namespace selko {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Where an unquoted program that starts at `begin` may end: behind each ".exe", in any case,
// that a blank or the end of the line follows. A path holds no double quote, so the program ends
// before the first one, the one of a quoted argument.
std::vector<size_t> ExeEnds(std::string_view line, size_t begin) {
  constexpr std::string_view kExe = ".exe";
  const size_t limit = std::min(line.find('"'), line.size());
  std::vector<size_t> ends;
  for (size_t at = begin; at + kExe.size() <= limit; ++at) {
    const size_t end = at + kExe.size();
    if (AsciiLowerCased(line.substr(at, kExe.size())) == kExe &&
        (end == line.size() || IsBlank(line[end])))
      ends.push_back(end);
  }
  return ends;
}

// The exact path of the program `program`: a name without a folder from the system's folders,
// a path with a folder when it is a full one and a file exists under it. A path relative to the
// current folder is never taken: that folder can be the one that a download landed in.
std::optional<std::string> Locate(const Platform& platform, const std::string& program) {
  if (IsBareProgramName(program)) return platform.processes.FindSystemProgram(program);
  const bool full = IsFullPath(program) || platform.files.IsLocalAbsolutePath(program);
  if (full && platform.files.FileExists(program)) return program;
  return std::nullopt;
}

bool HoldsBlank(std::string_view text) {
  return text.find_first_of(" \t") != std::string_view::npos;
}

}  // namespace

CommandProgram ResolveCommandProgram(const Platform& platform, const std::string& commandLine) {
  CommandProgram command{ProgramOfCommandLine(commandLine), {}, commandLine, {}};
  const size_t begin = std::min(commandLine.find_first_not_of(" \t"), commandLine.size());
  const bool quoted = begin < commandLine.size() && commandLine[begin] == '"';
  const std::vector<size_t> ends = quoted ? std::vector<size_t>{} : ExeEnds(commandLine, begin);
  if (ends.empty()) {
    if (IsBareProgramName(command.named)) {
      if (auto found = platform.processes.FindSystemProgram(command.named))
        command.path = *found;
      else
        command.refusal = texts::kProgramNotInSystemFolders;
    } else if (!quoted) {
      command.refusal = texts::kProgramNotFound;
    }
    return command;
  }
  for (const size_t end : ends) {
    const std::string program = commandLine.substr(begin, end - begin);
    if (auto found = Locate(platform, program)) {
      command.named = program;
      command.path = *found;
      if (HoldsBlank(program))
        command.commandLine = "\"" + program + "\"" + commandLine.substr(end);
      return command;
    }
  }
  command.named = commandLine.substr(begin, ends.front() - begin);
  command.refusal = IsBareProgramName(command.named) ? texts::kProgramNotInSystemFolders
                                                     : texts::kProgramNotFound;
  return command;
}

bool RunCommandLine(const Platform& platform, const std::string& commandLine, bool wait,
                    ProcessStart& start) {
  return RunCommandLineIn(platform, commandLine, {}, wait, start);
}

bool RunCommandLineIn(const Platform& platform, const std::string& commandLine,
                      const std::string& currentDirectory, bool wait, ProcessStart& start) {
  try {
    Processes& processes = platform.processes;
    const CommandProgram command = ResolveCommandProgram(platform, commandLine);
    if (!command.refusal.empty()) {
      start = {false, command.named, command.refusal};
      return true;
    }
    start =
        currentDirectory.empty()
            ? processes.StartProcess(command.path, command.commandLine, wait)
            : processes.StartProcessIn(command.path, command.commandLine, currentDirectory, wait);
    // A setup program is marked as one that needs an administrator; the system starts it only
    // after the user has confirmed, and only through the shell.
    if (!start.started && start.elevationRequired)
      start = processes.StartElevated(command.path.empty() ? command.named : command.path,
                                      ArgumentsOfCommandLine(command.commandLine), currentDirectory,
                                      wait);
    if (start.program.empty()) start.program = command.named;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace selko

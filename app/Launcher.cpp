#include "app/Launcher.h"

#include <optional>

#include "app/CommandLine.h"
#include "base/Texts.h"

namespace selko {

bool RunCommandLine(Processes& processes, const std::string& commandLine, bool wait,
                    ProcessStart& start) {
  return RunCommandLineIn(processes, commandLine, {}, wait, start);
}

bool RunCommandLineIn(Processes& processes, const std::string& commandLine,
                      const std::string& currentDirectory, bool wait, ProcessStart& start) {
  try {
    const std::string program = ProgramOfCommandLine(commandLine);
    std::string exactProgram;
    // The system would look for a bare name in the module's folder and the current folder
    // first, and the current folder can be the one that a download landed in.
    if (IsBareProgramName(program)) {
      const std::optional<std::string> found = processes.FindSystemProgram(program);
      if (!found) {
        start = {false, program, texts::kProgramNotInSystemFolders};
        return true;
      }
      exactProgram = *found;
    }
    start = currentDirectory.empty()
                ? processes.StartProcess(exactProgram, commandLine, wait)
                : processes.StartProcessIn(exactProgram, commandLine, currentDirectory, wait);
    // A setup program is marked as one that needs an administrator; the system starts it only
    // after the user has confirmed, and only through the shell.
    if (!start.started && start.elevationRequired)
      start = processes.StartElevated(exactProgram.empty() ? program : exactProgram,
                                      ArgumentsOfCommandLine(commandLine), currentDirectory, wait);
    if (start.program.empty()) start.program = program;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace selko

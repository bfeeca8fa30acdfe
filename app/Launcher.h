// Starting a command line as a new process, for the form's RunProcess and the runs.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

// Starts `commandLine` as a new process, waiting for it when `wait` is set. True when the call
// ran to its end, also when the system did not start the process, and `start` then says why;
// false only when a fault arose inside. A program named without a folder is looked for in the
// system's folders and PATH alone and started by the path found. A program that asks for an
// administrator's rights is started through the shell's elevated start, which asks the user. The
// command line itself goes to the process unchanged.
bool RunCommandLine(Processes& processes, const std::string& commandLine, bool wait,
                    ProcessStart& start);

// The same, with `currentDirectory` as the new process's current directory.
bool RunCommandLineIn(Processes& processes, const std::string& commandLine,
                      const std::string& currentDirectory, bool wait, ProcessStart& start);

}  // namespace selko

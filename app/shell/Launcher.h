// Starting a command line as a new process, for the form's RunProcess and the runs.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

// The program that a command line starts, found by the module so that the system is never left
// to search for it: the system reads an unquoted program only up to the first blank and tries the
// text before each blank in turn ("C:\Tools\My App\app.exe" first as "C:\Tools\My.exe"), so that
// whoever may write into an upper folder could put a program of their own in its way.
struct CommandProgram {
  // The program as the command line names it, for messages.
  std::string named;
  // The exact path of the program to start; empty for a quoted program named with its folder,
  // which the system reads as it stands.
  std::string path;
  // The command line to start: the one given, its program put between double quotes when it was
  // not and holds a blank, so that the program reads its own arguments as the command meant.
  std::string commandLine;
  // Why there is no program to start, empty when there is one.
  std::string refusal;
};

// Reads the program of `commandLine`:
// - a quoted program as it stands;
// - an unquoted one as the text up to and including an ".exe" (in any case) that a blank or the
//   end follows, the first such text that names an existing program, so that ".exe" inside a
//   folder's name does not end it;
// - an unquoted one without such an ".exe" only as a name without a folder (the system adds
//   ".exe" to it): one with a folder names no program that could be told from a planted one;
// - a program named without a folder from the system's folders and PATH alone, never from the
//   module's folder or the current one; one named with a folder only by its full path.
CommandProgram ResolveCommandProgram(const Platform& platform, const std::string& commandLine);

// Starts `commandLine` as a new process, waiting for it when `wait` is set; otherwise the process
// comes back in `start` (ProcessStart::process) when the system gave one. True when the call
// ran to its end, also when the process was not started, and `start` then says why; false only
// when a fault arose inside. The program is the one that ResolveCommandProgram finds, started by
// its path with the command line that it gives. A program that asks for an administrator's rights
// is started through the shell's elevated start, which asks the user.
bool RunCommandLine(const Platform& platform, const std::string& commandLine, bool wait,
                    ProcessStart& start);

// The same, with `currentDirectory` as the new process's current directory.
bool RunCommandLineIn(const Platform& platform, const std::string& commandLine,
                      const std::string& currentDirectory, bool wait, ProcessStart& start);

}  // namespace selko

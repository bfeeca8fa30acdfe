// The command that opens a released document with the application associated with its
// extension.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

// The default value of <class>\shell\open\command in HKEY_CLASSES_ROOT, where the class is the
// default value of the extension's key, or the extension itself when that key does not open.
// Empty when there is none.
std::string FindClassOpenCommand(Registry& registry, const std::string& extension);

// The open command that the shell uses for files of `extension`, which honours the user's own
// choice of application and a choice made by policy; the class's open command
// (FindClassOpenCommand) when the shell gives none. Empty when there is none.
std::string FindOpenCommand(Shell& shell, Registry& registry, const std::string& extension);

// Makes the command line from an open command: the quoted document in place of the first
// "%1", else the first "%L", else behind a blank; lower-cased (ASCII capitals only); the first
// "%systemroot%" replaced by the Windows directory; every run of double quotes shrunk to one.
std::string BuildOpenCommand(const std::string& openCommand, const std::string& document,
                             const std::string& windowsDirectory);

// The command line that opens `document`: every environment variable of `openCommand` that is
// set replaced by its value, in any type of registry value, before the document's path goes in
// (which may hold percent signs of its own); then made by BuildOpenCommand.
std::string OpenCommandLine(Shell& shell, const std::string& openCommand,
                            const std::string& document);

// The program of `commandLine` when the system would look for it from the current folder: named
// with a folder, but not by its full path ("apps\ed.exe", or a variable that is not set,
// "%NoSuchFolder%\ed.exe"). Empty when the program is named by its full path, or by a bare name
// that the launcher looks for in the system's folders alone.
std::string PartialProgramPath(const std::string& commandLine);

}  // namespace selko

// The command that opens a released document with the application associated with its
// extension.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

// The default value of <class>\shell\open\command in HKEY_CLASSES_ROOT, where the class is the
// default value of the extension's key, or the extension itself when that key does not open.
// Empty when there is none.
std::string FindOpenCommand(Registry& registry, const std::string& extension);

// Makes the command line from an open command: the quoted document in place of the first
// "%1", else the first "%L", else behind a blank; lower-cased (ASCII capitals only); the first
// "%systemroot%" replaced by the Windows directory; every run of double quotes shrunk to one.
std::string BuildOpenCommand(const std::string& openCommand, const std::string& document,
                             const std::string& windowsDirectory);

}  // namespace selko

// The command line's arguments as the module reads them, in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace selko {

// The first argument after the program name: arguments are separated by blanks (and other
// bytes up to 32) outside double quotes, and the quotes are removed. Empty when there is none.
std::string FirstArgument(std::string_view commandLine);

// The program that a command line names, read as the system reads it when no program is given
// apart: the text between the leading double quotes, or up to the first blank.
std::string ProgramOfCommandLine(std::string_view commandLine);

// True when `program` names no folder or drive, so that the system would search for it, the
// module's folder and the current folder first.
bool IsBareProgramName(std::string_view program);

// What follows the program in a command line, as ProgramOfCommandLine reads the program, without
// the blanks in between.
std::string ArgumentsOfCommandLine(std::string_view commandLine);

}  // namespace selko

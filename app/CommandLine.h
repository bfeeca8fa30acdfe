// The command line's arguments as the module reads them.
#pragma once

#include <string>
#include <string_view>

namespace selko {

// The first argument after the program name: arguments are separated by blanks (and other
// bytes up to 32) outside double quotes, and the quotes are removed. Empty when there is none.
std::string FirstArgument(std::string_view commandLine);

}  // namespace selko

#include "app/CommandLine.h"

namespace selko {
namespace {

// Reads one argument starting at `pos`, past leading separators; moves `pos` behind it.
std::string NextArgument(std::string_view line, size_t& pos) {
  while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= ' ') ++pos;
  std::string argument;
  bool quoted = false;
  for (; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {
      break;
    } else {
      argument += c;
    }
  }
  return argument;
}

}  // namespace

std::string FirstArgument(std::string_view commandLine) {
  size_t pos = 0;
  NextArgument(commandLine, pos);  // the program name
  return NextArgument(commandLine, pos);
}

}  // namespace selko

#include "app/shell/CommandLine.h"

#include <algorithm>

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

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Where the program of a command line begins and ends, its quotes left out.
void FindProgram(std::string_view commandLine, size_t& begin, size_t& end) {
  size_t pos = 0;
  while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  if (pos < commandLine.size() && commandLine[pos] == '"') {
    begin = pos + 1;
    end = std::min(commandLine.find('"', begin), commandLine.size());
    return;
  }
  begin = end = pos;
  while (end < commandLine.size() && !IsBlank(commandLine[end])) ++end;
}

}  // namespace

std::string FirstArgument(std::string_view commandLine) {
  size_t pos = 0;
  NextArgument(commandLine, pos);  // the program name
  return NextArgument(commandLine, pos);
}

std::string ProgramOfCommandLine(std::string_view commandLine) {
  size_t begin = 0, end = 0;
  FindProgram(commandLine, begin, end);
  return std::string(commandLine.substr(begin, end - begin));
}

std::string ArgumentsOfCommandLine(std::string_view commandLine) {
  size_t begin = 0, end = 0;
  FindProgram(commandLine, begin, end);
  size_t pos = end < commandLine.size() && commandLine[end] == '"' ? end + 1 : end;
  while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  return std::string(commandLine.substr(pos));
}

bool IsBareProgramName(std::string_view program) {
  // In UTF-8 no byte of a character beyond ASCII equals a separator.
  return !program.empty() && program.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace selko

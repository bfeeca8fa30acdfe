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

std::string ProgramOfCommandLine(std::string_view commandLine) {
  size_t pos = 0;
  while (pos < commandLine.size() && (commandLine[pos] == ' ' || commandLine[pos] == '\t')) ++pos;
  if (pos < commandLine.size() && commandLine[pos] == '"') {
    size_t end = commandLine.find('"', pos + 1);
    if (end == std::string_view::npos) end = commandLine.size();
    return std::string(commandLine.substr(pos + 1, end - pos - 1));
  }
  size_t end = pos;
  while (end < commandLine.size() && commandLine[end] != ' ' && commandLine[end] != '\t') ++end;
  return std::string(commandLine.substr(pos, end - pos));
}

bool IsBareProgramName(std::string_view program) {
  // In UTF-8 no byte of a character beyond ASCII equals a separator.
  return !program.empty() && program.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace selko

#include "app/shell/OpenCommand.h"

#include <optional>

#include "app/shell/CommandLine.h"
#include "base/AsciiText.h"
#include "base/PathRules.h"

namespace selko {
namespace {

void ReplaceFirst(std::string& text, const std::string& pattern, const std::string& by) {
  if (size_t at = text.find(pattern); at != std::string::npos) text.replace(at, pattern.size(), by);
}

// `text` with every "%name%" whose name the system has a value for replaced by that value, the
// system expanding one variable at a time: in one pass over the whole text, a percent sign that
// opens no variable, as in the quoted "%1" of `"%1" "%UserProfile%\x"`, would take the next one
// as its partner, and the variable behind it would stay.
std::string ExpandVariables(Shell& shell, const std::string& text) {
  std::string expanded = text;
  size_t open = expanded.find('%');
  while (open != std::string::npos) {
    const size_t close = expanded.find('%', open + 1);
    if (close == std::string::npos) break;
    const std::string variable = expanded.substr(open, close + 1 - open);
    const std::string value = shell.ExpandEnvironment(variable);
    if (value == variable) {
      open = close;
    } else {
      expanded.replace(open, variable.size(), value);
      open = expanded.find('%', open + value.size());
    }
  }
  return expanded;
}

}  // namespace

std::string FindClassOpenCommand(Registry& registry, const std::string& extension) {
  std::string className = extension;
  if (auto value = registry.ReadClassesRootDefault(extension)) className = *value;
  if (className.empty()) return {};
  return registry.ReadClassesRootDefault(className + "\\shell\\open\\command").value_or("");
}

std::string FindOpenCommand(Shell& shell, Registry& registry, const std::string& extension) {
  const std::optional<std::string> shellCommand = shell.AssociatedOpenCommand(extension);
  if (shellCommand && !shellCommand->empty()) return *shellCommand;
  return FindClassOpenCommand(registry, extension);
}

std::string BuildOpenCommand(const std::string& openCommand, const std::string& document,
                             const std::string& windowsDirectory) {
  const std::string quoted = "\"" + document + "\"";
  std::string line = openCommand;
  if (line.find("%1") != std::string::npos) {
    ReplaceFirst(line, "%1", quoted);
  } else if (line.find("%L") != std::string::npos) {
    ReplaceFirst(line, "%L", quoted);
  } else {
    line += " " + quoted;
  }
  line = AsciiLowerCased(line);
  ReplaceFirst(line, "%systemroot%", windowsDirectory);
  for (size_t at; (at = line.find("\"\"")) != std::string::npos;) line.erase(at, 1);
  return line;
}

std::string OpenCommandLine(Shell& shell, const std::string& openCommand,
                            const std::string& document) {
  return BuildOpenCommand(ExpandVariables(shell, openCommand), document, shell.WindowsDirectory());
}

std::string PartialProgramPath(const std::string& commandLine) {
  const std::string program = ProgramOfCommandLine(commandLine);
  return IsBareProgramName(program) || IsFullPath(program) ? std::string() : program;
}

}  // namespace selko

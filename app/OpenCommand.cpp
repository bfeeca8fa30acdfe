/*
 * Looks up the command registered for a file extension and, as a separate step that works on text
 * alone, fits a document's path into such a command.
 */
#include "app/OpenCommand.h"

#include "base/AsciiText.h"

namespace selko {
namespace {

void ReplaceFirst(std::string& text, const std::string& pattern, const std::string& by) {
  if (size_t at = text.find(pattern); at != std::string::npos) text.replace(at, pattern.size(), by);
}

}  // namespace

std::string FindOpenCommand(Registry& registry, const std::string& extension) {
  std::string className = extension;
  if (auto value = registry.ReadClassesRootDefault(extension)) className = *value;
  if (className.empty()) return {};
  return registry.ReadClassesRootDefault(className + "\\shell\\open\\command").value_or("");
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
  // The document's path is lower-cased too. This comes before the next search so that
  // "%SystemRoot%" matches in whatever case it was registered; the directory put in keeps its own
  // case.
  line = AsciiLowerCased(line);
  ReplaceFirst(line, "%systemroot%", windowsDirectory);
  // A template with "%1" already in quotes now holds ""d:\a.doc""; each pass drops one quote of a
  // pair, which leaves "d:\a.doc".
  for (size_t at; (at = line.find("\"\"")) != std::string::npos;) line.erase(at, 1);
  return line;
}

}  // namespace selko

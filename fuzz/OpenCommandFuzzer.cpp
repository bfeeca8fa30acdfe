// libFuzzer target: arbitrary bytes as the open command that the registry associates with a
// document's extension, the document's path and the Windows directory (the three separated by
// zero bytes, which registry text cannot hold), given to BuildOpenCommand. Checks that the
// command line holds no run of double quotes and that it names the document exactly once when
// the open command names no placeholder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/OpenCommand.h"
#include "base/AsciiText.h"
#include "fuzz/FuzzCheck.h"

using selko::fuzz::Check;

namespace {

std::vector<std::string> SplitAtZeros(const std::string& input, size_t parts) {
  std::vector<std::string> fields(parts);
  size_t field = 0;
  for (char c : input) {
    if (c == '\0' && field + 1 < parts)
      ++field;
    else
      fields[field] += c;
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = SplitAtZeros(std::string(reinterpret_cast<const char*>(data), size), 3);
  const std::string& openCommand = fields[0];
  const std::string& document = fields[1];
  const std::string& windowsDirectory = fields[2];

  const std::string line = selko::BuildOpenCommand(openCommand, document, windowsDirectory);
  Check(line.find("\"\"") == std::string::npos, "command line keeps a run of quotes");
  Check(line.size() <= openCommand.size() + document.size() + 3 + windowsDirectory.size(),
        "command line longer than its parts");

  // A command without placeholders, quotes, percent signs or capitals gets the quoted
  // document (not empty, or its two quotes would shrink to one) behind a blank, and nothing
  // else changes.
  const bool plain =
      !document.empty() && openCommand.find_first_of("%\"") == std::string::npos &&
      document.find_first_of("%\"") == std::string::npos &&
      selko::AsciiLowerCased(openCommand + " " + document) == openCommand + " " + document;
  if (plain)
    Check(line == openCommand + " \"" + document + "\"", "plain command not completed as is");
  return 0;
}

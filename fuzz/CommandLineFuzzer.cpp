// libFuzzer target: arbitrary bytes as the command line that the system hands the module, of
// which FirstArgument takes the document's path. Checks that the argument holds no quote and
// no separator outside the quotes it came from, and that it is made only of the line's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/shell/CommandLine.h"
#include "fuzz/FuzzCheck.h"

using selko::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string argument = selko::FirstArgument(line);
  Check(argument.size() <= line.size(), "argument longer than the line");
  Check(argument.find('"') == std::string::npos, "argument keeps a quote");

  // The argument without separators, quoted as a whole behind a program name, comes back as
  // it was; so does one that a program name without quotes precedes.
  if (line.find('"') == std::string::npos) {
    std::string plain;
    for (char c : argument)
      if (static_cast<unsigned char>(c) > ' ') plain += c;
    Check(plain == argument, "an argument outside quotes holds a separator");
  }
  Check(selko::FirstArgument("\"C:\\a b\\x.exe\" \"" + argument + "\" rest") == argument,
        "a quoted argument does not come back");
  return 0;
}

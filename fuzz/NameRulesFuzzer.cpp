// libFuzzer target: arbitrary bytes as the names that the name rules take apart: a path (UTF-8),
// a stored file name (code page 936), an extension. Checks the rules against each other: an
// extension is a suffix that is its own extension, in either encoding; a stored name's released
// extension is one that a path of it would have; a suffix judged safe keeps
// "TmpZuvFile" plus the suffix inside the folder and with that suffix as its extension;
// lower-casing and trimming are stable and keep the length or a substring, and lower-casing
// changes only the ASCII capitals outside double-byte characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/RunFiles.h"
#include "base/CodePage936Rules.h"
#include "base/PathRules.h"
#include "formats/NameRules.h"
#include "fuzz/FuzzCheck.h"

using selko::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);

  const std::string extension = selko::Extension(name);
  Check(extension.empty() || extension[0] == '.', "extension without its dot");
  Check(std::string_view(name).ends_with(extension), "extension is not a suffix of the name");
  Check(selko::Extension(extension) == extension, "an extension has another extension");

  const std::string storedExtension = selko::CodePage936Extension(name);
  Check(std::string_view(name).ends_with(storedExtension), "stored extension is not a suffix");
  Check(selko::CodePage936Extension(storedExtension) == storedExtension,
        "a stored extension has another extension");
  const std::string released = selko::ReleasedExtension(name);
  Check(released.empty() || released[0] == '.', "released extension without its dot");

  for (const std::string& suffix : {name, extension, released}) {
    if (!selko::IsSafeFileNameSuffix(suffix)) continue;
    const std::string released = "C:\\Module\\TmpZuvFile" + suffix;
    Check(selko::DirectoryOf(released) == "C:\\Module\\", "safe suffix leaves the folder");
    Check(selko::Extension(released) == suffix, "safe suffix is not the released extension");
    Check(suffix.empty() || (suffix.back() != ' ' && suffix.back() != '.'),
          "safe suffix ends in a blank or dot");
    for (char c : suffix)
      Check(static_cast<unsigned char>(c) >= 32, "safe suffix holds a control byte");
  }

  const std::string lower = selko::LowerCased(name);
  Check(lower.size() == name.size(), "lower-casing changed the length");
  std::vector<bool> singleByte(name.size());
  selko::ForEachSingleByte(name, [&](size_t i, unsigned char) { singleByte[i] = true; });
  for (size_t i = 0; i < lower.size(); ++i) {
    const auto was = static_cast<unsigned char>(name[i]);
    const auto now = static_cast<unsigned char>(lower[i]);
    if (singleByte[i] && was >= 'A' && was <= 'Z')
      Check(now == was - 'A' + 'a', "lower-cased text keeps a capital");
    else
      Check(now == was, "lower-casing changed a byte of a double-byte character or no capital");
  }
  Check(selko::IsProgramExtension(extension) ==
            selko::IsProgramExtension(selko::LowerCased(extension)),
        "program extension depends on case");

  const std::string trimmed = selko::Trimmed(name);
  Check(name.find(trimmed) != std::string::npos, "trimmed text is not part of the name");
  Check(selko::Trimmed(trimmed) == trimmed, "trimming is not stable");
  Check(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 32 &&
                            static_cast<unsigned char>(trimmed.back()) > 32),
        "trimmed text keeps a blank at an end");

  const std::string directory = selko::DirectoryOf(name);
  Check(std::string_view(name).starts_with(directory), "directory is not a prefix");
  Check(selko::PayloadPath(name).ends_with("zuv"), "payload path does not end in zuv");
  return 0;
}

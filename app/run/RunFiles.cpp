#include "app/run/RunFiles.h"

#include <cctype>

#include "base/AsciiText.h"
#include "base/HexDigits.h"
#include "base/PathRules.h"

namespace selko {
namespace {

// A run's released name continues the released document's name with a dot and the run number.
std::string RunNamePrefix() {
  return std::string(kReleasedDocumentName) + ".";
}
// Two dots after the run number: no released document has such a name, since an extension
// holds one dot only.
constexpr std::string_view kRecordSuffix = ".recovery.ini";

}  // namespace

std::string PayloadPath(std::string_view exePath) {
  std::string extension = Extension(exePath);
  return std::string(exePath.substr(0, exePath.size() - extension.size())) + "zuv";
}

std::string ProgramTarget(std::string_view containerPath) {
  return std::string(containerPath) + "e";
}

std::string RunDocumentName(uint32_t run) {
  return RunNamePrefix() + std::to_string(run);
}

std::string RunMarkerName(uint32_t run) {
  return "SelkoDecryption." + RunDocumentName(run);
}

std::string RunRecordName(uint32_t run) {
  return RunDocumentName(run) + std::string(kRecordSuffix);
}

std::string ReplacementPath(const std::string& containerPath, uint32_t run) {
  return containerPath + "." + std::to_string(run) + ".zuvtmp";
}

std::string ReplaceProbePath(const std::string& containerPath, uint32_t run) {
  return containerPath + "." + std::to_string(run) + ".zuvprobe";
}

std::string WriteBackMarkerName(FileSystem& files, const std::string& containerPath) {
  if (const std::optional<std::string> identity = files.Identity(containerPath))
    return "SelkoDecryption.WriteBack.File." + *identity;
  // A marker's name may not hold a backslash: the path goes in as its FNV-1a hash.
  uint64_t hash = 14695981039346656037u;
  for (unsigned char byte : AsciiLowerCased(containerPath)) hash = (hash ^ byte) * 1099511628211u;
  std::string name = "SelkoDecryption.WriteBack.Path.";
  AppendUpperHex(name, hash, 16);
  return name;
}

std::optional<uint32_t> RunOfReleasedName(const std::string& name) {
  // The system keeps a name's case as the last writer gave it.
  const std::string prefix = RunNamePrefix();
  if (AsciiLowerCased(name.substr(0, prefix.size())) != AsciiLowerCased(prefix))
    return std::nullopt;
  uint64_t id = 0;
  size_t i = prefix.size();
  const size_t digitsStart = i;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsStart < 10; ++i)
    id = id * 10 + static_cast<uint64_t>(name[i] - '0');
  // The number ends the name, or a character that is no letter or digit: the run's own names go
  // on with a dot, and the copies that editors save beside a document with a blank or a
  // bracket ("TmpZuvFile.4242 - Copy.png", "TmpZuvFile.4242 (2).doc").
  const bool endsThere = i == name.size() || !std::isalnum(static_cast<unsigned char>(name[i]));
  if (i == digitsStart || !endsThere || id > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(id);
}

bool IsRunDocumentName(const std::string& name, uint32_t run) {
  const std::string prefix = RunDocumentName(run);
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string extension = name.substr(prefix.size());
  return !extension.empty() && Extension(name) == extension && IsSafeFileNameSuffix(extension);
}

}  // namespace selko

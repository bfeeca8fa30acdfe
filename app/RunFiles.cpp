/*
 * Builds a run's document and marker names from its number and reads the number back from a file
 * name, with one shared prefix keeping both directions in step.
 */
#include "app/RunFiles.h"

#include "formats/NameRules.h"

namespace selko {
namespace {

// A run's released name continues the released document's name with a dot and the process id.
std::string RunNamePrefix() {
  return std::string(kReleasedDocumentName) + ".";
}

}  // namespace

std::string RunDocumentName(uint32_t processId) {
  return RunNamePrefix() + std::to_string(processId);
}

std::string RunMarkerName(uint32_t processId) {
  return "SelkoDecryption." + RunDocumentName(processId);
}

std::optional<uint32_t> RunOfReleasedName(const std::string& name) {
  const std::string prefix = RunNamePrefix();
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  uint64_t id = 0;
  size_t i = prefix.size();
  const size_t digitsStart = i;
  // Ten digits fit any 32-bit id and cannot overflow the 64-bit sum; an eleventh stays unread and
  // fails the check that follows.
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsStart < 10; ++i)
    id = id * 10 + static_cast<uint64_t>(name[i] - '0');
  // After the prefix, "4242" and "4242.doc" give 4242, while "4242x.doc", ".doc" and "4294967296",
  // one past the 32-bit range, give nullopt.
  const bool endsThere = i == name.size() || name[i] == '.';
  if (i == digitsStart || !endsThere || id > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(id);
}

}  // namespace selko

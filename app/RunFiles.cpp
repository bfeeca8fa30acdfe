#include "app/RunFiles.h"

#include <string_view>

namespace selko {
namespace {

constexpr std::string_view kReleasedPrefix = "TmpZuvFile.";

}  // namespace

std::string RunDocumentName(uint32_t processId) {
  return std::string(kReleasedPrefix) + std::to_string(processId);
}

std::string RunMarkerName(uint32_t processId) {
  return "SelkoDecryption." + RunDocumentName(processId);
}

std::optional<uint32_t> RunOfReleasedName(const std::string& name) {
  if (name.compare(0, kReleasedPrefix.size(), kReleasedPrefix) != 0) return std::nullopt;
  uint64_t id = 0;
  size_t i = kReleasedPrefix.size();
  const size_t digitsStart = i;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsStart < 10; ++i)
    id = id * 10 + static_cast<uint64_t>(name[i] - '0');
  const bool endsThere = i == name.size() || name[i] == '.';
  if (i == digitsStart || !endsThere || id > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(id);
}

}  // namespace selko

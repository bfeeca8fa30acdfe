#include "app/document/ReleaseFolder.h"

#include "base/PathRules.h"

namespace selko {
namespace {

constexpr char kPerUserFolderName[] = "Selko";

}  // namespace

std::string PerUserReleaseDirectory(Session& session) {
  const std::string base = session.LocalAppDataDirectory();
  if (base.empty()) return {};
  // Native runs name their folders with '/', Windows with '\': the folder takes the separator
  // that its base used last.
  const size_t last = base.find_last_of("/\\");
  const char separator = last == std::string::npos ? '\\' : base[last];
  std::string directory = base;
  if (directory.back() != separator) directory += separator;
  return directory + kPerUserFolderName + separator;
}

std::string ChooseReleaseDirectory(Platform platform) {
  const std::string perUser = PerUserReleaseDirectory(platform.session);
  if (perUser.empty() || !platform.files.CreateDirectory(perUser.substr(0, perUser.size() - 1)))
    return {};
  return perUser;
}

std::vector<std::string> ReleaseDirectories(Platform platform) {
  std::vector<std::string> directories{DirectoryOf(platform.processes.ExecutablePath())};
  const std::string perUser = PerUserReleaseDirectory(platform.session);
  if (!perUser.empty() && perUser != directories.front()) directories.push_back(perUser);
  return directories;
}

}  // namespace selko

#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace selko::test {

namespace fs = std::filesystem;

void TempDirTest::SetUp() {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path dir = fs::temp_directory_path() /
                 ("selko-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  dir_ = dir.string();
  dir_ += static_cast<char>(fs::path::preferred_separator);
}

void TempDirTest::TearDown() {
  std::error_code ignored;
  // Read-only files that a test left behind must not keep the folder alive.
  for (auto& entry : fs::recursive_directory_iterator(dir_, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir_, ignored);
}

void TempDirTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirTest::ReadFile(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDirTest::Exists(const std::string& name) const {
  return fs::is_regular_file(PathOf(name));
}

std::vector<std::string> TempDirTest::EntriesOf(const std::string& name) const {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(PathOf(name)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace selko::test

/*
 * Gives a test its own folder under the system's temporary directory and helpers that reach into
 * it by short name. SetUp must run first, because the helpers build their paths from the folder it
 * stores.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace selko::test {

namespace fs = std::filesystem;

fs::path PathOfUtf8(const std::string& utf8) {
  // The char8_t string makes the path read the bytes as UTF-8; from a plain std::string, Windows
  // would take them in its ANSI code page.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

void TempDirTest::SetUp() {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The clock tells apart test processes running side by side, the counter tests within one
  // process.
  fs::path dir = fs::temp_directory_path() /
                 ("selko-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  dir_ = Utf8Of(dir);
  // PathOf only concatenates, so without the separator "a.txt" would become a sibling such as
  // "selko-test-5-0a.txt".
  dir_ += static_cast<char>(fs::path::preferred_separator);
}

void TempDirTest::TearDown() {
  std::error_code ignored;
  // Read-only files that a test left behind must not keep the folder alive.
  for (auto& entry : fs::recursive_directory_iterator(PathOfUtf8(dir_), ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(PathOfUtf8(dir_), ignored);
}

void TempDirTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOfUtf8(PathOf(name)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirTest::ReadFile(const std::string& name) const {
  std::ifstream in(PathOfUtf8(PathOf(name)), std::ios::binary);
  std::ostringstream bytes;
  // An empty or missing file sets failbit on `bytes` here, yet str() still returns an empty
  // string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDirTest::Exists(const std::string& name) const {
  return fs::is_regular_file(PathOfUtf8(PathOf(name)));
}

std::vector<std::string> TempDirTest::EntriesOf(const std::string& name) const {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(PathOfUtf8(PathOf(name))))
    names.push_back(Utf8Of(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace selko::test

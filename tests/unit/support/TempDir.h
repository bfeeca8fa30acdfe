// A unique folder made for one test and removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace selko::test {

// Paths of the tests are UTF-8, as the module's are; std::filesystem takes and gives them in the
// system's own encoding.
std::filesystem::path PathOfUtf8(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The folder with its trailing separator, as the module's paths carry it.
  const std::string& Dir() const { return dir_; }
  std::string PathOf(const std::string& name) const { return dir_ + name; }

  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;  // raw bytes; empty when missing
  bool Exists(const std::string& name) const;
  // The names of the entries of the folder `name`, sorted.
  std::vector<std::string> EntriesOf(const std::string& name) const;

 private:
  std::string dir_;
};

}  // namespace selko::test

#include "app/ReleaseFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/FormTest.h"

namespace selko {
namespace {

class ReleaseFolderTest : public test::ModuleFolderTest {
 protected:
  void SetUp() override {
    ModuleFolderTest::SetUp();
    std::filesystem::create_directory(PathOf("appdata"));
    system.localAppData = PathOf("appdata");
  }
};

TEST_F(ReleaseFolderTest, TheModuleDirectoryServesOnlyWhenTheProcessCanCreateFilesThere) {
  struct Case {
    DirectoryAccess access;
    std::string expected;
  } cases[] = {
      {DirectoryAccess::Writable, PathOf("module/")},
      {DirectoryAccess::Denied, PerUserReleaseDirectory(system)},
      // Writes would succeed, but in the VirtualStore, where the application does not look.
      {DirectoryAccess::Virtualized, PerUserReleaseDirectory(system)},
  };
  for (const auto& c : cases) {
    files.directoryAccess[PathOf("module/")] = c.access;
    EXPECT_EQ(ChooseReleaseDirectory(Seam()), c.expected) << static_cast<int>(c.access);
  }
  // The per-user folder is made when it is first needed.
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("appdata/Selko")));
}

TEST_F(ReleaseFolderTest, WithoutAPerUserFolderTheModuleDirectoryStays) {
  files.directoryAccess[PathOf("module/")] = DirectoryAccess::Virtualized;
  system.localAppData.clear();
  EXPECT_EQ(ChooseReleaseDirectory(Seam()), PathOf("module/"));
  // A per-user folder that cannot be made.
  system.localAppData = PathOf("missing/deeper");
  EXPECT_EQ(ChooseReleaseDirectory(Seam()), PathOf("module/"));
}

TEST_F(ReleaseFolderTest, ThePerUserFolderIsSelkoInLocalApplicationData) {
  system.localAppData = "/home/li/.local/share";
  EXPECT_EQ(PerUserReleaseDirectory(system), "/home/li/.local/share/Selko/");
  system.localAppData = "C:\\Users\\li\\AppData\\Local";
  EXPECT_EQ(PerUserReleaseDirectory(system), "C:\\Users\\li\\AppData\\Local\\Selko\\");
  system.localAppData = "C:\\Users\\li\\AppData\\Local\\";
  EXPECT_EQ(PerUserReleaseDirectory(system), "C:\\Users\\li\\AppData\\Local\\Selko\\");
}

TEST_F(ReleaseFolderTest, LeftoversAreLookedForInBothFolders) {
  EXPECT_EQ(ReleaseDirectories(Seam()),
            (std::vector<std::string>{PathOf("module/"), PerUserReleaseDirectory(system)}));
  system.localAppData.clear();
  EXPECT_EQ(ReleaseDirectories(Seam()), std::vector<std::string>{PathOf("module/")});
}

}  // namespace
}  // namespace selko

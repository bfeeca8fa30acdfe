#include "app/document/ReleaseFolder.h"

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
    system.localAppData = PathOf("appdata/");
  }
};

// Documents never go beside the module, whatever the module's folder allows: others may reach
// it.
TEST_F(ReleaseFolderTest, DocumentsGoIntoThePerUserFolderWhateverTheModuleFolderAllows) {
  EXPECT_EQ(ChooseReleaseDirectory(Seam()), PathOf("appdata/Selko/"));
  // The per-user folder is made when it is first needed, for the user alone.
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("appdata/Selko")));
  // Windows keeps the user's rights in an access list that the permission bits do not show.
#if !defined(_WIN32)
  EXPECT_EQ(
      std::filesystem::status(PathOf("appdata/Selko")).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_all);
#endif
}

TEST_F(ReleaseFolderTest, WithoutAPerUserFolderThereIsNoReleaseFolder) {
  system.localAppData.clear();
  EXPECT_EQ(ChooseReleaseDirectory(Seam()), "");
  // A per-user folder that cannot be made.
  system.localAppData = PathOf("missing/deeper");
  EXPECT_EQ(ChooseReleaseDirectory(Seam()), "");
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

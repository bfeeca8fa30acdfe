/*
 * Runs a table of paths through IsDriveAbsolutePath: a letter, a colon and a slash of either kind
 * must come first, and a second colon, as in a stream name, rules the path out.
 */
#include "base/DrivePath.h"

#include <gtest/gtest.h>

namespace selko {
namespace {

TEST(DrivePathTest, OnlyAPathFromTheRootOfALocalDriveIsOne) {
  struct Case {
    const char* path;
    bool local;
  } cases[] = {
      {"C:\\Docs\\report.doc.zuvec", true},
      {"d:/Docs/report.doc.zuvec", true},
      {"Z:\\", true},
      // A trail byte of code page 936 that is a backslash.
      {"C:\\\xB1\x5C.zuvec", true},
      {"\\\\attacker\\share\\x.zuvec", false},
      {"//attacker/share/x.zuvec", false},
      {"\\\\?\\C:\\Docs\\x.zuvec", false},
      {"\\\\.\\C:\\Docs\\x.zuvec", false},
      {"\\\\?\\UNC\\attacker\\share\\x.zuvec", false},
      {"\\Docs\\x.zuvec", false},
      {"Docs\\x.zuvec", false},
      {"C:Docs\\x.zuvec", false},
      {"C:", false},
      {"1:\\Docs\\x.zuvec", false},
      {"C:\\Docs\\x.zuvec:Zone.Identifier", false},
      {"", false},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed path shows which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(IsDriveAbsolutePath(c.path), c.local) << c.path;
}

}  // namespace
}  // namespace selko

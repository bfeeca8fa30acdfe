#include "app/CodeTypes.h"

#include <gtest/gtest.h>

#include "support/FakePlatform.h"

namespace selko {
namespace {

TEST(CodeTypes, ScriptsShortcutsAndInstallersRunCode) {
  test::FakeSystem system;
  for (const char* extension : {".scr",         ".pif",       ".com",
                                ".cpl",         ".msi",       ".msp",
                                ".hta",         ".js",        ".jse",
                                ".vbs",         ".vbe",       ".wsf",
                                ".wsh",         ".ps1",       ".psm1",
                                ".cmd",         ".lnk",       ".url",
                                ".reg",         ".jar",       ".chm",
                                ".scf",         ".inf",       ".msc",
                                ".application", ".appref-ms", ".settingcontent-ms",
                                ".JS",          ".Lnk",       ".bat",
                                ".exe",         ".mdb",       ".vb",
                                ".sct"})
    EXPECT_TRUE(RunsCode(system, extension)) << extension;
}

TEST(CodeTypes, OrdinaryDocumentsDoNot) {
  test::FakeSystem system;
  for (const char* extension : {".doc", ".docx", ".xlsx", ".pdf", ".txt", ".jpg", ".zip", ".html",
                                ".j", ".jsx", ".ps", ".lnk2", "js", ".js .vbs", ""})
    EXPECT_FALSE(RunsCode(system, extension)) << extension;
}

TEST(CodeTypes, TheSystemsOwnVerdictCountsToo) {
  test::FakeSystem system;
  system.dangerousTypes = {".xyz"};
  EXPECT_TRUE(RunsCode(system, ".xyz"));
  EXPECT_FALSE(RunsCode(system, ".doc"));
}

}  // namespace
}  // namespace selko

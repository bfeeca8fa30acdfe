#include "app/document/SavedBeside.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/NativePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

// The container of a saved file is named after the container, the saved file's tail in place of
// the document's extension, whatever the case of either, and numbered from the second on.
TEST(SavedBesideNames, TheContainerIsNamedAfterTheContainerWithTheNewExtension) {
  struct Case {
    const char* container;
    const char* storedName;
    const char* tail;
    int number;
    const char* beside;
  } cases[] = {
      {"D:\\Docs\\report.doc.zuvec", "C:\\Work\\report.doc", ".odt", 1,
       "D:\\Docs\\report.odt.zuvec"},
      {"D:\\Docs\\report.doc.zuvec", "C:\\Work\\report.doc", ".odt", 2,
       "D:\\Docs\\report (2).odt.zuvec"},
      {"D:\\Docs\\report.doc.zuvec", "report.doc", " - Copy.png", 1,
       "D:\\Docs\\report - Copy.png.zuvec"},
      {"D:\\Docs\\Report.DOC.ZUVEC", "report.doc", ".odt", 1, "D:\\Docs\\Report.odt.zuvec"},
      // A container named otherwise keeps its whole name.
      {"D:\\Docs\\x.zuvec", "report.doc", ".odt", 1, "D:\\Docs\\x.odt.zuvec"},
      {"D:\\Docs\\report.bin", "report.doc", ".odt", 3, "D:\\Docs\\report.bin (3).odt.zuvec"},
      {"/home/li/报告.doc.zuvec", "\xB1\xA8\xB8\xE6.doc", ".odt", 1, "/home/li/报告.odt.zuvec"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BesideContainerPath(c.container, c.storedName, c.tail, c.number), c.beside)
        << c.container << " " << c.tail << " " << c.number;
}

// The stored name keeps its bytes up to its extension, which the tail replaces in code page 936;
// a character that code page 936 lacks is stored as '?'.
TEST(SavedBesideNames, TheStoredNameTakesTheNewExtensionInCodePage936) {
  struct Case {
    const char* storedName;
    const char* tail;
    const char* stored;
  } cases[] = {
      {"C:\\Work\\report.doc", ".odt", "C:\\Work\\report.odt"},
      {" report.doc  ", " - Copy.png", "report - Copy.png"},
      {"C:\\\xB1\xA8\xB8\xE6\\\xB1\xA8\xB8\xE6.doc", " 副本.png",
       "C:\\\xB1\xA8\xB8\xE6\\\xB1\xA8\xB8\xE6 \xB8\xB1\xB1\xBE.png"},
      {"report.doc", " 😀.png", "report ?.png"},
      {"report", ".odt", "report.odt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BesideStoredName(c.storedName, c.tail), c.stored) << c.storedName << c.tail;
}

class SavedBesideListTest : public test::TempDirTest {};

// Only what an editor saved beside the run's document counts: not the document, not the run's
// own files, not another run's.
TEST_F(SavedBesideListTest, OnlyFilesThatAnEditorSavedBesideTheDocumentAreListed) {
  for (const char* name :
       {"TmpZuvFile.4242.doc", "TmpZuvFile.4242.recovery.ini", "TmpZuvFile.4242.recovery.ini.new",
        "TmpZuvFile.4242.doc.zuvec", "TmpZuvFile.4242.doc.releasing", "TmpZuvFile.4242.odt.zuvec",
        "TmpZuvFile.42420.odt", "TmpZuvFile.4242x.odt", "SelkoRecovered1.doc",
        "~$pZuvFile.4242.doc", "TmpZuvFile.4242.odt", "TmpZuvFile.4242 - Copy.png"})
    WriteFile(name, "x");
  std::vector<std::string> names =
      SavedBesideNames(NativeFileSystem(), Dir(), 4242, "TmpZuvFile.4242.doc");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TmpZuvFile.4242 - Copy.png", "TmpZuvFile.4242.odt"}));
}

}  // namespace
}  // namespace selko

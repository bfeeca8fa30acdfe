#include "app/run/RunFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/NativePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

// Only a dot after the last separator starts an extension, so "C:\Tools.old\Editor" keeps its
// folder whole, and "Editor.tar.exe" loses just ".exe". No dot is put before "zuv".
TEST(RunFilesTest, ThePayloadPathReplacesTheExecutablesExtensionWithZuv) {
  struct Case {
    const char *exe, *payload;
  } cases[] = {{"C:\\Tools\\Editor.exe", "C:\\Tools\\Editorzuv"},
               {"C:\\Tools\\Editor", "C:\\Tools\\Editorzuv"},
               {"C:\\Tools.old\\Editor", "C:\\Tools.old\\Editorzuv"},
               {"C:\\Tools\\Editor.tar.exe", "C:\\Tools\\Editor.tarzuv"},
               {"C:\\Tools\\Editor.", "C:\\Tools\\Editorzuv"},
               {"C:\\工具\\程序.exe", "C:\\工具\\程序zuv"},
               {"C:\\工具.新\\程序", "C:\\工具.新\\程序zuv"},
               {"/tmp/d.x/app.exe", "/tmp/d.x/appzuv"}};
  for (const auto& c : cases) EXPECT_EQ(PayloadPath(c.exe), c.payload) << c.exe;
}

// Unlike the payload path, nothing is cut off here: the letter follows the whole name, even after
// ".zuvec".
TEST(RunFilesTest, TheProgramTargetAppendsE) {
  EXPECT_EQ(ProgramTarget("C:\\Tools\\Editorzuv"), "C:\\Tools\\Editorzuve");
  EXPECT_EQ(ProgramTarget("D:\\doc\\report.doc.zuvec"), "D:\\doc\\report.doc.zuvece");
}

TEST(RunFilesTest, NamesCarryTheProcessId) {
  EXPECT_EQ(RunDocumentName(4242), "TmpZuvFile.4242");
  EXPECT_EQ(RunMarkerName(4242), "SelkoDecryption.TmpZuvFile.4242");
  struct Case {
    const char* name;
    std::optional<uint32_t> run;
  } cases[] = {{"TmpZuvFile.4242.doc", 4242u},        {"TmpZuvFile.7", 7u},
               {"TmpZuvFile.doc", std::nullopt},      {"TmpZuvFile.12a.doc", std::nullopt},
               {"TmpZuvFile..doc", std::nullopt},     {"TmpZuvFile.99999999999.doc", std::nullopt},
               {"Other.4242.doc", std::nullopt},      {"tmpzuvfile.4242.doc", 4242u},
               {"TmpZuvFile.4242 - Copy.png", 4242u}, {"TmpZuvFile.4242 (2).doc", 4242u},
               {"TmpZuvFile.4242_1.odt", 4242u}};
  for (const auto& c : cases) EXPECT_EQ(RunOfReleasedName(c.name), c.run) << c.name;
}

TEST(RunFilesTest, TheRecordLiesBesideTheDocumentUnderANameNoDocumentHas) {
  EXPECT_EQ(RunRecordName(4242), "TmpZuvFile.4242.recovery.ini");
  // Finding the run is looser than recognising its document: the record and a ".zuvec" name both
  // yield 4242, yet the record must not pass for the document.
  EXPECT_EQ(RunOfReleasedName(RunRecordName(4242)), 4242u);
  EXPECT_EQ(RunOfReleasedName("TmpZuvFile.4242.doc.zuvec"), 4242u);
  EXPECT_FALSE(IsRunDocumentName(RunRecordName(4242), 4242));
}

TEST(RunFilesTest, ARunsDocumentIsItsNameAndAnExtension) {
  // Exactly one non-empty extension may follow the number, and the number is compared whole, so
  // 42420 does not match 4242. The bytes B1 A8 are refused because they are not valid UTF-8, while
  // the UTF-8 extension above them is accepted.
  struct Case {
    const char* name;
    bool document;
  } cases[] = {
      {"TmpZuvFile.4242.doc", true},
      {"TmpZuvFile.4242.DOC", true},
      {"TmpZuvFile.4242.报告", true},
      {"TmpZuvFile.4242.\xB1\xA8", false},
      {"TmpZuvFile.4242", false},
      {"TmpZuvFile.4242.", false},
      {"TmpZuvFile.1111.doc", false},
      {"TmpZuvFile.42420.doc", false},
      {"TmpZuvFile.4242.doc.zuvec", false},
      {"TmpZuvFile.4242.recovery.ini", false},
      {"TmpZuvFile.4242.a\\..\\x", false},
      {"TmpZuvFile.4242.a:b", false},
      {"TmpZuvFile.doc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRunDocumentName(c.name, 4242), c.document) << c.name;
}

// A container whose identity cannot be read (here: no file under the name) gives its marker the
// lower-cased path.
TEST(RunFilesTest, WithoutAnIdentityTheWriteBackMarkerIsNamedAfterThePathInAnyCase) {
  FileSystem& files = NativeFileSystem();
  const std::string name = WriteBackMarkerName(files, "D:\\Docs\\Report.doc.zuvec");
  EXPECT_EQ(name.rfind("SelkoDecryption.WriteBack.Path.", 0), 0u);
  // Sixteen characters follow the prefix. The path has 24, so it cannot stand there in full.
  EXPECT_EQ(name.size(), std::string("SelkoDecryption.WriteBack.Path.").size() + 16);
  EXPECT_EQ(name.find('\\'), std::string::npos);
  EXPECT_EQ(WriteBackMarkerName(files, "d:\\docs\\REPORT.DOC.ZUVEC"), name);
  EXPECT_NE(WriteBackMarkerName(files, "D:\\Docs\\Report2.doc.zuvec"), name);
}

class RunFilesOnDiskTest : public test::TempDirTest {};

// Two paths to one file (another spelling, a link) share the marker; another file has its own.
TEST_F(RunFilesOnDiskTest, TheWriteBackMarkerIsNamedAfterTheContainersIdentity) {
  FileSystem& files = NativeFileSystem();
  // Both files hold the same bytes, so a marker derived from the content would fail the last
  // expectation.
  WriteFile("report.doc.zuvec", "container");
  WriteFile("other.doc.zuvec", "container");
  std::filesystem::create_hard_link(PathOf("report.doc.zuvec"), PathOf("link.doc.zuvec"));
  const std::string name = WriteBackMarkerName(files, PathOf("report.doc.zuvec"));
  EXPECT_EQ(name.rfind("SelkoDecryption.WriteBack.File.", 0), 0u);
  EXPECT_EQ(name.find('\\'), std::string::npos);
  EXPECT_EQ(WriteBackMarkerName(files, PathOf("./report.doc.zuvec")), name);
  EXPECT_EQ(WriteBackMarkerName(files, PathOf("link.doc.zuvec")), name);
  EXPECT_NE(WriteBackMarkerName(files, PathOf("other.doc.zuvec")), name);
}

// Each run puts its new container beside the container under a name of its own, which still ends
// in ".zuvtmp".
TEST(RunFilesTest, EachRunHasItsOwnReplacementFile) {
  // The number goes between the container's full name and the ending, so two runs on one container
  // do not share a file.
  EXPECT_EQ(ReplacementPath("D:\\Docs\\report.doc.zuvec", 4242),
            "D:\\Docs\\report.doc.zuvec.4242.zuvtmp");
  EXPECT_NE(ReplacementPath("D:\\Docs\\report.doc.zuvec", 4243),
            ReplacementPath("D:\\Docs\\report.doc.zuvec", 4242));
}

}  // namespace
}  // namespace selko

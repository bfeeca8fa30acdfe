// Protecting a plain file with ProtectFile on a temporary folder.
#include "app/document/ProtectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/Container.h"
#include "platform/NativePlatform.h"
#include "support/ExtractedPayload.h"
#include "support/FormTest.h"

namespace selko {
namespace {

// These bytes must open each protected program, so comparing a file's first kStub.size() bytes
// tells the module's copy from the plain program.
const std::string kStub = "MZ the module's own executable";

class ProtectFileTest : public test::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    std::filesystem::create_directory(PathOf("module"));
    system.executablePath = PathOf("module/Unlock.exe");
    // The running module is Unlock.exe, but the program branch takes its front part from
    // SelkoDecryption.exe in the same folder. Without this file, protecting a program fails.
    WriteFile("module/SelkoDecryption.exe", kStub);
    // Reading a container back releases its document into the per-user folder.
    std::filesystem::create_directory(PathOf("appdata"));
    system.localAppData = PathOf("appdata");
  }
  // Reads through the native file system, so faults set on the fake one disturb only the
  // protecting, not the check of its result.
  test::ContainerContents Read(const std::string& container) {
    return test::ReadBack(NativeFileSystem(), container);
  }
  // With storedFileName left empty the container records path itself as the document's name.
  bool Protect(const std::string& path, const std::string& password,
               const std::string& storedFileName = "") {
    return ProtectFile(Seam(), dialog, test::ConfiguredKey(), path, password, storedFileName);
  }
};

// Case does not matter and only the last extension counts: archive.txt.exe ends in .exe and is a
// program, report.exe.txt ends in .txt and is a document, as is a name without extension.
TEST_F(ProtectFileTest, TheLastExtensionChoosesTheBranch) {
  struct Case {
    const char* name;
    bool program;
  } cases[] = {{"SETUP.EXE", true},       {"Run.Com", true},         {"x.BAT", true},
               {"archive.txt.exe", true}, {"report.exe.txt", false}, {"notes", false}};
  for (const auto& c : cases) {
    WriteFile(c.name, "plain");
    ASSERT_TRUE(Protect(PathOf(c.name), "pw")) << c.name;
    // A document is replaced by a new file with .zuvec added to its name, while a program keeps
    // its own name and gets no such file.
    EXPECT_EQ(Exists(std::string(c.name) + ".zuvec"), !c.program) << c.name;
    EXPECT_EQ(Exists(c.name), c.program) << c.name;
    // An untouched program would also pass the check for existence; its first bytes show that it
    // was really replaced.
    if (c.program) EXPECT_EQ(ReadFile(c.name).substr(0, kStub.size()), kStub) << c.name;
  }
}

// The last dot of the whole path stands in the folder's name, so a search not limited to the file
// name would find ".exe/notes" as the extension.
TEST_F(ProtectFileTest, ADotInTheDirectoryMakesNoExtension) {
  std::filesystem::create_directory(PathOf("old.exe"));
  WriteFile("old.exe/notes", "plain");
  ASSERT_TRUE(Protect(PathOf("old.exe/notes"), "pw"));
  EXPECT_TRUE(Exists("old.exe/notes.zuvec"));
}

TEST_F(ProtectFileTest, ADocumentReadsBackWithItsNamePasswordAndBytes) {
  WriteFile("report.doc", "the report");
  ASSERT_TRUE(Protect(PathOf("report.doc"), "  pass word  "));
  EXPECT_FALSE(Exists("report.doc"));
  test::ContainerContents back = Read(PathOf("report.doc.zuvec"));
  EXPECT_EQ(back.name, PathOf("report.doc"));
  EXPECT_EQ(back.password, "pass word");  // stored without the blanks around it
  EXPECT_EQ(back.content, "the report");
}

// The path decides where the container is written, the last argument only which name is recorded
// inside it.
TEST_F(ProtectFileTest, TheStoredNameOfTheOpenedContainerIsKept) {
  WriteFile("TmpZuvFile.doc", "edited");
  ASSERT_TRUE(Protect(PathOf("TmpZuvFile.doc"), "pw", "C:\\Work\\report.doc"));
  EXPECT_EQ(Read(PathOf("TmpZuvFile.doc.zuvec")).name, "C:\\Work\\report.doc");
}

TEST_F(ProtectFileTest, AnExistingContainerIsReplaced) {
  WriteFile("report.doc.zuvec", "an older container, much longer than the new one will be");
  WriteFile("report.doc", "new");
  ASSERT_TRUE(Protect(PathOf("report.doc"), "pw"));
  EXPECT_EQ(Read(PathOf("report.doc.zuvec")).content, "new");
}

TEST_F(ProtectFileTest, AnEmptyFileIsNotProtected) {
  WriteFile("empty.doc", "");
  EXPECT_FALSE(Protect(PathOf("empty.doc"), "pw"));
  EXPECT_TRUE(Exists("empty.doc"));
  EXPECT_FALSE(Exists("empty.doc.zuvec"));
}

// The container is written before the plain file is deleted, so a failed delete costs no data. The
// result is false even though a complete container exists.
TEST_F(ProtectFileTest, APlainDocumentThatCannotBeDeletedKeepsBothFiles) {
  WriteFile("report.doc", "plain");
  files.failing.insert("delete");
  EXPECT_FALSE(Protect(PathOf("report.doc"), "pw"));
  EXPECT_TRUE(Exists("report.doc"));
  EXPECT_TRUE(Exists("report.doc.zuvec"));
}

// Both names are working files of the program branch. ZuvHeader.exe may be the only copy of a
// program whose rename failed, so protecting a document must not clear it away.
TEST_F(ProtectFileTest, TheDocumentBranchLeavesProgramLeftoversAlone) {
  WriteFile("ZuvHeader.exe", "left");
  WriteFile("report.doc.zuve", "left");
  WriteFile("report.doc", "plain");
  ASSERT_TRUE(Protect(PathOf("report.doc"), "pw"));
  EXPECT_TRUE(Exists("ZuvHeader.exe"));
  EXPECT_TRUE(Exists("report.doc.zuve"));
}

TEST_F(ProtectFileTest, AProgramBecomesTheModuleWithItsContainerAndTail) {
  WriteFile("Tool.exe", "program bytes");
  ASSERT_TRUE(Protect(PathOf("Tool.exe"), "pw"));
  EXPECT_FALSE(Exists("ZuvHeader.exe"));
  EXPECT_FALSE(Exists("Tool.exe.zuve"));
  const std::string bytes = ReadFile("Tool.exe");
  EXPECT_EQ(bytes.substr(0, kStub.size()), kStub);
  // The tail's last 10 bytes are this marker, which closes the file behind the container.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "ZuvEncrypt");
  ASSERT_TRUE(test::ExtractPayloadFile(NativeFileSystem(), PathOf("Tool.exe"), PathOf("payload")));
  test::ContainerContents back = Read(PathOf("payload"));
  // The name recorded is the program's own path, not that of the working file Tool.exe.zuve.
  EXPECT_EQ(back.name, PathOf("Tool.exe"));
  EXPECT_EQ(back.password, "pw");
  EXPECT_EQ(back.content, "program bytes");
}

// Leftovers are cleared even when the attempt fails, which is harmless here because the plain
// program still exists.
TEST_F(ProtectFileTest, WithoutTheModuleExecutableTheProgramIsUntouchedAndLeftoversGo) {
  std::filesystem::remove(PathOf("module/SelkoDecryption.exe"));
  WriteFile("Tool.exe", "program bytes");
  WriteFile("ZuvHeader.exe", "left from an earlier attempt");
  WriteFile("Tool.exe.zuve", "left from an earlier attempt");
  EXPECT_FALSE(Protect(PathOf("Tool.exe"), "pw"));
  EXPECT_EQ(ReadFile("Tool.exe"), "program bytes");
  EXPECT_FALSE(Exists("ZuvHeader.exe"));
  EXPECT_FALSE(Exists("Tool.exe.zuve"));
}

// Each case breaks one step up to and including the delete. Until that has succeeded the plain
// program is intact, so both working files can be dropped on failure.
TEST_F(ProtectFileTest, EachFailingStepOfTheProgramBranchLeavesTheProgram) {
  struct Case {
    const char* step;
    std::function<void(test::FakeFileSystem&, const std::string& dir)> fail;
  } cases[] = {
      {"copy", [](auto& f, auto&) { f.failing.insert("copy"); }},
      {"container", [](auto& f, auto& dir) { f.heldByOthers.insert(dir + "Tool.exe"); }},
      {"append", [](auto& f, auto& dir) { f.writeLimit[dir + "ZuvHeader.exe"] = 0; }},
      // A read-only program cannot be deleted, as one that is running cannot.
      {"delete",
       [](auto&, auto& dir) {
         std::filesystem::permissions(dir + "Tool.exe", std::filesystem::perms::owner_read);
       }},
  };
  for (const auto& c : cases) {
    // Faults of the previous round are cleared so that each case fails at its own step.
    files.failing.clear();
    files.heldByOthers.clear();
    files.writeLimit.clear();
    std::filesystem::remove(PathOf("Tool.exe"));
    WriteFile("Tool.exe", "program bytes");
    // The cases append the file name straight to dir, so Dir() has to end with a separator.
    c.fail(files, Dir());
    EXPECT_FALSE(Protect(PathOf("Tool.exe"), "pw")) << c.step;
    EXPECT_EQ(ReadFile("Tool.exe"), "program bytes") << c.step;
    EXPECT_FALSE(Exists("Tool.exe.zuve")) << c.step;
    EXPECT_FALSE(Exists("ZuvHeader.exe")) << c.step;
    // Windows refuses to remove a read-only file, so the rights are given back before anything
    // deletes it again.
    std::filesystem::permissions(PathOf("Tool.exe"), std::filesystem::perms::owner_all);
  }
}

// Here the usual clean-up must spare ZuvHeader.exe: the plain program is gone and its container
// has already been appended there. Tool.exe.zuve holds nothing more and still goes.
TEST_F(ProtectFileTest, AFailedRenameAfterTheDeleteKeepsTheHeaderCopy) {
  WriteFile("Tool.exe", "program bytes");
  files.failing.insert("rename");
  EXPECT_FALSE(Protect(PathOf("Tool.exe"), "pw"));
  EXPECT_FALSE(Exists("Tool.exe"));
  ASSERT_TRUE(Exists("ZuvHeader.exe"));  // the only copy of the program
  EXPECT_EQ(ReadFile("ZuvHeader.exe").substr(0, kStub.size()), kStub);
  EXPECT_FALSE(Exists("Tool.exe.zuve"));
  EXPECT_FALSE(system.pauses.empty());  // the rename was tried again
}

}  // namespace
}  // namespace selko

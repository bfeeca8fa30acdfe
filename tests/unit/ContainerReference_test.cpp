// The container and the protected-program layout against a second writer: the fixtures of
// tests/fixtures/reference were written by a short script from the layout alone. The module's
// writer must give the same bytes for the same input, and its reader must take what that
// writer made.
#include <gtest/gtest.h>

#include <string>

#include "formats/Container.h"
#include "formats/Payload.h"
#include "platform/NativePlatform.h"
#include "support/ExtractedPayload.h"
#include "support/ReadAndRelease.h"
#include "support/ReferenceFixtures.h"
#include "support/TempDir.h"

namespace selko {
namespace {

using test::ReadAndRelease;
using test::ReadMode;
using test::ReadOutcome;
using test::ReferenceFixture;

struct ReferenceCase {
  const char* container;  // the fixture's container
  const char* plain;      // the fixture holding its content
  std::string storedName;
  std::string storedPassword;
  const char* output;    // the extract's output in the module folder
  const char* released;  // the released document in the module folder; empty for a program
};

class ContainerReferenceTest : public test::TempDirTest,
                               public ::testing::WithParamInterface<ReferenceCase> {
 protected:
  FileSystem& files_ = NativeFileSystem();
};

// The containers that the module's zlib lays out the same way: one stored block each.
using ContainerReferenceWriterTest = ContainerReferenceTest;

TEST_P(ContainerReferenceWriterTest, WriterGivesTheReferenceBytes) {
  const ReferenceCase& c = GetParam();
  WriteFile("source", ReferenceFixture(c.plain));
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("source"), PathOf("c.zuvec"), c.storedPassword,
                                 c.storedName));
  EXPECT_EQ(ReadFile("c.zuvec"), ReferenceFixture(c.container));
}

TEST_P(ContainerReferenceTest, ReaderTakesTheReferenceContainer) {
  const ReferenceCase& c = GetParam();
  WriteFile("c.zuvec", ReferenceFixture(c.container));
  std::string storedName;

  ReadOutcome password = ReadAndRelease(files_, PathOf("c.zuvec"), PathOf("program"),
                                        ReadMode::Password, Dir(), storedName);
  EXPECT_FALSE(password.failed);
  EXPECT_EQ(password.text, c.storedPassword);
  EXPECT_EQ(storedName, c.storedName);

  ReadOutcome extract = ReadAndRelease(files_, PathOf("c.zuvec"), PathOf("program"),
                                       ReadMode::Extract, Dir(), storedName);
  EXPECT_FALSE(extract.failed);
  EXPECT_EQ(extract.releasedDocument, std::string(c.released).empty() ? "" : PathOf(c.released));
  EXPECT_EQ(ReadFile(c.output), ReferenceFixture(c.plain));
}

const ReferenceCase kCases[] = {
    {"document.zuvec", "document.plain", "C:\\a\\x.doc", "", "TmpZuvFile.doc", "TmpZuvFile.doc"},
    {"program.zuvec", "program.plain", "setup.EXE", "0123456789ABCDEF0123456789ABCDEF", "program",
     ""},
    {"chinese.zuvec", "chinese.plain", "\xb1\xa8\xb8\xe6.doc", "00FF", "TmpZuvFile.doc",
     "TmpZuvFile.doc"},
    // An older zlib's header (0x78 0xDA) and stored blocks of 100 bytes.
    {"chinese-blocks.zuvec", "chinese.plain", "\xb1\xa8\xb8\xe6.doc", "00FF", "TmpZuvFile.doc",
     "TmpZuvFile.doc"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, ContainerReferenceTest, ::testing::ValuesIn(kCases));
INSTANTIATE_TEST_SUITE_P(Fixtures, ContainerReferenceWriterTest,
                         ::testing::ValuesIn(kCases, kCases + 3));

using ProtectedProgramReferenceTest = test::TempDirTest;

TEST_F(ProtectedProgramReferenceTest, AppendGivesTheReferenceProgram) {
  WriteFile("program.exe", ReferenceFixture("stub.exe"));
  WriteFile("c.zuve", ReferenceFixture("program.zuvec"));
  ASSERT_TRUE(AppendPayload(NativeFileSystem(), PathOf("c.zuve"), PathOf("program.exe")));
  EXPECT_EQ(ReadFile("program.exe"), ReferenceFixture("program.exe"));
}

TEST_F(ProtectedProgramReferenceTest, ExtractGivesTheReferenceContainer) {
  WriteFile("program.exe", ReferenceFixture("program.exe"));
  ASSERT_TRUE(
      test::ExtractPayloadFile(NativeFileSystem(), PathOf("program.exe"), PathOf("programzuv")));
  EXPECT_EQ(ReadFile("programzuv"), ReferenceFixture("program.zuvec"));
}

}  // namespace
}  // namespace selko

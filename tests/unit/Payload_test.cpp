/*
 * Tests attaching a container to the end of an executable and taking it out again. Behind the
 * executable's own bytes come the container, a four-byte little-endian length and a ten-byte
 * marker; the length counts the container plus its own four bytes. Extraction therefore works
 * backwards from the end of the file. The tests write such files by hand or with AppendPayload and
 * run over real files through a file system object that records opens and can refuse bytes, and
 * they repeatedly check that no stream stays open.
 */
#include "formats/Payload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/NativePlatform.h"
#include "support/ExtractedPayload.h"
#include "support/FakeFileSystem.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

namespace selko {
namespace {

using test::FakeFileSystem;
using test::Pattern;

// The cast to unsigned gives negative lengths a defined bit pattern. The low byte comes first: 304
// is 0x130 and becomes 30 01 00 00, and -1 becomes four FF bytes.
std::string Le32(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
  return bytes;
}

// 1000 bytes that begin like an executable; the tests need no more of it than that.
const std::string kStub = "MZ" + Pattern(998, 99);

class PayloadTest : public test::TempDirTest {
 protected:
  bool Append(const std::string& container = "c.zuve", const std::string& header = "h.exe") {
    return AppendPayload(files_, PathOf(container), PathOf(header));
  }
  bool Extract(const std::string& executable = "h.exe") {
    return test::ExtractPayloadFile(files_, PathOf(executable), PathOf("hzuv"));
  }

  // Made anew for each test, so the indexes into its list of opens count from the test's first
  // call.
  FakeFileSystem files_{NativeFileSystem()};
};

TEST_F(PayloadTest, AppendsTheContainerAndTheTail) {
  WriteFile("h.exe", kStub);
  std::string container = Pattern(300, 1);
  WriteFile("c.zuve", container);

  ASSERT_TRUE(Append());

  std::string file = ReadFile("h.exe");
  // The 14 bytes are the length field of 4 and the marker of 10. For 300 container bytes the field
  // holds 304.
  ASSERT_EQ(file.size(), kStub.size() + 300 + 14);
  EXPECT_EQ(file.substr(0, kStub.size()), kStub);
  EXPECT_EQ(file.substr(kStub.size(), 300), container);
  EXPECT_EQ(file.substr(kStub.size() + 300, 4), std::string("\x30\x01\x00\x00", 4));
  EXPECT_EQ(file.substr(file.size() - 10), "ZuvEncrypt");
  EXPECT_EQ(ReadFile("c.zuve"), container);
  // The container is opened for reading before the header is opened for writing. Both are held
  // without sharing, so nobody can change either during the copy.
  ASSERT_EQ(files_.opens.size(), 2u);
  EXPECT_EQ(files_.opens[0].mode, OpenMode::Read);
  EXPECT_EQ(files_.opens[0].share, ShareMode::None);
  EXPECT_EQ(files_.opens[1].mode, OpenMode::WriteExisting);
  EXPECT_EQ(files_.opens[1].share, ShareMode::None);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

class PayloadRoundTripTest : public PayloadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(PayloadRoundTripTest, ExtractsTheAppendedContainerByteForByte) {
  std::string container = Pattern(GetParam(), static_cast<unsigned>(GetParam()));
  WriteFile("h.exe", kStub);
  WriteFile("c.zuve", container);
  ASSERT_TRUE(Append());
  std::string file = ReadFile("h.exe");
  // The length field begins 14 bytes before the end, whatever the container's size.
  EXPECT_EQ(file.substr(file.size() - 14, 4), Le32(static_cast<int32_t>(GetParam() + 4)));

  ASSERT_TRUE(Extract());

  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
  EXPECT_TRUE(ReadFile("hzuv") == container);
  // Appending made the first two opens, so index 2 is the executable as opened for extraction.
  EXPECT_EQ(files_.opens.at(2).share, ShareMode::Read);
  EXPECT_EQ(files_.opens.at(2).mode, OpenMode::Read);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

TEST_F(PayloadTest, ExtractingReportsItsProgressPieceByPiece) {
  // 2621443 bytes make two pieces of 1048576 and a last one of 524291.
  const size_t size = (size_t{5} << 19) + 3;  // two and a half pieces
  WriteFile("h.exe", kStub);
  WriteFile("c.zuve", Pattern(size, 3));
  ASSERT_TRUE(Append());
  test::RecordingProgress progress;
  ASSERT_TRUE(test::ExtractPayloadFile(files_, PathOf("h.exe"), PathOf("hzuv"), &progress));
  EXPECT_EQ(progress.reports, test::ReportsInPieces(static_cast<int64_t>(size), int64_t{1} << 20));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PayloadRoundTripTest,
                         ::testing::Values(size_t{0}, size_t{1}, size_t{300}, size_t{65536},
                                           (size_t{3} << 20) + 5));

// The replaced marker has the same ten bytes in length, so the length field stays in its place and
// extraction succeeds.
TEST_F(PayloadTest, ReliesOnTheTailLengthAloneNotOnTheMarker) {
  std::string container = Pattern(300, 2);
  WriteFile("h.exe", kStub + container + Le32(304) + "NotEncrypt");
  ASSERT_TRUE(Extract());
  EXPECT_EQ(ReadFile("hzuv"), container);
}

// The second append treats the first one's result as the executable. The last tail says 204 and so
// leads to the 200 new bytes; the older container stays in the file, out of reach of that length.
TEST_F(PayloadTest, TwoAppendsStackAndTheLastWins) {
  WriteFile("h.exe", kStub);
  WriteFile("c.zuve", Pattern(500, 3));
  ASSERT_TRUE(Append());
  WriteFile("c.zuve", Pattern(200, 4));
  ASSERT_TRUE(Append());
  EXPECT_EQ(ReadFile("h.exe").size(), kStub.size() + 500 + 14 + 200 + 14);
  ASSERT_TRUE(Extract());
  EXPECT_EQ(ReadFile("hzuv"), Pattern(200, 4));
}

struct TailCase {
  const char* what;
  std::string file;
  bool extracted;
  std::string payload;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << c.what;
}

class PayloadTailTest : public PayloadTest, public ::testing::WithParamInterface<TailCase> {};

// A refused tail must leave no output file behind, so the tail has to be judged before the output
// is made.
TEST_P(PayloadTailTest, AcceptsOnlyATailThatFitsTheFile) {
  const TailCase& c = GetParam();
  WriteFile("h.exe", c.file);

  EXPECT_EQ(Extract(), c.extracted);

  EXPECT_EQ(Exists("hzuv"), c.extracted);
  if (c.extracted) {
    EXPECT_EQ(ReadFile("hzuv"), c.payload);
  }
  EXPECT_EQ(files_.OpenStreams(), 0);
}

// A length is accepted from 4 up to the point where the container starts at the first byte. With
// "abc" the file has 17 bytes: length 7 gives the start 17 - 10 - 7 = 0, and length 8 gives -1.
// The file shorter than the tail has 13 bytes, one too few.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadTailTest,
    ::testing::Values(
        TailCase{"length 4 gives an empty payload", kStub + Le32(4) + "ZuvEncrypt", true, ""},
        TailCase{"only a tail of length 4", Le32(4) + "ZuvEncrypt", true, ""},
        TailCase{"container from the first byte", "abc" + Le32(7) + "ZuvEncrypt", true, "abc"},
        TailCase{"length 3", kStub + Le32(3) + "ZuvEncrypt", false, ""},
        TailCase{"length 0", kStub + Le32(0) + "ZuvEncrypt", false, ""},
        TailCase{"negative length", kStub + Le32(-1) + "ZuvEncrypt", false, ""},
        TailCase{"smallest length", kStub + Le32(INT32_MIN) + "ZuvEncrypt", false, ""},
        TailCase{"start one byte before the file", "abc" + Le32(8) + "ZuvEncrypt", false, ""},
        TailCase{"largest length", kStub + Le32(INT32_MAX) + "ZuvEncrypt", false, ""},
        TailCase{"file shorter than the tail", Le32(4) + "ZuvEncryp", false, ""},
        TailCase{"empty file", "", false, ""}),
    [](const ::testing::TestParamInfo<TailCase>& info) {
      // Test names may hold only letters, digits and underscores, so any other character of the
      // description becomes an underscore.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(PayloadTest, AMissingExecutableFails) {
  EXPECT_FALSE(Extract("missing.exe"));
  EXPECT_FALSE(Exists("hzuv"));
}

TEST_F(PayloadTest, ExtractsIntoANewPrivateFileHeldOpenAtItsStart) {
  const std::string container = Pattern(70000, 6);
  WriteFile("h.exe", kStub + container + Le32(70004) + "ZuvEncrypt");
  const std::unique_ptr<Stream> executable = HoldExecutable(files_, PathOf("h.exe"));
  ASSERT_NE(executable, nullptr);
  std::unique_ptr<Stream> payload = ExtractPayloadToNewFile(files_, *executable, PathOf("hzuv"));
  ASSERT_NE(payload, nullptr);
  // Asks for one byte more than expected, so that a payload that is too long shows up. The resize
  // to the count returned also reveals one that is too short, or a stream not left at its start.
  std::string bytes(container.size() + 1, '\0');
  bytes.resize(payload->Read(bytes.data(), bytes.size()));
  EXPECT_TRUE(bytes == container);
  // The executable, held against writers, renames and deletes; then the payload once the tail
  // has been read.
  ASSERT_EQ(files_.opens.size(), 2u);
  EXPECT_EQ(files_.opens[0].path, PathOf("h.exe"));
  EXPECT_EQ(files_.opens[0].share, ShareMode::Read);
  EXPECT_EQ(files_.opens[1].path, PathOf("hzuv"));
  EXPECT_TRUE(files_.opens[1].privately);
  EXPECT_EQ(files_.opens[1].share, ShareMode::None);
  // Both streams are still held by this test: the executable and the returned payload.
  EXPECT_EQ(files_.OpenStreams(), 2);
  EXPECT_TRUE(files_.HeldOpen(PathOf("hzuv"), ShareMode::None));
  EXPECT_FALSE(Exists("hzuv.part"));
}

// A file or link under the name is refused, never read or written through; a failure after the
// file was made deletes it.
TEST_F(PayloadTest, ExtractingIntoANewFileRefusesATakenNameAndLeavesNothingOfItsOwn) {
  // Three megabytes exceed both limits set below, so those failures happen in the middle of the
  // copy, after the output file was made.
  const std::string container = Pattern(3 << 20, 7);
  const std::string file =
      kStub + container + Le32(static_cast<int32_t>(container.size() + 4)) + "ZuvEncrypt";
  struct Case {
    const char* what;
    std::string executable;
    void (*arrange)(FakeFileSystem&, const std::string& dir);
    const char* left;  // what remains under the payload's name; nullptr for nothing
  } cases[] = {
      {"a file under the name", file,
       [](FakeFileSystem&, const std::string& dir) { std::ofstream(dir + "hzuv") << "planted"; },
       "planted"},
      {"a link under the name", file,
       [](FakeFileSystem&, const std::string& dir) {
         std::filesystem::create_symlink(dir + "victim", dir + "hzuv");
       },
       "victim"},
      {"no container behind the executable", "MZ only", [](FakeFileSystem&, const std::string&) {},
       nullptr},
      {"payload bytes refused", file,
       [](FakeFileSystem& f, const std::string& dir) { f.writeLimit[dir + "hzuv"] = 1 << 20; },
       nullptr},
      {"read error inside the container", file,
       [](FakeFileSystem& f, const std::string& dir) { f.readLimit[dir + "h.exe"] = 2 << 20; },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem files(NativeFileSystem());
    WriteFile("h.exe", c.executable);
    WriteFile("victim", "victim");
    try {
      c.arrange(files, Dir());
    } catch (const std::filesystem::filesystem_error&) {
      continue;  // where the system lets no test make links
    }
    {
      // The inner block ends the hold on the executable before the streams are counted, so
      // anything still open afterwards was left by the extraction.
      const std::unique_ptr<Stream> executable = HoldExecutable(files, PathOf("h.exe"));
      ASSERT_NE(executable, nullptr);
      EXPECT_EQ(ExtractPayloadToNewFile(files, *executable, PathOf("hzuv")), nullptr);
    }
    EXPECT_EQ(ReadFile("victim"), "victim");
    EXPECT_EQ(Exists("hzuv"), c.left != nullptr);
    if (c.left) {
      EXPECT_EQ(ReadFile("hzuv"), c.left);
    }
    EXPECT_EQ(files.OpenStreams(), 0);
    // Removes a link itself and not its target, and clears the name for the next round.
    std::filesystem::remove(PathOf("hzuv"));
  }
}

// The header is opened as an existing file, so a missing one is an error and no new file holding
// just a container appears.
TEST_F(PayloadTest, AppendingToAMissingHeaderFailsAndCreatesNothing) {
  WriteFile("c.zuve", "container");
  EXPECT_FALSE(Append("c.zuve", "ZuvHeader.exe"));
  EXPECT_FALSE(Exists("ZuvHeader.exe"));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

TEST_F(PayloadTest, AppendingAMissingOrLockedContainerFails) {
  WriteFile("h.exe", kStub);
  EXPECT_FALSE(Append("missing.zuve", "h.exe"));
  WriteFile("c.zuve", "container");
  files_.heldByOthers.insert(PathOf("c.zuve"));
  EXPECT_FALSE(Append());
  // The assignment replaces the whole set. The container is free again and the header alone is
  // held, so each of the three attempts fails for a different reason, and none changes the header.
  files_.heldByOthers = {PathOf("h.exe")};
  EXPECT_FALSE(Append());
  EXPECT_EQ(ReadFile("h.exe"), kStub);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

TEST_F(PayloadTest, AppendingFailsWhenTheHeaderRefusesBytes) {
  WriteFile("h.exe", kStub);
  WriteFile("c.zuve", Pattern(3 << 20, 6));
  files_.writeLimit[PathOf("h.exe")] = 1 << 20;
  EXPECT_FALSE(Append());
  // The limit counts the bytes written, not the file's size. The header keeps the 1048576 bytes it
  // accepted, so after a failed append a caller must not expect the old file.
  EXPECT_EQ(ReadFile("h.exe").size(), kStub.size() + (1 << 20));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

}  // namespace
}  // namespace selko

// The in-memory disk of the edit-safety sweep: the Windows rules that it mirrors, its failures,
// and what a process's end and a power loss leave.
#include "support/SweepFileSystem.h"

#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/Texts.h"

namespace selko::test {
namespace {

// Every test starts with a fresh disk that holds the directory C:\d and one file, Kept.txt.
// `files` acts on that disk for process 7, whose empty plan lets the tests run their operations
// without a planned failure; a test that wants one builds a second Process over the same disk.
class SweepFileSystemTest : public ::testing::Test {
 protected:
  SweepFileSystemTest() {
    disk.AddDirectory("C:\\d");
    disk.Put("C:\\d\\Kept.txt", "flushed");
  }
  // Writes `bytes` to a new file through `files`, without flushing it.
  static void WriteNew(SweepFileSystem& files, const std::string& path, const std::string& bytes) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. The stream closes
    // when the helper returns, so a rename right after it meets no open file.
    auto stream = files.Open(path, OpenMode::Create, ShareMode::None);
    ASSERT_TRUE(stream);
    stream->Write(bytes.data(), bytes.size());
  }

  // The order of these members matters: they are constructed as declared, `process` from `disk`,
  // and `files` from both.
  Disk disk;
  Process process{disk, 7, {}};
  SweepFileSystem files{disk, process};
};

TEST_F(SweepFileSystemTest, NamesAndWildcardsIgnoreCase) {
  EXPECT_TRUE(files.FileExists("c:\\D\\kept.TXT"));
  EXPECT_EQ(files.FindFiles("C:\\d\\", "KEPT.*"), std::vector<std::string>{"Kept.txt"});
  EXPECT_EQ(files.FindFiles("C:\\d\\", "k?pt.txt"), std::vector<std::string>{"Kept.txt"});
  // As on Windows, "*.*"-style patterns also match a name without a dot, so "kept.*" now finds
  // both Kept.txt and Kept.
  disk.Put("C:\\d\\Kept", "no dot");
  EXPECT_EQ(files.FindFiles("C:\\d\\", "kept.*").size(), 2u);
}

// A file's identity is its index on the volume: any spelling of its name gives it, a move keeps
// it, a copy and a replaced file's successor have their own.
TEST_F(SweepFileSystemTest, IdentityFollowsTheFileNotTheName) {
  const auto identity = files.Identity("C:\\d\\Kept.txt");
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(files.Identity("c:\\D\\KEPT.txt"), identity);
  ASSERT_TRUE(files.CopyFile("C:\\d\\Kept.txt", "C:\\d\\copy.txt", true));
  EXPECT_NE(files.Identity("C:\\d\\copy.txt"), identity);
  ASSERT_TRUE(files.RenameFile("C:\\d\\Kept.txt", "C:\\d\\moved.txt"));
  EXPECT_EQ(files.Identity("C:\\d\\moved.txt"), identity);
  EXPECT_EQ(files.Identity("C:\\d\\Kept.txt"), std::nullopt);
  ASSERT_TRUE(files.ReplaceFile("C:\\d\\copy.txt", "C:\\d\\moved.txt"));
  EXPECT_NE(files.Identity("C:\\d\\moved.txt"), identity);
}

TEST_F(SweepFileSystemTest, RenameAndCreatePrivateFailWhenTheNameIsTaken) {
  disk.Put("C:\\d\\other.txt", "other");
  // KEPT.txt is taken by Kept.txt, as names are compared without case; only ReplaceFile below may
  // take over a name in use.
  EXPECT_FALSE(files.RenameFile("C:\\d\\other.txt", "C:\\d\\KEPT.txt"));
  FileError why = FileError::None;
  EXPECT_FALSE(files.Open("C:\\d\\kept.txt", OpenMode::CreatePrivate, ShareMode::None, why));
  EXPECT_TRUE(files.ReplaceFile("C:\\d\\other.txt", "C:\\d\\kept.txt"));
  EXPECT_EQ(disk.Get("C:\\d\\kept.txt"), "other");
  EXPECT_FALSE(files.FileExists("C:\\d\\other.txt"));
}

TEST_F(SweepFileSystemTest, ShareModesHoldBetweenProcessesAndNoOneSharesDeletion) {
  auto reader = files.Open("C:\\d\\kept.txt", OpenMode::Read, ShareMode::Read);
  ASSERT_TRUE(reader);
  Process other(disk, 8, {});
  SweepFileSystem otherFiles(disk, other);
  FileError why = FileError::None;
  // The second opener shares everything itself. It is refused because it wants to write while
  // `reader` shares reading only.
  EXPECT_FALSE(
      otherFiles.Open("C:\\d\\kept.txt", OpenMode::WriteExisting, ShareMode::ReadWrite, why));
  EXPECT_EQ(why, FileError::SharingViolation);
  // This stream is a temporary that closes at the end of the statement, so `reader` alone blocks
  // the delete and the rename below.
  EXPECT_TRUE(otherFiles.Open("C:\\d\\kept.txt", OpenMode::Read, ShareMode::ReadWrite));
  EXPECT_FALSE(otherFiles.DeleteFile("C:\\d\\kept.txt"));
  EXPECT_FALSE(otherFiles.RenameFile("C:\\d\\kept.txt", "C:\\d\\moved.txt"));
  reader.reset();
  EXPECT_TRUE(otherFiles.DeleteFile("C:\\d\\kept.txt"));
}

TEST_F(SweepFileSystemTest, EveryOperationCountsAndTheChosenOneFailsAsTold) {
  // Operations count from 0: the open is 0, the first write 1, the second write 2, the one that
  // fails here.
  Process failing(disk, 9, {.failAt = 2, .failure = FailureKind::ShortWrite});
  SweepFileSystem failingFiles(disk, failing);
  auto stream = failingFiles.Open("C:\\d\\new.txt", OpenMode::Create, ShareMode::None);
  ASSERT_TRUE(stream);
  stream->Write("abcd", 4);
  EXPECT_THROW(stream->Write("efgh", 4), Error);
  // The short write stores the first two of its four bytes before it throws, so "abcd" is followed
  // by "ef". The log below still lists the failed write.
  EXPECT_EQ(disk.Get("C:\\d\\new.txt"), "abcdef");
  EXPECT_EQ(failing.Log(), (std::vector<OpKind>{OpKind::Open, OpKind::Write, OpKind::Write}));

  Process denied(disk, 10, {.failAt = 0, .failure = FailureKind::SharingViolation});
  SweepFileSystem deniedFiles(disk, denied);
  FileError why = FileError::None;
  // Nobody else has kept.txt open: the violation comes from the plan, which strikes operation 0.
  EXPECT_FALSE(deniedFiles.Open("C:\\d\\kept.txt", OpenMode::Read, ShareMode::None, why));
  EXPECT_EQ(why, FileError::SharingViolation);
}

TEST_F(SweepFileSystemTest, AnEndedProcessReachesTheDiskNoMoreAndLetsGoOfItsFiles) {
  // With endAfter 0 the process ends after operation 0, so the open itself still succeeds and
  // hands out a stream.
  Process ending(disk, 11, {.endAfter = 0});
  SweepFileSystem endingFiles(disk, ending);
  auto stream = endingFiles.Open("C:\\d\\kept.txt", OpenMode::Read, ShareMode::None);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(ending.Ended());
  // Even a read of no bytes throws once the process has ended.
  EXPECT_THROW(stream->Read(nullptr, 0), Error);
  EXPECT_FALSE(endingFiles.DeleteFile("C:\\d\\kept.txt"));
  // `stream` still exists and was opened with ShareMode::None, yet another process can delete the
  // file: the end of a process releases its files, not the destruction of its stream objects.
  EXPECT_TRUE(files.DeleteFile("C:\\d\\kept.txt"));
}

// A standing failure fails every later try of its operation on its file by the process that met
// it; on a share, by every later process as well, and a share that refuses a deletion refuses
// every one in its folder.
TEST_F(SweepFileSystemTest, AStandingFailureLastsForItsProcessAndOnAShareForAll) {
  disk.AddDirectory("C:\\e");
  disk.Put("C:\\e\\private.txt", "private");
  disk.Put("C:\\e\\other.txt", "other");
  disk.Put("C:\\d\\other.txt", "other");
  disk.shares = {"C:\\d"};
  Process denying(disk, 12, {.failAt = 0, .failure = FailureKind::AccessDenied, .standing = true});
  SweepFileSystem denyingFiles(disk, denying);
  EXPECT_FALSE(denyingFiles.DeleteFile("C:\\d\\kept.txt"));
  EXPECT_FALSE(denyingFiles.DeleteFile("C:\\d\\Kept.txt"));
  EXPECT_FALSE(denyingFiles.RenameFile("C:\\d\\other.txt", "C:\\d\\moved.txt"));
  EXPECT_TRUE(denyingFiles.FileExists("C:\\d\\kept.txt"));
  Process other(disk, 13, {});
  SweepFileSystem otherFiles(disk, other);
  EXPECT_FALSE(otherFiles.DeleteFile("C:\\d\\other.txt"));
  auto written = otherFiles.Open("C:\\d\\new.txt", OpenMode::Create, ShareMode::None);
  EXPECT_TRUE(written);

  Process once(disk, 14, {.failAt = 0, .failure = FailureKind::AccessDenied, .standing = true});
  SweepFileSystem onceFiles(disk, once);
  EXPECT_FALSE(onceFiles.DeleteFile("C:\\e\\private.txt"));
  EXPECT_FALSE(onceFiles.DeleteFile("C:\\e\\private.txt"));
  EXPECT_TRUE(onceFiles.DeleteFile("C:\\e\\other.txt"));
  EXPECT_TRUE(otherFiles.DeleteFile("C:\\e\\private.txt"));
}

// A write that a share acknowledges may be lost: zeros arrive. A local disk keeps what it has
// acknowledged.
TEST_F(SweepFileSystemTest, AShareMayLoseAnAcknowledgedWrite) {
  disk.AddDirectory("C:\\e");
  disk.shares = {"C:\\d"};
  for (const char* folder : {"C:\\d", "C:\\e"}) {
    Process losing(disk, 15, {.failAt = 1, .failure = FailureKind::Lost});
    SweepFileSystem losingFiles(disk, losing);
    const std::string path = std::string(folder) + "\\new.txt";
    auto stream = losingFiles.Open(path, OpenMode::Create, ShareMode::None);
    ASSERT_TRUE(stream);
    EXPECT_NO_THROW(stream->Write("abcd", 4));
    EXPECT_EQ(disk.Get(path), folder == std::string("C:\\d") ? std::string(4, '\0') : "abcd");
  }
}

TEST_F(SweepFileSystemTest, AFullDiskRefusesWritesUntilDeletionsMakeRoom) {
  Process filling(disk, 13, {.failAt = 1, .failure = FailureKind::DiskFull, .standing = true});
  SweepFileSystem fillingFiles(disk, filling);
  auto stream = fillingFiles.Open("C:\\d\\new.txt", OpenMode::Create, ShareMode::None);
  ASSERT_TRUE(stream);
  EXPECT_THROW(stream->Write("abcd", 4), NoSpaceError);
  EXPECT_THROW(stream->Write("abcd", 4), NoSpaceError);
  EXPECT_EQ(fillingFiles.FreeSpace("C:\\d")->free, 0);
  EXPECT_FALSE(fillingFiles.CopyFile("C:\\d\\kept.txt", "C:\\d\\copy.txt", true));
  ASSERT_TRUE(files.DeleteFile("C:\\d\\kept.txt"));
  EXPECT_EQ(fillingFiles.FreeSpace("C:\\d")->free, 7);
  auto other = fillingFiles.Open("C:\\d\\other.txt", OpenMode::Create, ShareMode::None);
  ASSERT_TRUE(other);
  EXPECT_NO_THROW(other->Write("fits", 4));
}

// A replace reaches the disk with the next flush; the deletions since the last flush may reach
// it before the rest.
TEST_F(SweepFileSystemTest, AReplaceIsOnTheDiskOnlyOnceFlushed) {
  disk.Put("C:\\d\\new", "new");
  disk.Put("C:\\d\\copy", "copy");
  ASSERT_TRUE(files.ReplaceFile("C:\\d\\new", "C:\\d\\kept.txt"));
  ASSERT_TRUE(files.DeleteFile("C:\\d\\copy"));
  Disk unflushed(disk);
  Process lost(unflushed, 14, {});
  lost.End(PowerLoss::DeletionsOnly);
  EXPECT_EQ(unflushed.Get("C:\\d\\kept.txt"), "flushed");
  EXPECT_EQ(unflushed.Get("C:\\d\\new"), "new");
  EXPECT_EQ(unflushed.Get("C:\\d\\copy"), std::nullopt);

  files.Open("C:\\d\\kept.txt", OpenMode::WriteExisting, ShareMode::None)->Flush();
  process.End(PowerLoss::Unjournaled);
  EXPECT_EQ(disk.Get("C:\\d\\kept.txt"), "new");
  EXPECT_EQ(disk.Get("C:\\d\\new"), std::nullopt);
}

// What a power loss right after the last write leaves of a file written "new bytes" over the
// flushed "old", and of a file created and moved without a flush.
struct LossCase {
  PowerLoss loss;
  // In both expectations, nullopt means that the name is not on the disk, while "" is a file
  // without bytes.
  std::optional<std::string> rewritten;
  std::optional<std::string> moved;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base.
class PowerLossTest : public SweepFileSystemTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(PowerLossTest, LeavesWhatReachedTheDisk) {
  disk.Put("C:\\d\\file", "old");
  WriteNew(files, "C:\\d\\created", "made");
  ASSERT_TRUE(files.RenameFile("C:\\d\\created", "C:\\d\\moved"));
  {
    // The inner block closes the stream before the process ends. Closing is no flush, so the old
    // bytes can still come back.
    auto stream = files.Open("C:\\d\\file", OpenMode::Create, ShareMode::None);
    ASSERT_TRUE(stream);
    stream->Write("new bytes", 9);
  }
  process.End(GetParam().loss);
  EXPECT_EQ(disk.Get("C:\\d\\file"), GetParam().rewritten);
  EXPECT_EQ(disk.Get("C:\\d\\moved"), GetParam().moved);
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, PowerLossTest,
    ::testing::Values(LossCase{PowerLoss::None, "new bytes", "made"},
                      LossCase{PowerLoss::Truncated, "old", ""},
                      LossCase{PowerLoss::Torn, std::string("new \0\0\0\0\0", 9),
                               std::string("ma\0\0", 4)},
                      LossCase{PowerLoss::Unjournaled, "old", std::nullopt},
                      LossCase{PowerLoss::DeletionsOnly, "old", std::nullopt}));

}  // namespace
}  // namespace selko::test

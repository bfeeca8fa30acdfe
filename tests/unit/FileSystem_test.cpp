// The file system of the build's platform (the POSIX one natively, the Win32 one under Wine),
// on a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

// Each test works in a temporary folder from TempDirTest. UnicodePathTest derives from this
// fixture too, so a change to these helpers also reaches the parameterised tests at the end.
class FileSystemTest : public test::TempDirTest {
 protected:
  void MakeDirectory(const std::string& name) const {
    std::filesystem::create_directories(PathOf(name));
  }
  // Reads from the stream's current position to its end and leaves it there, so a caller that has
  // just written must seek back first. The loop relies on Read giving 0 at the end: "content"
  // fills the seven-byte buffer exactly, and a second Read ends the loop.
  std::string ReadAll(Stream& stream) {
    std::string bytes, buffer(7, '\0');
    while (size_t got = stream.Read(buffer.data(), buffer.size())) bytes.append(buffer, 0, got);
    return bytes;
  }

  FileSystem& files_ = NativeFileSystem();
};

// The name "folder.txt" looks like a file's, so the answer has to come from the kind of the entry.
// An empty file counts, and an empty path is a plain no.
TEST_F(FileSystemTest, ExistsMeansAFileNotADirectory) {
  WriteFile("file.txt", "x");
  WriteFile("empty.txt", "");
  MakeDirectory("folder.txt");
  EXPECT_TRUE(files_.FileExists(PathOf("file.txt")));
  EXPECT_TRUE(files_.FileExists(PathOf("empty.txt")));
  EXPECT_FALSE(files_.FileExists(PathOf("folder.txt")));
  EXPECT_FALSE(files_.FileExists(PathOf("missing.txt")));
  EXPECT_FALSE(files_.FileExists(""));
}

TEST_F(FileSystemTest, DeleteRemovesFilesOnly) {
  WriteFile("file.txt", "x");
  MakeDirectory("folder");
  EXPECT_TRUE(files_.DeleteFile(PathOf("file.txt")));
  EXPECT_FALSE(Exists("file.txt"));
  // A second delete of the same name fails, so true means that this very call removed the file.
  EXPECT_FALSE(files_.DeleteFile(PathOf("file.txt")));
  // The folder is empty, so it is refused for being a folder and not for its contents.
  EXPECT_FALSE(files_.DeleteFile(PathOf("folder")));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder")));
  EXPECT_FALSE(files_.DeleteFile(""));
}

// POSIX asks the folder's permissions when a name is unlinked, not the file's, so the native file
// system has to look at the file's own mode for this to hold.
TEST_F(FileSystemTest, DeleteLeavesAReadOnlyFile) {
  WriteFile("kept.txt", "x");
  std::filesystem::permissions(PathOf("kept.txt"), std::filesystem::perms::owner_read);
  EXPECT_FALSE(files_.DeleteFile(PathOf("kept.txt")));
  EXPECT_TRUE(Exists("kept.txt"));
}

// The POSIX rename call silently replaces an existing target, so the native file system must
// refuse that case itself. A refused rename leaves both files with their bytes.
TEST_F(FileSystemTest, RenameFailsWhenTheTargetExists) {
  WriteFile("a", "first");
  WriteFile("b", "second");
  EXPECT_FALSE(files_.RenameFile(PathOf("a"), PathOf("b")));
  EXPECT_EQ(ReadFile("a"), "first");
  EXPECT_EQ(ReadFile("b"), "second");
  EXPECT_TRUE(files_.RenameFile(PathOf("a"), PathOf("c")));
  EXPECT_FALSE(Exists("a"));
  EXPECT_EQ(ReadFile("c"), "first");
  EXPECT_FALSE(files_.RenameFile(PathOf("missing"), PathOf("d")));
}

TEST_F(FileSystemTest, CopyHonoursFailIfExists) {
  WriteFile("a", "first");
  WriteFile("b", "second, longer");
  EXPECT_FALSE(files_.CopyFile(PathOf("a"), PathOf("b"), true));
  EXPECT_EQ(ReadFile("b"), "second, longer");
  // The last argument is what makes an existing target an error. The new content is shorter on
  // purpose: a copy that did not cut the target down to size would leave "firstd, longer".
  EXPECT_TRUE(files_.CopyFile(PathOf("a"), PathOf("b"), false));
  EXPECT_EQ(ReadFile("b"), "first");
  EXPECT_TRUE(files_.CopyFile(PathOf("a"), PathOf("c"), true));
  EXPECT_EQ(ReadFile("c"), "first");
  EXPECT_EQ(ReadFile("a"), "first");
  EXPECT_FALSE(files_.CopyFile(PathOf("missing"), PathOf("d"), false));
  // A copy whose source is missing must not leave an empty target behind.
  EXPECT_FALSE(Exists("d"));
}

// Unlike RenameFile, this takes over an existing target, and it also works when the target does
// not exist yet. The source name is gone afterwards; with a missing source the target keeps its
// bytes.
TEST_F(FileSystemTest, ReplacePutsOneFileInPlaceOfAnother) {
  WriteFile("new", "new bytes");
  WriteFile("old", "old bytes, longer");
  EXPECT_TRUE(files_.ReplaceFile(PathOf("new"), PathOf("old")));
  EXPECT_EQ(ReadFile("old"), "new bytes");
  EXPECT_FALSE(Exists("new"));
  WriteFile("new", "again");
  EXPECT_TRUE(files_.ReplaceFile(PathOf("new"), PathOf("fresh")));
  EXPECT_EQ(ReadFile("fresh"), "again");
  EXPECT_FALSE(files_.ReplaceFile(PathOf("missing"), PathOf("old")));
  EXPECT_EQ(ReadFile("old"), "new bytes");
}

TEST_F(FileSystemTest, FindListsMatchingEntriesOfEveryKind) {
  for (const char* name :
       {"TmpZuvFile.doc", "TmpZuvFile.txt", "TmpZuvFile", "TmpZuvFileX.doc", "other.txt"})
    WriteFile(name, "x");
  MakeDirectory("TmpZuvFile.dir");
  // The result holds bare names without the folder. It is sorted because the test does not count
  // on the order in which a folder lists its entries. "TmpZuvFileX.doc" stays out, since the X
  // stands where the pattern wants the dot.
  std::vector<std::string> found = files_.FindFiles(Dir(), "TmpZuvFile.*");
  std::sort(found.begin(), found.end());
  // As the system matches: a pattern ending in ".*" also finds the name without a dot.
  EXPECT_EQ(found, (std::vector<std::string>{"TmpZuvFile", "TmpZuvFile.dir", "TmpZuvFile.doc",
                                             "TmpZuvFile.txt"}));
  EXPECT_TRUE(files_.FindFiles(Dir(), "nothing.*").empty());
  // A missing folder gives an empty list and no error, so a caller cannot tell it from a folder
  // without matches.
  EXPECT_TRUE(files_.FindFiles(PathOf("missing") + "/", "*").empty());
}

TEST_F(FileSystemTest, OpenRefusesWhatIsNotThere) {
  MakeDirectory("folder");
  EXPECT_EQ(files_.Open(PathOf("missing"), OpenMode::Read, ShareMode::None), nullptr);
  EXPECT_EQ(files_.Open(PathOf("missing"), OpenMode::WriteExisting, ShareMode::None), nullptr);
  // Opening for writing to an existing file must not create it as a side effect.
  EXPECT_FALSE(Exists("missing"));
  // On POSIX a plain open for reading accepts a directory, so this refusal needs a check of its
  // own there.
  EXPECT_EQ(files_.Open(PathOf("folder"), OpenMode::Read, ShareMode::None), nullptr);
  EXPECT_EQ(files_.Open(PathOf("folder"), OpenMode::Create, ShareMode::None), nullptr);
  // Create makes the file but not the folders above it.
  EXPECT_EQ(files_.Open(PathOf("gone/file"), OpenMode::Create, ShareMode::None), nullptr);
  EXPECT_EQ(files_.Open("", OpenMode::Read, ShareMode::None), nullptr);
}

// The reasons have to be the same on both platforms, although the systems report them differently:
// POSIX, for one, has a separate error for opening a directory for writing, which must come out as
// AccessDenied here.
TEST_F(FileSystemTest, OpenSaysWhyItFailed) {
  MakeDirectory("folder");
  WriteFile("file", "x");
  struct Case {
    const char* name;
    std::string path;
    OpenMode mode;
    FileError why;
  } cases[] = {
      {"missing file", PathOf("missing"), OpenMode::Read, FileError::Missing},
      {"missing folder", PathOf("gone/file"), OpenMode::Create, FileError::Missing},
      {"empty path", "", OpenMode::Read, FileError::Missing},
      {"folder", PathOf("folder"), OpenMode::Read, FileError::AccessDenied},
      {"folder created over", PathOf("folder"), OpenMode::Create, FileError::AccessDenied},
      {"file", PathOf("file"), OpenMode::WriteExisting, FileError::None},
  };
  for (const auto& c : cases) {
    // Starting from Other, a value that no case expects, shows that Open sets the reason each
    // time, also to None on success.
    FileError why = FileError::Other;
    auto stream = files_.Open(c.path, c.mode, ShareMode::None, why);
    EXPECT_EQ(stream != nullptr, c.why == FileError::None) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
}

// The stream of a new private file serves both directions: the bytes are written, then read back
// through the same stream after a seek. A name that is already taken is refused, not emptied.
TEST_F(FileSystemTest, APrivateFileIsNewAndReadsWhatWasWritten) {
  FileError why = FileError::Other;
  auto made = files_.Open(PathOf("private"), OpenMode::CreatePrivate, ShareMode::Read, why);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(why, FileError::None);
  made->Write("bytes", 5);
  EXPECT_EQ(made->Seek(0, SeekOrigin::Begin), 0);
  EXPECT_EQ(ReadAll(*made), "bytes");
  made.reset();
  EXPECT_EQ(ReadFile("private"), "bytes");
#if !defined(_WIN32)
  namespace fs = std::filesystem;
  // The whole mode is compared, so any right for the group or for others fails the test.
  EXPECT_EQ(fs::status(PathOf("private")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
#endif

  WriteFile("taken", "kept");
  EXPECT_EQ(files_.Open(PathOf("taken"), OpenMode::CreatePrivate, ShareMode::Read, why), nullptr);
  // The reason still holds None from the first open, so this proves that the refusal set it. Which
  // reason is given for a taken name is left open.
  EXPECT_NE(why, FileError::None);
  EXPECT_EQ(ReadFile("taken"), "kept");
  EXPECT_EQ(files_.Open(PathOf("gone/file"), OpenMode::CreatePrivate, ShareMode::Read, why),
            nullptr);
  EXPECT_EQ(why, FileError::Missing);
}

#if !defined(_WIN32)
// A link under the name is refused like a file, whether or not its target exists.
TEST_F(FileSystemTest, APrivateFileIsNeverMadeThroughALink) {
  FileError why = FileError::None;
  WriteFile("target", "target");
  std::filesystem::create_symlink(PathOf("target"), PathOf("link"));
  // An open that creates without insisting on a new name would follow this dangling link and make
  // the file "absent" at its far end; the last check of the test looks for that.
  std::filesystem::create_symlink(PathOf("absent"), PathOf("dangling"));
  EXPECT_EQ(files_.Open(PathOf("link"), OpenMode::CreatePrivate, ShareMode::Read, why), nullptr);
  EXPECT_EQ(files_.Open(PathOf("dangling"), OpenMode::CreatePrivate, ShareMode::Read, why),
            nullptr);
  EXPECT_EQ(ReadFile("target"), "target");
  EXPECT_FALSE(std::filesystem::exists(PathOf("absent")));
}
#endif

// Stamps are compared as a whole: equal ones mean the same size and the same last-write time.
// Missing files and folders have no stamp.
TEST_F(FileSystemTest, StampTellsSizeAndWhetherTheFileWasWritten) {
  WriteFile("f", "12345");
  MakeDirectory("folder");
  const auto first = files_.Stamp(PathOf("f"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size, 5);
  EXPECT_EQ(files_.Stamp(PathOf("f")), first);
  // A later write moves the last-write time on, even when the size stays.
  std::filesystem::last_write_time(
      PathOf("f"), std::filesystem::last_write_time(PathOf("f")) - std::chrono::seconds(10));
  // Setting the time back ten seconds also prepares the rewrite below. Both contents are five
  // bytes long, and without the gap a coarse file time could give the rewrite the same stamp as
  // before.
  const auto older = files_.Stamp(PathOf("f"));
  ASSERT_TRUE(older.has_value());
  EXPECT_NE(older, first);
  WriteFile("f", "54321");
  const auto rewritten = files_.Stamp(PathOf("f"));
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->size, 5);
  EXPECT_NE(rewritten, older);
  EXPECT_EQ(files_.Stamp(PathOf("missing")), std::nullopt);
  EXPECT_EQ(files_.Stamp(PathOf("folder")), std::nullopt);
}

// The identity names the file, whatever path leads to it; a move keeps it.
TEST_F(FileSystemTest, IdentityNamesTheFileItselfWhateverPathLeadsToIt) {
  WriteFile("f", "same bytes");
  WriteFile("g", "same bytes");
  MakeDirectory("folder");
  // A hard link is a second name for the same file, so its identity must match, while "g" has the
  // same bytes and must still differ. Comparing paths would fail the first check, comparing
  // contents the second.
  std::filesystem::create_hard_link(PathOf("f"), PathOf("link"));
  const auto identity = files_.Identity(PathOf("f"));
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(files_.Identity(PathOf("link")), identity);
  EXPECT_NE(files_.Identity(PathOf("g")), identity);
  ASSERT_TRUE(files_.RenameFile(PathOf("f"), PathOf("moved")));
  EXPECT_EQ(files_.Identity(PathOf("moved")), identity);
  EXPECT_EQ(files_.Identity(PathOf("missing")), std::nullopt);
  EXPECT_EQ(files_.Identity(PathOf("folder")), std::nullopt);
}

TEST_F(FileSystemTest, FlushKeepsWhatWasWritten) {
  {
    auto stream = files_.Open(PathOf("f"), OpenMode::Create, ShareMode::None);
    ASSERT_NE(stream, nullptr);
    stream->Write("durable", 7);
    // A flush in the middle must neither close the stream nor move its position: the "!" written
    // afterwards has to land right behind "durable".
    stream->Flush();
    stream->Write("!", 1);
  }
  EXPECT_EQ(ReadFile("f"), "durable!");
}

TEST_F(FileSystemTest, CreateStartsEmptyAndStreamsReadWriteAndSeek) {
  WriteFile("f", "old content that is longer");
  {
    auto stream = files_.Open(PathOf("f"), OpenMode::Create, ShareMode::None);
    ASSERT_NE(stream, nullptr);
    // The old bytes are gone as soon as the file is open, before the first write.
    EXPECT_EQ(stream->Size(), 0);
    stream->Write("hello world", 11);
    EXPECT_EQ(stream->Size(), 11);
    EXPECT_EQ(stream->Seek(0, SeekOrigin::Begin), 0);
    char buffer[5];
    EXPECT_EQ(stream->Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Seek returns the new position from the start: five back from the end of eleven bytes is 6,
    // where "world" begins.
    EXPECT_EQ(stream->Seek(-5, SeekOrigin::End), 6);
    EXPECT_EQ(ReadAll(*stream), "world");
    EXPECT_EQ(stream->Read(buffer, 5), 0u);
    // Twelve back from the end of eleven bytes lies before the start. Seek reports that with -1
    // and does not throw, so callers have to check the result.
    EXPECT_EQ(stream->Seek(-12, SeekOrigin::End), -1);
  }
  EXPECT_EQ(ReadFile("f"), "hello world");
}

TEST_F(FileSystemTest, WriteExistingKeepsTheBytes) {
  WriteFile("f", "stub");
  {
    auto stream = files_.Open(PathOf("f"), OpenMode::WriteExisting, ShareMode::None);
    ASSERT_NE(stream, nullptr);
    // The position 4 shows that the open kept all of "stub"; the write then starts behind it.
    EXPECT_EQ(stream->Seek(0, SeekOrigin::End), 4);
    stream->Write("+tail", 5);
  }
  EXPECT_EQ(ReadFile("f"), "stub+tail");
}

TEST_F(FileSystemTest, AReadStreamRefusesWrites) {
  WriteFile("f", "bytes");
  auto stream = files_.Open(PathOf("f"), OpenMode::Read, ShareMode::ReadWrite);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(*stream), "bytes");
  try {
    stream->Write("x", 1);
    // Reached when Write returns normally. Without this line a write that was silently dropped
    // would pass the test.
    ADD_FAILURE() << "a write to a read stream went through";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), texts::kStreamWriteError);
  }
}

// Windows grants no delete sharing: a file that the module itself holds open stays where it is.
TEST_F(FileSystemTest, AFileHeldOpenCannotBeDeletedRenamedOrReplaced) {
  WriteFile("open.txt", "held");
  WriteFile("other.txt", "other");
  // POSIX lets an open file be unlinked or renamed, so the native file system has to keep account
  // of the streams it has open. Sharing for reading and writing does not include deletion, hence
  // the same refusals in both rounds.
  for (ShareMode share : {ShareMode::None, ShareMode::ReadWrite}) {
    auto held = files_.Open(PathOf("open.txt"), OpenMode::Read, share);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(files_.DeleteFile(PathOf("open.txt")));
    EXPECT_FALSE(files_.RenameFile(PathOf("open.txt"), PathOf("moved.txt")));
    // The held file is tried as the source of a replacement and then as its target, since either
    // would take the file away from its name.
    EXPECT_FALSE(files_.ReplaceFile(PathOf("open.txt"), PathOf("other.txt")));
    EXPECT_FALSE(files_.ReplaceFile(PathOf("other.txt"), PathOf("open.txt")));
    EXPECT_TRUE(Exists("open.txt"));
    EXPECT_FALSE(Exists("moved.txt"));
  }
  EXPECT_EQ(ReadFile("open.txt"), "held");
  EXPECT_EQ(ReadFile("other.txt"), "other");
  // Each stream was closed at the end of its round, and that alone lifts the refusal.
  EXPECT_TRUE(files_.ReplaceFile(PathOf("other.txt"), PathOf("open.txt")));
  EXPECT_EQ(ReadFile("open.txt"), "other");
  EXPECT_TRUE(files_.DeleteFile(PathOf("open.txt")));
}

// Wine keeps the read-only attribute as the owner's write permission, which does not hold
// against root, the user of the build machines; Windows itself refuses all of these.
#if !defined(_WIN32)
TEST_F(FileSystemTest, AReadOnlyFileRefusesWritingReplacingAndOverwriting) {
  WriteFile("kept.txt", "kept");
  WriteFile("new.txt", "new");
  std::filesystem::permissions(PathOf("kept.txt"), std::filesystem::perms::owner_read);
  EXPECT_EQ(files_.Open(PathOf("kept.txt"), OpenMode::WriteExisting, ShareMode::None), nullptr);
  EXPECT_EQ(files_.Open(PathOf("kept.txt"), OpenMode::Create, ShareMode::None), nullptr);
  // A POSIX rename over a file asks only for rights on the folder, so the target's read-only mode
  // needs its own check. The refused replacement must not use up "new.txt" either.
  EXPECT_FALSE(files_.ReplaceFile(PathOf("new.txt"), PathOf("kept.txt")));
  EXPECT_FALSE(files_.CopyFile(PathOf("new.txt"), PathOf("kept.txt"), false));
  EXPECT_EQ(ReadFile("kept.txt"), "kept");
  EXPECT_EQ(ReadFile("new.txt"), "new");
  EXPECT_NE(files_.Open(PathOf("kept.txt"), OpenMode::Read, ShareMode::None), nullptr);
}
#endif

// The copy takes over the attribute in both directions: a read-only source gives a read-only copy,
// a writable one a writable copy.
TEST_F(FileSystemTest, CopyCarriesTheReadOnlyAttribute) {
  namespace fs = std::filesystem;
  WriteFile("kept.txt", "kept");
  WriteFile("plain.txt", "plain");
  fs::permissions(PathOf("kept.txt"), fs::perms::owner_read);
  ASSERT_TRUE(files_.CopyFile(PathOf("kept.txt"), PathOf("copy.txt"), true));
  ASSERT_TRUE(files_.CopyFile(PathOf("plain.txt"), PathOf("plain copy.txt"), true));
  EXPECT_EQ(ReadFile("copy.txt"), "kept");
  // Just the owner's write bit is tested, because the rest of the mode may differ between
  // platforms.
  EXPECT_EQ(fs::status(PathOf("copy.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(fs::status(PathOf("plain copy.txt")).permissions() & fs::perms::owner_write,
            fs::perms::none);
  // The copy is now as protected as its source: whoever wants to delete it must make it writable
  // first.
  EXPECT_FALSE(files_.DeleteFile(PathOf("copy.txt")));
}

// The names differ in more than their case, so they can lie side by side on a file system that
// ignores case. The expected order is by bytes, with capitals before small letters.
TEST_F(FileSystemTest, WildcardsMatchWithoutRegardToCase) {
  WriteFile("TmpZuvFile.DOC", "");
  WriteFile("tmpzuvfile", "");
  WriteFile("TMPZUVFILE.txt", "");
  WriteFile("Other.doc", "");
  std::vector<std::string> found = files_.FindFiles(Dir(), "TmpZuvFile.*");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"TMPZUVFILE.txt", "TmpZuvFile.DOC", "tmpzuvfile"}));
  // The two are "TmpZuvFile.DOC" and "Other.doc".
  EXPECT_EQ(files_.FindFiles(Dir(), "*.doc").size(), 2u);
}

// Windows maps a file of this computer to its own zone (Wine's mapping may not answer for such a
// path); other systems have no mapping. Either way such a file is never taken for one of the
// internet.
TEST_F(FileSystemTest, AFileOfThisComputerIsNeverInTheInternetZones) {
  WriteFile("f", "bytes");
  const std::optional<UrlZone> zone = files_.ZoneOfPath(PathOf("f"));
#if defined(_WIN32)
  EXPECT_TRUE(!zone || *zone == UrlZone::LocalMachine || *zone == UrlZone::Intranet)
      << static_cast<int>(*zone);
#else
  EXPECT_EQ(zone, std::nullopt);
#endif
}

// The probe of a replace changes nothing of the file and leaves nothing beside it; a file under
// the probe's name stays as it is. A holder that keeps a replace from the file makes it a sharing
// violation (only the Win32 file system enforces share modes), and a read-only file refuses it
// (Wine keeps the attribute as the owner's write permission, which does not hold against root,
// the user of the build machines).
TEST_F(FileSystemTest, AReplaceProbeChangesNothingAndLeavesNothingBehind) {
  WriteFile("c.zuvec", "container");
  const std::string path = PathOf("c.zuvec"), probe = PathOf("c.zuvec.1.zuvprobe");
  const std::optional<FileStamp> stamp = files_.Stamp(path);
  EXPECT_EQ(files_.ProbeReplace(path, probe), FileError::None);
  EXPECT_EQ(files_.Stamp(path), stamp);
  EXPECT_EQ(ReadFile("c.zuvec"), "container");
  EXPECT_EQ(EntriesOf(""), std::vector<std::string>{"c.zuvec"});
  EXPECT_EQ(files_.ProbeReplace(PathOf("missing.zuvec"), PathOf("missing.zuvec.1.zuvprobe")),
            FileError::Missing);
  WriteFile("c.zuvec.1.zuvprobe", "a bystander");
  files_.ProbeReplace(path, probe);
  EXPECT_EQ(ReadFile("c.zuvec.1.zuvprobe"), "a bystander");
#if defined(_WIN32)
  for (const ShareMode share : {ShareMode::None, ShareMode::Read, ShareMode::ReadWrite}) {
    auto held = files_.Open(path, OpenMode::Read, share);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(files_.ProbeReplace(path, PathOf("c.zuvec.2.zuvprobe")),
              FileError::SharingViolation)
        << static_cast<int>(share);
  }
#else
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(files_.ProbeReplace(path, PathOf("c.zuvec.2.zuvprobe")), FileError::AccessDenied);
#endif
  EXPECT_EQ(EntriesOf(""), (std::vector<std::string>{"c.zuvec", "c.zuvec.1.zuvprobe"}));
}

#if defined(_WIN32)
// Only the Win32 file system enforces share modes; the native one cannot.
TEST_F(FileSystemTest, AnExclusiveOpenLocksTheFileAgainstOthers) {
  WriteFile("f", "bytes");
  {
    auto exclusive = files_.Open(PathOf("f"), OpenMode::Read, ShareMode::None);
    ASSERT_NE(exclusive, nullptr);
    EXPECT_EQ(files_.Open(PathOf("f"), OpenMode::Read, ShareMode::ReadWrite), nullptr);
    EXPECT_FALSE(files_.DeleteFile(PathOf("f")));
  }
  auto shared = files_.Open(PathOf("f"), OpenMode::Read, ShareMode::ReadWrite);
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(files_.Open(PathOf("f"), OpenMode::WriteExisting, ShareMode::ReadWrite), nullptr);
  EXPECT_EQ(files_.Open(PathOf("f"), OpenMode::Read, ShareMode::None), nullptr);
}

// A private file is sealed while it is held for reading: no one may write it, but it can still be
// read; once it is let go it can be deleted.
TEST_F(FileSystemTest, AHeldPrivateFileIsSealedAgainstWritersUntilItIsLetGo) {
  FileError why = FileError::None;
  auto made = files_.Open(PathOf("p.exe"), OpenMode::CreatePrivate, ShareMode::Read, why);
  ASSERT_NE(made, nullptr);
  made->Write("MZ", 2);
  // The writing stream is handed over, so from here on "held" is what keeps the file sealed.
  // Resetting it at the end is what makes the deletion possible.
  auto held = files_.HoldForReading(std::move(made), PathOf("p.exe"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(files_.Open(PathOf("p.exe"), OpenMode::WriteExisting, ShareMode::ReadWrite), nullptr);
  EXPECT_FALSE(files_.DeleteFile(PathOf("p.exe")));
  {
    // The reader has to offer sharing itself to get in beside the holder.
    auto reader = files_.Open(PathOf("p.exe"), OpenMode::Read, ShareMode::ReadWrite);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), "MZ");
  }
  held.reset();
  EXPECT_TRUE(files_.DeleteFile(PathOf("p.exe")));
}

// A reason of its own lets a caller tell a file that is in use, and may be free later, from one it
// has no access to.
TEST_F(FileSystemTest, AnOpenRefusedByAnotherHoldersShareModeIsASharingViolation) {
  WriteFile("f", "bytes");
  auto exclusive = files_.Open(PathOf("f"), OpenMode::Read, ShareMode::None);
  ASSERT_NE(exclusive, nullptr);
  FileError why = FileError::None;
  EXPECT_EQ(files_.Open(PathOf("f"), OpenMode::Read, ShareMode::ReadWrite, why), nullptr);
  EXPECT_EQ(why, FileError::SharingViolation);
}
#endif

TEST_F(FileSystemTest, AStreamErrorKeepsTheSystemsCode) {
  WriteFile("read-only.txt", "x");
  auto stream = files_.Open(PathOf("read-only.txt"), OpenMode::Read, ShareMode::None);
  ASSERT_TRUE(stream);
  try {
    stream->Write("y", 1);
    ADD_FAILURE() << "a stream opened for reading took a write";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), texts::kStreamWriteError);
    // The number differs between systems, so the test asks only that it is not 0, the value of an
    // Error made without a code.
    EXPECT_NE(error.SystemCode(), 0u);
  }
}

}  // namespace
}  // namespace selko

namespace selko {
namespace {

// Names that the system's ANSI code page may not spell: every operation of the seam reaches them
// by their UTF-8 paths, and the names on the disk are those characters.
class UnicodePathTest : public FileSystemTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The folder's name mixes Chinese characters with the parameter, so the path has to survive in
  // its folder part as well as in its file name.
  std::string Folder() const { return PathOf(std::string("文件夹 ") + GetParam()); }
  std::string InFolder(const std::string& name) const { return Folder() + kSeparator + name; }

  // On Windows the preferred separator is a wide character. The cast loses nothing, as both "\"
  // and "/" are ASCII, and it lets the separator join UTF-8 strings.
  static constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
};

// One chain of steps in which each needs the one before: the file is copied, the copy renamed, and
// the renamed copy put back over the original, so a single file with the same content must remain.
TEST_P(UnicodePathTest, EveryOperationReachesTheFile) {
  const std::string name = std::string(GetParam()) + ".docx";
  ASSERT_TRUE(files_.CreateDirectory(Folder()));
  EXPECT_EQ(EntriesOf(""), std::vector<std::string>{std::string("文件夹 ") + GetParam()});
  const std::string path = InFolder(name);
  {
    auto stream = files_.Open(path, OpenMode::Create, ShareMode::None);
    ASSERT_TRUE(stream);
    stream->Write("content", 7);
    stream->Flush();
  }
  EXPECT_TRUE(files_.FileExists(path));
  // The fallback stamp keeps a missing one from being dereferenced.
  EXPECT_EQ(files_.Stamp(path).value_or(FileStamp{}).size, 7);
  EXPECT_TRUE(files_.Identity(path).has_value());
  EXPECT_EQ(files_.FindFiles(Folder() + kSeparator, "*"), std::vector<std::string>{name});
  EXPECT_EQ(EntriesOf(std::string("文件夹 ") + GetParam()), std::vector<std::string>{name});

  const std::string copy = InFolder("副本 " + name);
  const std::string moved = InFolder("移动 " + name);
  EXPECT_TRUE(files_.CopyFile(path, copy, true));
  EXPECT_TRUE(files_.RenameFile(copy, moved));
  EXPECT_TRUE(files_.ReplaceFile(moved, path));
  // The copy's name is free again after the rename. The listing below shows that this failed call
  // left nothing under it.
  EXPECT_FALSE(files_.CopyZoneIdentifier(path, copy));
  {
    auto stream = files_.Open(path, OpenMode::Read, ShareMode::Read);
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadAll(*stream), "content");
  }
  EXPECT_EQ(files_.FindFiles(Folder() + kSeparator, "*"), std::vector<std::string>{name});
  EXPECT_TRUE(files_.DeleteFile(path));
  EXPECT_FALSE(files_.FileExists(path));
}

// The names bring blanks, an ampersand and several scripts. The emoji lies outside the basic plane
// and takes two UTF-16 units in a Windows path, so a conversion character by character would break
// it.
INSTANTIATE_TEST_SUITE_P(Names, UnicodePathTest,
                         ::testing::Values("Müller & Ñoño", "报告 😀", "ファイル名", "한글 문서",
                                           "Ελληνικά"));

}  // namespace
}  // namespace selko

#include "app/document/RecoveryRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/PathRules.h"
#include "platform/NativePlatform.h"
#include "support/FakeFileSystem.h"
#include "support/RecoveryRecordFile.h"
#include "support/TempDir.h"

namespace selko {
namespace {

const RecoveryRecord kRecord{"D:\\Docs\\\xB1\xA8\xB8\xE6.doc.zuvec",
                             ContainerFingerprint{24576, 3735928559u},
                             "TmpZuvFile.4242.doc",
                             false,
                             {},
                             {}};
constexpr char kRecordText[] =
    "SelkoDecryption recovery record 4\r\n"
    "container=D:\\Docs\\\xB1\xA8\xB8\xE6.doc.zuvec\r\n"
    "size=24576\r\n"
    "check=3735928559\r\n"
    "document=TmpZuvFile.4242.doc\r\n"
    "written=\r\n"
    "kept=0\r\n"
    "notice=\r\n"
    "away=0\r\n";
// The same run in the earlier formats, which a start still reads: the one before without the
// "away" line, and the first.
std::string Format3RecordText() {
  std::string text = kRecordText;
  text.replace(text.find("record 4"), 8, "record 3");
  text.erase(text.find("away=0\r\n"));
  return text;
}
constexpr char kPreviousRecordText[] =
    "SelkoDecryption recovery record 2\r\n"
    "container=D:\\Docs\\\xB1\xA8\xB8\xE6.doc.zuvec\r\n"
    "size=24576\r\n"
    "check=3735928559\r\n"
    "document=TmpZuvFile.4242.doc\r\n"
    "kept=0\r\n";

TEST(RecoveryRecordTest, IsWrittenAsKeyValueLines) {
  EXPECT_EQ(FormatRecoveryRecord(kRecord), kRecordText);
  RecoveryRecord kept = kRecord;
  kept.editsKeptInDocument = true;
  kept.written = ContainerFingerprint{24600, 1234567};
  kept.noticePath = "D:\\Sel\\SelkoRecovered1.doc";
  kept.awayTold = true;
  const std::string text = FormatRecoveryRecord(kept);
  EXPECT_NE(text.find("\r\nwritten=24600 1234567\r\nkept=1\r\n"
                      "notice=D:\\Sel\\SelkoRecovered1.doc\r\naway=1\r\n"),
            std::string::npos);
  EXPECT_EQ(ParseRecoveryRecord(text), kept);
}

TEST(RecoveryRecordTest, ReadsTheEarlierFormats) {
  EXPECT_EQ(ParseRecoveryRecord(Format3RecordText()), kRecord);
  EXPECT_EQ(ParseRecoveryRecord(kPreviousRecordText), kRecord);
}

TEST(RecoveryRecordTest, HoldsAContainerPathBeyondTheOldPathLimit) {
  RecoveryRecord deep = kRecord;
  // The prefix is 7 bytes and each round adds 12, so the loop stops at 307. The container path
  // ends up at 323 bytes and the notice path at 328, both beyond the 260 characters of the classic
  // Windows limit.
  deep.containerPath = "\\\\?\\D:\\";
  while (deep.containerPath.size() < 300) deep.containerPath += "\xB1\xA8\xB8\xE6 folder\\";
  deep.containerPath += "report.doc.zuvec";
  deep.noticePath = deep.containerPath + ".kept";
  EXPECT_EQ(ParseRecoveryRecord(FormatRecoveryRecord(deep)), deep);
}

TEST(RecoveryRecordTest, ReadsBackWhatWasWritten) {
  EXPECT_EQ(ParseRecoveryRecord(kRecordText), kRecord);
  // Line feeds alone, and a path that holds "=".
  RecoveryRecord equals = kRecord;
  // The value must begin after the first "=" of the line, with later ones left as part of the
  // path.
  equals.containerPath = "D:\\a=b\\c.doc.zuvec";
  std::string text = FormatRecoveryRecord(equals);
  for (size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
  EXPECT_EQ(ParseRecoveryRecord(text), equals);
}

TEST(RecoveryRecordTest, RefusesWhatIsNotAWholeRecord) {
  const std::string text = kRecordText;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another first line", replaced("record 4", "record 1")},
      {"an earlier first line over the new keys", replaced("record 4", "record 3")},
      {"the first format's first line over the new keys", replaced("record 4", "record 2")},
      {"cut short", text.substr(0, text.find("kept="))},
      {"a line more", text + "more=1\r\n"},
      {"keys out of order",
       replaced("size=24576\r\ncheck=3735928559", "check=3735928559\r\nsize=24576")},
      {"a key without value sign", replaced("size=", "size ")},
      {"a size that is no number", replaced("size=24576", "size=24x76")},
      {"a negative size", replaced("size=24576", "size=-1")},
      {"an empty check value", replaced("check=3735928559", "check=")},
      {"a check value beyond 32 bits", replaced("check=3735928559", "check=4294967296")},
      {"kept neither 0 nor 1", replaced("kept=0", "kept=yes")},
      {"away neither 0 nor 1", replaced("away=0", "away=")},
      {"an empty document", replaced("document=TmpZuvFile.4242.doc", "document")},
      {"a written version without check value", replaced("written=", "written=24600")},
      {"a written version that is no number", replaced("written=", "written=24600 x")},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRecoveryRecord(c.text), std::nullopt) << c.what;
}

class RecoveryRecordFileTest : public test::TempDirTest {
 protected:
  // Made anew for each test, so obstacles set in one test do not reach the next.
  test::FakeFileSystem files{NativeFileSystem()};
};

TEST_F(RecoveryRecordFileTest, IsFlushedAndPutInPlaceWhole) {
  // An older file is there first, so the write has to replace it rather than just create it.
  WriteFile("r.ini", "an older record");
  ASSERT_TRUE(WriteRecoveryRecord(files, PathOf("r.ini"), kRecord));
  EXPECT_EQ(ReadFile("r.ini"), kRecordText);
  // The text goes to the ".new" file, which is flushed and then takes the record's place. Without
  // the flush, a crash could leave a record in place whose contents never reached the disk.
  EXPECT_TRUE(files.Called("flush", PathOf("r.ini.new")));
  EXPECT_TRUE(files.Called("replace", PathOf("r.ini.new")));
  EXPECT_FALSE(Exists("r.ini.new"));
  EXPECT_EQ(test::ReadRecoveryRecord(files, PathOf("r.ini")), kRecord);
}

TEST_F(RecoveryRecordFileTest, AWriteBackIsRecordedBeforeItsContainerGoesInPlace) {
  RecoveryRecord record = kRecord;
  ASSERT_TRUE(RecordWriteBack(files, PathOf("r.ini"), record, ContainerFingerprint{24600, 7}));
  // The caller's record is updated along with the file. The extra parentheses keep the macro from
  // splitting its arguments at the comma inside the braces.
  EXPECT_EQ(record.written, (ContainerFingerprint{24600, 7}));
  EXPECT_EQ(test::ReadRecoveryRecord(files, PathOf("r.ini")), record);
  // A failed replacement must be reported, or the caller would go on to change the container with
  // no record of it.
  files.failing = {"replace"};
  EXPECT_FALSE(RecordWriteBack(files, PathOf("r.ini"), record, ContainerFingerprint{1, 1}));
}

TEST_F(RecoveryRecordFileTest, TellsARecordThatCannotBeReadNowFromNoRecord) {
  ASSERT_TRUE(WriteRecoveryRecord(files, PathOf("r.ini"), kRecord));
  WriteFile("plain.ini", "a plain document");
  // The difference decides what becomes of a run: the start-up sweep leaves a run whose record is
  // unreadable for a later start, but deletes a released document that has no valid record.
  struct Case {
    const char* what;
    std::string path;
    std::function<void()> obstruct;
    RecordReading::Outcome outcome;
  } cases[] = {
      {"a record", PathOf("r.ini"), [] {}, RecordReading::Outcome::Read},
      {"held by another process", PathOf("r.ini"),
       [&] { files.heldByOthers.insert(PathOf("r.ini")); }, RecordReading::Outcome::Unreadable},
      {"refused", PathOf("r.ini"), [&] { files.denied.insert(PathOf("r.ini")); },
       RecordReading::Outcome::Unreadable},
      {"a read that breaks off", PathOf("r.ini"), [&] { files.readLimit[PathOf("r.ini")] = 5; },
       RecordReading::Outcome::Unreadable},
      {"a file that is no record", PathOf("plain.ini"), [] {}, RecordReading::Outcome::NoRecord},
  };
  for (const Case& c : cases) {
    // Several cases use the same r.ini, so the obstacles of the case before must go before the
    // next one is set.
    files.heldByOthers.clear();
    files.denied.clear();
    files.readLimit.clear();
    c.obstruct();
    EXPECT_EQ(ReadRecordFile(files, c.path).outcome, c.outcome) << c.what;
  }
}

TEST_F(RecoveryRecordFileTest, AFailedWriteLeavesTheOlderRecord) {
  ASSERT_TRUE(WriteRecoveryRecord(files, PathOf("r.ini"), kRecord));
  RecoveryRecord kept = kRecord;
  kept.editsKeptInDocument = true;
  // Either step failing must leave the old text under the real name and no ".new" file behind.
  for (const char* failure : {"flush", "replace"}) {
    files.failing = {failure};
    EXPECT_FALSE(WriteRecoveryRecord(files, PathOf("r.ini"), kept)) << failure;
    EXPECT_EQ(ReadFile("r.ini"), kRecordText) << failure;
    EXPECT_FALSE(Exists("r.ini.new")) << failure;
  }
  files.failing.clear();
  // Ten bytes do not even cover the first line, so the write itself breaks off before any
  // replacement.
  files.writeLimit[PathOf("r.ini.new")] = 10;
  EXPECT_FALSE(WriteRecoveryRecord(files, PathOf("r.ini"), kept));
  EXPECT_EQ(ReadFile("r.ini"), kRecordText);
}

TEST_F(RecoveryRecordFileTest, ReadsNothingFromAMissingOrForeignFile) {
  EXPECT_EQ(test::ReadRecoveryRecord(files, PathOf("missing.ini")), std::nullopt);
  WriteFile("plain.ini", "a plain document");
  EXPECT_EQ(test::ReadRecoveryRecord(files, PathOf("plain.ini")), std::nullopt);
  // Starts with a valid record and goes on for 131072 more bytes; the good beginning must not be
  // enough.
  WriteFile("big.ini", std::string(kRecordText) + std::string(1 << 17, 'x'));
  EXPECT_EQ(test::ReadRecoveryRecord(files, PathOf("big.ini")), std::nullopt);
}

// Which records a start acts on: only one that this user's runs wrote, naming places that they
// write.
TEST_F(RecoveryRecordFileTest, IsHonouredOnlyInThePerUserFolderFromTheUserNamingItsOwnPlaces) {
  std::filesystem::create_directories(PathOf("appdata/Selko"));
  std::filesystem::create_directories(PathOf("module"));
  const std::string perUser = PathOf("appdata/Selko/");
  const std::string container = "C:\\Docs\\report.doc.zuvec";
  files.aliases[container] = PathOf("report.doc.zuvec");
  files.folderAliases["Z:\\"] = PathOf("mapped/");
  struct Case {
    const char* what;
    std::string folder;
    std::function<void(const std::string& recordPath)> mark;
    std::string containerPath;
    std::string noticePath;
    bool honoured;
  } cases[] = {
      {"the user's own record in the per-user folder", perUser, nullptr, container, "", true},
      {"edits being kept beside it", perUser, nullptr, container, perUser + "SelkoRecovered1.doc",
       true},
      {"beside the module", PathOf("module/"), nullptr, container, "", false},
      {"owned by another account", perUser,
       [&](const std::string& path) { files.ownedByOthers.insert(path); }, container, "", false},
      {"with a mark of the web", perUser,
       [&](const std::string& path) { files.zoneMarks[path] = "[ZoneTransfer]\r\nZoneId=3\r\n"; },
       container, "", false},
      {"a container on a share", perUser, nullptr, "\\\\server\\share\\x.zuvec", "", true},
      {"a container on a mapped drive", perUser, nullptr, "Z:\\x.zuvec", "", true},
      {"a container on a server without a share", perUser, nullptr, "\\\\server\\x.zuvec", "",
       false},
      {"a container behind a device path", perUser, nullptr, "\\\\?\\C:\\Docs\\x.zuvec", "", false},
      {"a container relative to the current folder", perUser, nullptr, "Docs\\x.zuvec", "", false},
      {"edits kept outside the per-user folder", perUser, nullptr, container,
       "C:\\Windows\\SelkoRecovered1.doc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.ownedByOthers.clear();
    files.zoneMarks.clear();
    const std::string recordPath = c.folder + "TmpZuvFile.4242.recovery.ini";
    RecoveryRecord record = kRecord;
    record.containerPath = c.containerPath;
    record.noticePath = c.noticePath;
    ASSERT_TRUE(WriteRecoveryRecord(files, recordPath, record));
    if (c.mark) c.mark(recordPath);
    const bool honoured = IsTrustedRecordFile(files, perUser, recordPath) &&
                          NamesOwnPlaces(files, DirectoryOf(recordPath), record);
    EXPECT_EQ(honoured, c.honoured);
  }
}

// The system compares paths without regard to case; the folders are UTF-8, so only ASCII letters
// change case and a character beyond ASCII stays whole, whatever its bytes ("中" is E4 B8 AD).
TEST_F(RecoveryRecordFileTest, KeptEditsAreComparedWithTheFolderInAsciiCaseAlone) {
  const std::string container = "C:\\Docs\\report.doc.zuvec";
  files.aliases[container] = PathOf("report.doc.zuvec");
  // The first three differ at most in the case of ASCII letters. The fourth differs in a letter, C
  // for B. In the last, "丰" is E4 B8 B0 and shares its first two bytes with "中", so a comparison
  // that stopped short of the third byte would take them for the same folder.
  struct Case {
    const char *directory, *noticePath;
    bool own;
  } cases[] = {
      {"C:\\中AB\\", "c:\\中ab\\SelkoRecovered1.doc", true},
      {"c:\\中ab\\", "C:\\中AB\\SelkoRecovered1.doc", true},
      {"C:\\中AB\\", "C:\\中AB\\SelkoRecovered1.doc", true},
      {"C:\\中AB\\", "C:\\中AC\\SelkoRecovered1.doc", false},
      {"C:\\中AB\\", "C:\\丰AB\\SelkoRecovered1.doc", false},
  };
  for (const auto& c : cases) {
    RecoveryRecord record = kRecord;
    // The container path is the same acceptable one throughout, so the outcome hangs on the notice
    // path alone.
    record.containerPath = container;
    record.noticePath = c.noticePath;
    EXPECT_EQ(NamesOwnPlaces(files, c.directory, record), c.own)
        << c.directory << " " << c.noticePath;
  }
}

// A record is written into a file made afresh for the user alone; what an earlier write left
// under the ".new" name is this run's own and goes first.
TEST_F(RecoveryRecordFileTest, IsWrittenIntoAPrivateFileMadeAfresh) {
  WriteFile("r.ini.new", "left by an earlier write");
  ASSERT_TRUE(WriteRecoveryRecord(files, PathOf("r.ini"), kRecord));
  // Looks at the latest open, so it has to come before the read at the end, which goes through the
  // same file system.
  EXPECT_EQ(files.opens.back().mode, OpenMode::CreatePrivate);
#if !defined(_WIN32)
  // The finished record has the permissions of the ".new" file that was moved into its place: read
  // and write for the owner, nothing for group or others. Windows is left out because
  // std::filesystem shows little more than the read-only attribute there.
  EXPECT_EQ(std::filesystem::status(PathOf("r.ini")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  EXPECT_EQ(test::ReadRecoveryRecord(files, PathOf("r.ini")), kRecord);
}

}  // namespace
}  // namespace selko

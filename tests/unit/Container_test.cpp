#include "formats/Container.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/run/Release.h"
#include "base/Error.h"
#include "base/Texts.h"
#include "formats/NameRules.h"
#include "platform/NativePlatform.h"
#include "support/FakeFileSystem.h"
#include "support/MemoryStream.h"
#include "support/ReadAndRelease.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

namespace selko {
namespace {

using namespace std::string_literals;
using test::Compress;
using test::CountStoredBlocks;
using test::Decompress;
using test::FakeFileSystem;
using test::Pattern;
using test::ReadAndRelease;
using test::ReadMode;
using test::ReadOutcome;
using test::StoredBlocks;

constexpr int64_t kNoCount = std::numeric_limits<int64_t>::min();

std::string Le32(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
  return bytes;
}

std::string Le64(int64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i)
    bytes.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
  return bytes;
}

// The decompressed bytes of a container with the given fields.
std::string Layout(const std::string& name, const std::string& password, const std::string& content,
                   int64_t size = kNoCount) {
  return "ZuvCompress" + Le32(static_cast<int32_t>(name.size())) + name +
         Le32(static_cast<int32_t>(password.size())) + password +
         Le64(size == kNoCount ? static_cast<int64_t>(content.size()) : size) + content;
}

class ContainerTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(PathOf("module"));
    moduleDir_ = PathOf("module") + static_cast<char>(std::filesystem::path::preferred_separator);
  }

  ReadOutcome Read(const std::string& containerName, ReadMode mode) {
    return ReadAndRelease(files_, PathOf(containerName), ProgramPath(), mode, moduleDir_,
                          storedFileName_);
  }

  std::string ProgramPath() const { return PathOf("container.zuve"); }
  std::string InModule(const std::string& name) const { return moduleDir_ + name; }

  // Every entry of the folder and of the module folder ("module/<name>"), as the system's
  // search gives their names.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& name : NativeFileSystem().FindFiles(Dir(), "*")) names.insert(name);
    for (const auto& name : NativeFileSystem().FindFiles(moduleDir_, "*"))
      names.insert("module/" + name);
    return names;
  }

  FakeFileSystem files_{NativeFileSystem()};
  std::string moduleDir_;
  std::string storedFileName_ = "previous";
};

TEST_F(ContainerTest, WritesTheThreeByteExampleExactly) {
  WriteFile("x.doc", "abc");
  files_.aliases["C:\\a\\x.doc"] = PathOf("x.doc");
  ASSERT_TRUE(WriteContainerFile(files_, "C:\\a\\x.doc", PathOf("x.doc.zuvec"), "", ""));

  std::string stream = ReadFile("x.doc.zuvec");
  std::string expected =
      "ZuvCompress"
      "\x0A\x00\x00\x00"
      "C:\\a\\x.doc"
      "\x00\x00\x00\x00"
      "\x03\x00\x00\x00\x00\x00\x00\x00"
      "abc"s;
  EXPECT_EQ(Decompress(stream), expected);
  EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);
  size_t blocks = CountStoredBlocks(stream, expected.size());
  EXPECT_EQ(stream.size(), expected.size() + 5 * blocks + 2 + 4);
}

TEST_F(ContainerTest, StoresTheGivenNameInsteadOfTheSourcePath) {
  WriteFile("TmpZuvFile.doc", "text");
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("TmpZuvFile.doc"), PathOf("c.zuvec"), "AB12",
                                 "report.doc"));
  EXPECT_EQ(Decompress(ReadFile("c.zuvec")), Layout("report.doc", "AB12", "text"));
}

TEST_F(ContainerTest, OpensEveryFileExclusively) {
  WriteFile("plain.txt", "text");
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", ""));
  ASSERT_FALSE(Read("c.zuvec", ReadMode::Extract).failed);
  ASSERT_EQ(files_.opens.size(), 4u);
  for (const auto& open : files_.opens) EXPECT_EQ(open.share, ShareMode::None) << open.path;
  EXPECT_EQ(files_.opens[0].mode, OpenMode::Read);
  EXPECT_EQ(files_.opens[1].mode, OpenMode::Create);
  EXPECT_EQ(files_.opens[2].mode, OpenMode::Read);
  // The released document is a new file that only the user may open.
  EXPECT_EQ(files_.opens[3].mode, OpenMode::CreatePrivate);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

struct RoundTripCase {
  size_t size;
  std::string password;
};

class ContainerRoundTripTest : public ContainerTest,
                               public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ContainerRoundTripTest, GivesBackTheSourceByteForByte) {
  std::string content = Pattern(GetParam().size, static_cast<unsigned>(GetParam().size));
  WriteFile("data.bin", content);
  ASSERT_TRUE(
      WriteContainerFile(files_, PathOf("data.bin"), PathOf("c.zuvec"), GetParam().password, ""));

  std::string stream = ReadFile("c.zuvec");
  std::string layout = Layout(PathOf("data.bin"), GetParam().password, content);
  size_t blocks = CountStoredBlocks(stream, layout.size());
  EXPECT_EQ(stream.size(), layout.size() + 5 * blocks + 6);
  EXPECT_EQ(Decompress(stream), layout);

  ReadOutcome password = Read("c.zuvec", ReadMode::Password);
  EXPECT_FALSE(password.failed);
  EXPECT_EQ(password.text, GetParam().password);
  EXPECT_EQ(storedFileName_, PathOf("data.bin"));

  ReadOutcome extract = Read("c.zuvec", ReadMode::Extract);
  EXPECT_FALSE(extract.failed);
  EXPECT_EQ(extract.releasedDocument, InModule("TmpZuvFile.bin"));
  EXPECT_TRUE(ReadFile("module/TmpZuvFile.bin") == content);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ContainerRoundTripTest,
    ::testing::Values(RoundTripCase{1, ""}, RoundTripCase{3, "00FF"}, RoundTripCase{65535, ""},
                      RoundTripCase{65536, "AB"}, RoundTripCase{4 * 65535 + 17, ""},
                      RoundTripCase{(size_t{5} << 20) + 3, "0123456789ABCDEF"}));

// Both directions tell the progress after every piece of content that they move, in pieces of
// at most a megabyte, up to the whole content.
TEST_F(ContainerTest, BothDirectionsReportTheirProgressPieceByPiece) {
  constexpr int64_t kPiece = int64_t{1} << 20;
  for (const int64_t size : {int64_t{1}, kPiece, (kPiece * 5) / 2}) {
    const std::string content = Pattern(static_cast<size_t>(size), 5);
    WriteFile("data.bin", content);
    test::RecordingProgress written;
    ASSERT_TRUE(
        WriteContainerFile(files_, PathOf("data.bin"), PathOf("c.zuvec"), "AB", "d.bin", &written));
    EXPECT_EQ(written.reports, test::ReportsInPieces(size, kPiece)) << size;

    test::RecordingProgress read;
    ASSERT_FALSE(ReadAndRelease(files_, PathOf("c.zuvec"), ProgramPath(), ReadMode::Extract,
                                moduleDir_, storedFileName_, &read)
                     .failed);
    EXPECT_EQ(read.reports, test::ReportsInPieces(size, kPiece)) << size;
    EXPECT_TRUE(ReadFile("module/TmpZuvFile.bin") == content) << size;

    test::RecordingProgress password;
    ASSERT_FALSE(ReadAndRelease(files_, PathOf("c.zuvec"), ProgramPath(), ReadMode::Password,
                                moduleDir_, storedFileName_, &password)
                     .failed);
    EXPECT_TRUE(password.reports.empty()) << size;
  }
}

TEST_F(ContainerTest, ReadsOtherHeadersAndLevelsAlike) {
  std::string layout = Layout("notes.txt", "C0FFEE", "content of the document");
  std::string levelZero = Compress(layout, 0);
  ASSERT_EQ(levelZero.substr(0, 2), "\x78\x01");
  std::string oldHeader = levelZero;
  oldHeader[1] = '\xDA';
  for (const std::string& stream : {levelZero, oldHeader, Compress(layout, 9)}) {
    WriteFile("c.zuvec", stream);
    storedFileName_.clear();
    ReadOutcome password = Read("c.zuvec", ReadMode::Password);
    EXPECT_FALSE(password.failed);
    EXPECT_EQ(password.text, "C0FFEE");
    ReadOutcome extract = Read("c.zuvec", ReadMode::Extract);
    EXPECT_FALSE(extract.failed);
    EXPECT_EQ(extract.releasedDocument, InModule("TmpZuvFile.txt"));
    EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), "content of the document");
    EXPECT_EQ(storedFileName_, "notes.txt");
  }
}

// The header comes first; the content goes into a stream that the caller opens. The container
// stays held, shared with no one, for as long as the reader lives.
TEST_F(ContainerTest, TheReaderHoldsTheContainerAloneUntilItGoes) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", " AB ", "xyz"), 0));
  {
    ContainerReader reader(files_, PathOf("c.zuvec"));
    ASSERT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Header().name, "a.txt");
    EXPECT_EQ(reader.Header().storedPassword, "AB");
    EXPECT_TRUE(files_.HeldOpen(PathOf("c.zuvec"), ShareMode::None));
    const std::unique_ptr<Stream> output =
        files_.Open(PathOf("out"), OpenMode::Create, ShareMode::None);
    ASSERT_TRUE(output);
    reader.CopyContent(reader.ReadContentSize(), *output);
    EXPECT_TRUE(files_.HeldOpen(PathOf("c.zuvec"), ShareMode::None));
  }
  EXPECT_EQ(files_.OpenStreams(), 0);
  EXPECT_EQ(ReadFile("out"), "xyz");
}

// A caller that holds the container itself hands the reader the stream, which reads from where
// the stream stands and leaves it open when it goes.
TEST_F(ContainerTest, ReadsAContainerFromAStreamThatTheCallerHolds) {
  test::MemoryStream container("prefix" + Compress(Layout("a.exe", " AB ", "xyz"), 0));
  ASSERT_EQ(container.Seek(6, SeekOrigin::Begin), 6);
  test::MemoryStream output;
  {
    ContainerReader reader(container);
    ASSERT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Header().name, "a.exe");
    EXPECT_EQ(reader.Header().storedPassword, "AB");
    reader.CopyContent(reader.ReadContentSize(), output);
  }
  EXPECT_EQ(output.Bytes(), "xyz");
  EXPECT_EQ(container.Seek(0, SeekOrigin::Begin), 0);

  test::MemoryStream notCompressed("plain text, no zlib stream");
  EXPECT_TRUE(ContainerReader(notCompressed).Failed());
}

TEST_F(ContainerTest, TrimsTheStoredPassword) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", " \tAB12\r\n", "x")));
  EXPECT_EQ(Read("c.zuvec", ReadMode::Password).text, "AB12");
}

struct FailureCase {
  const char* what;
  std::string fileBytes;  // "<missing>" for no file
  bool heldByOthers;
  std::string expected;  // "<source stream>" for the text with the container path
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.what;
}

class ContainerFailureTest : public ContainerTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ContainerFailureTest, ReturnsItsTextInBothModesAndKeepsTheStoredName) {
  const FailureCase& c = GetParam();
  if (c.fileBytes != "<missing>") WriteFile("c.zuvec", c.fileBytes);
  if (c.heldByOthers) files_.heldByOthers.insert(PathOf("c.zuvec"));
  std::string expected = c.expected == "<source stream>"
                             ? texts::SourceStreamFailedText(PathOf("c.zuvec"))
                             : c.expected;
  for (ReadMode mode : {ReadMode::Password, ReadMode::Extract}) {
    ReadOutcome result = Read("c.zuvec", mode);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.text, expected);
    EXPECT_EQ(storedFileName_, "previous");
    EXPECT_EQ(files_.OpenStreams(), 0);
  }
  EXPECT_FALSE(Exists("container.zuve"));
  EXPECT_FALSE(Exists("module/TmpZuvFile.txt"));
}

std::string ValidContainer() {
  return Compress(Layout("a.txt", "", "xyz"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerFailureTest,
    ::testing::Values(
        FailureCase{"missing", "<missing>", false, texts::kSourceMissingText},
        FailureCase{"held by another process", ValidContainer(), true, "<source stream>"},
        FailureCase{"not zlib", "This is a plain text file, no zlib stream.", false,
                    texts::kCompressedStreamFailedText},
        FailureCase{"zlib header, damaged first block", "\x78\x01\xff\xff\xff\xff\xff\xff", false,
                    texts::kCompressedStreamFailedText},
        FailureCase{"zlib of other data", Compress("Some other data, long enough."), false,
                    texts::kNotCompressedText},
        FailureCase{"magic in other case",
                    Compress("zuvcompress" + Le32(0) + Le32(0) + Le64(1) + "x"), false,
                    texts::kNotCompressedText},
        FailureCase{"zlib of fewer bytes than the magic", Compress("ZuvCompres"), false,
                    texts::kNotCompressedText},
        FailureCase{"zlib of nothing", Compress(""), false, texts::kNotCompressedText},
        FailureCase{"empty file", "", false, texts::kNotCompressedText},
        FailureCase{"one byte", "\x78", false, texts::kNotCompressedText}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(ContainerTest, EmptyPathIsAMissingSource) {
  ReadOutcome result =
      ReadAndRelease(files_, "", ProgramPath(), ReadMode::Password, moduleDir_, storedFileName_);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.text, texts::kSourceMissingText);
}

TEST_F(ContainerTest, ADirectoryIsAMissingSource) {
  std::filesystem::create_directories(PathOf("c.zuvec"));
  EXPECT_EQ(Read("c.zuvec", ReadMode::Password).text, texts::kSourceMissingText);
}

struct OutputCase {
  std::string storedName;
  std::string output;  // empty: the program path
};

void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.storedName) << " -> " << c.output;
}

class ContainerOutputTest : public ContainerTest,
                            public ::testing::WithParamInterface<OutputCase> {};

TEST_P(ContainerOutputTest, ChoosesTheOutputByTheStoredExtension) {
  const OutputCase& c = GetParam();
  WriteFile("c.zuvec", Compress(Layout(c.storedName, "", "released bytes"), 0));

  ReadOutcome result = Read("c.zuvec", ReadMode::Extract);

  EXPECT_FALSE(result.failed);
  EXPECT_EQ(storedFileName_, c.storedName);
  std::string outputPath = c.output.empty() ? ProgramPath() : InModule(c.output);
  EXPECT_EQ(result.releasedDocument, c.output.empty() ? "" : outputPath);
  EXPECT_EQ(result.text, "");
  std::string outputName = c.output.empty() ? "container.zuve" : "module/" + c.output;
  EXPECT_EQ(ReadFile(outputName), "released bytes");
  EXPECT_EQ(Entries(), (std::set<std::string>{"c.zuvec", "module", outputName}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerOutputTest,
    ::testing::Values(
        OutputCase{"setup.EXE", ""}, OutputCase{"run.com", ""}, OutputCase{"C:\\x\\go.Bat", ""},
        OutputCase{"  setup.exe\t", ""}, OutputCase{"report.DOC", "TmpZuvFile.DOC"},
        OutputCase{"notes.txt ", "TmpZuvFile.txt"}, OutputCase{"archive.exe.txt", "TmpZuvFile.txt"},
        OutputCase{"C:\\old.exe\\readme", "TmpZuvFile"},
        OutputCase{"C:\\Work\\Plan.XLS", "TmpZuvFile.XLS"}, OutputCase{"", "TmpZuvFile"},
        // 政策.文件: the stored name is code page 936, the released name UTF-8; 0x80 is the euro
        // sign of code page 936, and 81 5C a character whose trail byte is a backslash.
        OutputCase{"\xd5\xfe\xb2\xdf.\xce\xc4\xbc\xfe", "TmpZuvFile.文件"},
        OutputCase{"a.t\x80x", "TmpZuvFile.t€x"},
        OutputCase{"a\x81\x5C.b\x81\x5C", "TmpZuvFile.b乗"},
        // Separators end the name's extension, so these cannot leave the folder.
        OutputCase{"a.t/../../x", "TmpZuvFile"}, OutputCase{"a.t\\..\\..\\x", "TmpZuvFile"},
        OutputCase{"a.t:stream", "TmpZuvFile"}));

class ContainerHostileNameTest : public ContainerTest,
                                 public ::testing::WithParamInterface<std::string> {};

TEST_P(ContainerHostileNameTest, RefusesAnExtensionThatCouldNameAnotherFile) {
  const std::string& storedName = GetParam();
  WriteFile("c.zuvec", Compress(Layout(storedName, "", "released bytes"), 0));

  ReadOutcome result = Read("c.zuvec", ReadMode::Extract);

  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.text,
            texts::TargetStreamFailedText(InModule("TmpZuvFile") + ReleasedExtension(storedName)));
  EXPECT_EQ(storedFileName_, storedName);
  EXPECT_EQ(Entries(), (std::set<std::string>{"c.zuvec", "module"}));
  EXPECT_FALSE(files_.Called("open", InModule("TmpZuvFile") + ReleasedExtension(storedName)));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

// 0xFF is no character of code page 936, and 0x81 needs a trail byte from 0x40 to 0xFE: they
// convert to U+FFFD, which the stored name did not mean.
INSTANTIATE_TEST_SUITE_P(Cases, ContainerHostileNameTest,
                         ::testing::Values("a.txt. .", "a.", "a.t<x", "a.t>x", "a.t\"x", "a.t|x",
                                           "a.t?x", "a.t*", "a.t\x01x", "a.t\x1fx", "a.t\x7f",
                                           "a.t\xffx", "a.t\x81", "a.t\x81 x"));

TEST_F(ContainerTest, ReplacesAnExistingOutputInsteadOfAppending) {
  WriteFile("module/TmpZuvFile.txt", std::string(10000, 'o'));
  WriteFile("c.zuvec", Compress(Layout("n.txt", "", "new"), 0));
  EXPECT_EQ(Read("c.zuvec", ReadMode::Extract).releasedDocument, InModule("TmpZuvFile.txt"));
  EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), "new");
}

// A document run releases under a name of its own, which no file may have: a file or link put
// there before is neither written through nor replaced.
TEST_F(ContainerTest, ADocumentIsNotReleasedOverAPlantedFile) {
  WriteFile("c.zuvec", Compress(Layout("n.txt", "", "new"), 0));
  WriteFile("planted.txt", "the planter's file");
  // Wine makes no symbolic links.
#if defined(_WIN32)
  for (const bool link : {false}) {
#else
  for (const bool link : {false, true}) {
#endif
    SCOPED_TRACE(link ? "link" : "file");
    const std::string output = InModule("TmpZuvFile.run.txt");
    std::filesystem::remove(output);
    if (link) {
      std::filesystem::create_symlink(PathOf("planted.txt"), output);
    } else {
      WriteFile("module/TmpZuvFile.run.txt", "planted");
    }
    ContainerReader reader(files_, PathOf("c.zuvec"));
    ASSERT_FALSE(reader.Failed());
    ReleasePlace place;
    place.programPath = ProgramPath();
    place.directory = moduleDir_;
    place.documentName = "TmpZuvFile.run";
    const Release release = ReleaseContent(files_, reader, place);
    EXPECT_TRUE(release.failed);
    EXPECT_EQ(release.failureText, texts::TargetStreamFailedText(output));
    EXPECT_EQ(ReadFile("planted.txt"), "the planter's file");
    if (!link) {
      EXPECT_EQ(ReadFile("module/TmpZuvFile.run.txt"), "planted");
    }
  }
}

TEST_F(ContainerTest, AnOutputThatCannotBeCreatedGivesItsText) {
  WriteFile("c.zuvec", Compress(Layout("setup.exe", "", "program"), 0));
  files_.heldByOthers.insert(ProgramPath());
  ReadOutcome result = Read("c.zuvec", ReadMode::Extract);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.text, texts::TargetStreamFailedText(ProgramPath()));
  EXPECT_EQ(storedFileName_, "setup.exe");

  WriteFile("c.zuvec", Compress(Layout("x.doc", "", "document"), 0));
  std::string missingDir =
      PathOf("gone") + static_cast<char>(std::filesystem::path::preferred_separator);
  result = ReadAndRelease(files_, PathOf("c.zuvec"), ProgramPath(), ReadMode::Extract, missingDir,
                          storedFileName_);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.text, texts::TargetStreamFailedText(missingDir + "TmpZuvFile.doc"));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

TEST_F(ContainerTest, PasswordModeDoesNotTouchTheOutput) {
  WriteFile("c.zuvec", Compress(Layout("setup.exe", "AB", "program"), 0));
  WriteFile("container.zuve", "running program");
  EXPECT_EQ(Read("c.zuvec", ReadMode::Password).text, "AB");
  EXPECT_EQ(ReadFile("container.zuve"), "running program");
}

// Runs an extract-mode read that must raise; returns the message.
std::string RaisedMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "<nothing raised>";
}

TEST_F(ContainerTest, ContentThatEndsEarlyRaisesAStreamReadError) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", "", std::string(50, 'c'), 100), 0));
  EXPECT_EQ(RaisedMessage([&] { Read("c.zuvec", ReadMode::Extract); }), texts::kStreamReadError);
  EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), std::string(50, 'c'));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

TEST_F(ContainerTest, ACutContainerRaisesAStreamReadError) {
  std::string content = Pattern(200000);
  WriteFile("plain.txt", content);
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", "a.txt"));
  std::string stream = ReadFile("c.zuvec");
  for (size_t cut : {stream.size() - 1, stream.size() - 4, stream.size() / 2}) {
    WriteFile("c.zuvec", stream.substr(0, cut));
    EXPECT_EQ(RaisedMessage([&] { Read("c.zuvec", ReadMode::Extract); }), texts::kStreamReadError)
        << cut;
    EXPECT_EQ(files_.OpenStreams(), 0);
  }
}

TEST_F(ContainerTest, DamagedContentRaisesAndClosesEverything) {
  std::string content = Pattern(100000);
  WriteFile("plain.txt", content);
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", "a.txt"));
  std::string stream = ReadFile("c.zuvec");
  std::vector<std::pair<size_t, size_t>> blocks = StoredBlocks(stream);
  ASSERT_GE(blocks.size(), 2u);
  auto [lastData, lastLength] = blocks.back().second ? blocks.back() : blocks[blocks.size() - 2];
  struct Case {
    const char* what;
    size_t offset;
  } cases[] = {
      {"last content byte", lastData + lastLength - 1},
      {"a content byte of the second block", blocks[1].first + blocks[1].second / 2},
      {"the length of the second block", blocks[1].first - 4},
      {"the check value", stream.size() - 2},
  };
  for (const auto& c : cases) {
    std::string damaged = stream;
    damaged[c.offset] = static_cast<char>(damaged[c.offset] ^ 0x20);
    WriteFile("c.zuvec", damaged);
    EXPECT_EQ(RaisedMessage([&] { Read("c.zuvec", ReadMode::Extract); }),
              texts::kCompressedDataError)
        << c.what;
    EXPECT_EQ(files_.OpenStreams(), 0);
  }
}

TEST_F(ContainerTest, ContentBeyondTheStoredSizeRaises) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", "", "abcde", 3), 0));
  EXPECT_EQ(RaisedMessage([&] { Read("c.zuvec", ReadMode::Extract); }),
            texts::kCompressedDataError);
  EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), "abc");
}

TEST_F(ContainerTest, AnOutputThatRefusesBytesRaisesAStreamWriteError) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", "", Pattern(3 << 20)), 0));
  files_.writeLimit[InModule("TmpZuvFile.txt")] = 1 << 20;
  EXPECT_EQ(RaisedMessage([&] { Read("c.zuvec", ReadMode::Extract); }), texts::kStreamWriteError);
  EXPECT_EQ(ReadFile("module/TmpZuvFile.txt").size(), size_t{1} << 20);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

// A container may declare a content far larger than the disk can take (its stream inflates to
// whatever size it says): the release refuses it, naming the folder, before any output exists.
TEST_F(ContainerTest, AContentLargerThanTheFreeSpaceIsRefusedBeforeAnyOutput) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", "", "abc", (int64_t{3} << 30) + 1), 6));
  files_.freeSpace[moduleDir_] = {(int64_t{5} << 20) + 1, int64_t{1} << 40};
  const ReadOutcome result = Read("c.zuvec", ReadMode::Extract);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.text, texts::NotEnoughSpace(moduleDir_));
  EXPECT_EQ(Entries(), (std::set<std::string>{"c.zuvec", "module"}));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

// A release leaves the larger of 64 MiB and 1% of the volume free: a content that would leave
// less, down to nothing, is refused before any output exists.
TEST_F(ContainerTest, AReleaseLeavesTheLargerOf64MiBAndOnePercentOfTheVolumeFree) {
  constexpr int64_t kMiB = int64_t{1} << 20, kGiB = int64_t{1} << 30;
  struct Case {
    const char* what;
    VolumeSpace space;
    bool released;
  } cases[] = {
      {"nothing left", {3, kGiB}, false},
      {"one byte short of 64 MiB", {3 + 64 * kMiB - 1, kGiB}, false},
      {"64 MiB left", {3 + 64 * kMiB, kGiB}, true},
      {"a small volume still keeps 64 MiB", {3 + 64 * kMiB - 1, 0}, false},
      {"one byte short of 1% of a large volume", {3 + kGiB - 1, 100 * kGiB}, false},
      {"1% of a large volume left", {3 + kGiB, 100 * kGiB}, true},
  };
  WriteFile("c.zuvec", Compress(Layout("a.txt", "", "abc"), 6));
  for (const Case& c : cases) {
    NativeFileSystem().DeleteFile(InModule("TmpZuvFile.txt"));
    files_.freeSpace[moduleDir_] = c.space;
    const ReadOutcome result = Read("c.zuvec", ReadMode::Extract);
    EXPECT_EQ(result.failed, !c.released) << c.what;
    if (c.released) {
      EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), "abc") << c.what;
    } else {
      EXPECT_EQ(result.text, texts::NotEnoughSpace(moduleDir_)) << c.what;
      EXPECT_EQ(Entries(), (std::set<std::string>{"c.zuvec", "module"})) << c.what;
    }
    EXPECT_EQ(files_.OpenStreams(), 0);
  }
}

// Where the system does not tell the free space, any size is tried, and a disk that fills
// meanwhile gives the free-space refusal and deletes the partial output at once.
TEST_F(ContainerTest, ADiskThatFillsWhereTheFreeSpaceIsUnknownDeletesThePartialOutput) {
  WriteFile("c.zuvec", Compress(Layout("a.txt", "", Pattern(3 << 20)), 6));
  files_.spaceUnknown.insert(moduleDir_);
  files_.writeLimit[InModule("TmpZuvFile.txt")] = 1 << 20;
  files_.fullDisk.insert(InModule("TmpZuvFile.txt"));
  const ReadOutcome result = Read("c.zuvec", ReadMode::Extract);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.text, texts::NotEnoughSpace(moduleDir_));
  EXPECT_EQ(Entries(), (std::set<std::string>{"c.zuvec", "module"}));
  EXPECT_EQ(files_.OpenStreams(), 0);
  // With room enough, the same release goes through.
  files_.writeLimit.clear();
  EXPECT_FALSE(Read("c.zuvec", ReadMode::Extract).failed);
  EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), Pattern(3 << 20));
}

struct HostileHeaderCase {
  const char* what;
  std::string layout;
  const char* passwordModeError;  // nullptr: password mode succeeds
  const char* extractModeError;   // nullptr: extract mode succeeds
};

void PrintTo(const HostileHeaderCase& c, std::ostream* os) {
  *os << c.what;
}

class ContainerHostileHeaderTest : public ContainerTest,
                                   public ::testing::WithParamInterface<HostileHeaderCase> {};

TEST_P(ContainerHostileHeaderTest, EndsInATextOrARaisedError) {
  const HostileHeaderCase& c = GetParam();
  // The reader's own answers, whatever room this machine's disk has: the release's refusal of a
  // size larger than the free space is tested on its own.
  files_.spaceUnknown.insert(moduleDir_);
  WriteFile("c.zuvec", Compress(c.layout, 6));
  for (ReadMode mode : {ReadMode::Password, ReadMode::Extract}) {
    const char* error = mode == ReadMode::Password ? c.passwordModeError : c.extractModeError;
    std::string message = RaisedMessage([&] { Read("c.zuvec", mode); });
    EXPECT_EQ(message, error ? error : "<nothing raised>") << (mode == ReadMode::Password);
    EXPECT_EQ(files_.OpenStreams(), 0);
  }
  // Only the temporary document may have been made, and a content size below 1 leaves it empty.
  std::set<std::string> entries = Entries();
  bool sizeRefused = !c.passwordModeError && c.extractModeError == texts::kContainerHeaderError;
  if (sizeRefused) {
    EXPECT_TRUE(Exists("module/TmpZuvFile.txt"));
    EXPECT_EQ(ReadFile("module/TmpZuvFile.txt"), "");
  }
  std::erase_if(entries, [](const std::string& e) { return e.rfind("module/TmpZuvFile", 0) == 0; });
  EXPECT_EQ(entries, (std::set<std::string>{"c.zuvec", "module"}));
}

const std::string kMagic = "ZuvCompress";
const std::string kName = Le32(5) + "a.txt";

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerHostileHeaderTest,
    ::testing::Values(
        HostileHeaderCase{"name length 2^31-1", kMagic + Le32(0x7FFFFFFF) + "a.txt",
                          texts::kContainerHeaderError, texts::kContainerHeaderError},
        HostileHeaderCase{"name length above the limit, bytes present",
                          kMagic + Le32(kMaxContainerTextLength + 1) +
                              std::string(kMaxContainerTextLength + 1, 'n') + Le32(0) + Le64(1) +
                              "x",
                          texts::kContainerHeaderError, texts::kContainerHeaderError},
        HostileHeaderCase{"name length beyond the stream", kMagic + Le32(1000000) + "a.txt",
                          texts::kStreamReadError, texts::kStreamReadError},
        HostileHeaderCase{"negative name length", kMagic + Le32(-5) + Le32(0) + Le64(3) + "abc",
                          nullptr, nullptr},
        HostileHeaderCase{"password length 2^31-1", kMagic + kName + Le32(0x7FFFFFFF) + "AB",
                          texts::kContainerHeaderError, texts::kContainerHeaderError},
        HostileHeaderCase{"password length beyond the stream", kMagic + kName + Le32(100) + "AB",
                          texts::kStreamReadError, texts::kStreamReadError},
        HostileHeaderCase{"negative password length", kMagic + kName + Le32(-1) + Le64(3) + "abc",
                          nullptr, nullptr},
        HostileHeaderCase{"minimum lengths",
                          kMagic + Le32(INT32_MIN) + Le32(INT32_MIN) + Le64(1) + "a", nullptr,
                          nullptr},
        HostileHeaderCase{"content size 0", kMagic + kName + Le32(0) + Le64(0), nullptr,
                          texts::kContainerHeaderError},
        HostileHeaderCase{"content size 0 with content", kMagic + kName + Le32(0) + Le64(0) + "abc",
                          nullptr, texts::kContainerHeaderError},
        HostileHeaderCase{"negative content size", kMagic + kName + Le32(0) + Le64(-1) + "abc",
                          nullptr, texts::kContainerHeaderError},
        HostileHeaderCase{"smallest content size", kMagic + kName + Le32(0) + Le64(INT64_MIN),
                          nullptr, texts::kContainerHeaderError},
        HostileHeaderCase{"content size 2^32 + 3, 3 bytes",
                          kMagic + kName + Le32(0) + Le64((int64_t{1} << 32) + 3) + "abc", nullptr,
                          texts::kStreamReadError},
        HostileHeaderCase{"largest content size",
                          kMagic + kName + Le32(0) + Le64(INT64_MAX) + "abc", nullptr,
                          texts::kStreamReadError},
        HostileHeaderCase{"ends after the magic", kMagic, texts::kStreamReadError,
                          texts::kStreamReadError},
        HostileHeaderCase{"ends inside the name length", kMagic + "\x05\x00",
                          texts::kStreamReadError, texts::kStreamReadError},
        HostileHeaderCase{"ends inside the name", kMagic + Le32(5) + "a.t", texts::kStreamReadError,
                          texts::kStreamReadError},
        HostileHeaderCase{"ends inside the password", kMagic + kName + Le32(4) + "AB",
                          texts::kStreamReadError, texts::kStreamReadError},
        HostileHeaderCase{"ends before the content size", kMagic + kName + Le32(0), nullptr,
                          texts::kStreamReadError},
        HostileHeaderCase{"ends inside the content size", kMagic + kName + Le32(0) + "\x03\x00",
                          nullptr, texts::kStreamReadError}),
    [](const ::testing::TestParamInfo<HostileHeaderCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(ContainerTest, ANameOfBytesAnyValueIsKeptAsStored) {
  std::string name = "n\0a\x01me.txt  "s;
  WriteFile("c.zuvec", Compress(Layout(name, "", "x"), 0));
  EXPECT_FALSE(Read("c.zuvec", ReadMode::Password).failed);
  EXPECT_EQ(storedFileName_, name);
}

TEST_F(ContainerTest, RefusesAMissingSourceAndKeepsTheOlderContainer) {
  WriteFile("c.zuvec", "older container");
  EXPECT_FALSE(WriteContainerFile(files_, PathOf("missing.txt"), PathOf("c.zuvec"), "", ""));
  EXPECT_FALSE(WriteContainerFile(files_, "", PathOf("c.zuvec"), "", ""));
  EXPECT_EQ(ReadFile("c.zuvec"), "older container");
}

TEST_F(ContainerTest, RefusesAnEmptySourceButRemovesTheOlderContainer) {
  WriteFile("c.zuvec", "older container");
  WriteFile("empty.txt", "");
  EXPECT_FALSE(WriteContainerFile(files_, PathOf("empty.txt"), PathOf("c.zuvec"), "", ""));
  EXPECT_FALSE(Exists("c.zuvec"));
  EXPECT_TRUE(Exists("empty.txt"));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

TEST_F(ContainerTest, WriteRefusalsBeforeCompressing) {
  WriteFile("plain.txt", "text");
  struct Case {
    const char* what;
    std::string held;
    std::string containerPath;
    bool olderContainerStays;
  } cases[] = {
      {"container cannot be deleted", PathOf("c.zuvec"), PathOf("c.zuvec"), true},
      {"source cannot be opened", PathOf("plain.txt"), PathOf("c.zuvec"), false},
      {"container cannot be created", "", PathOf("gone/c.zuvec"), true},
  };
  for (const auto& c : cases) {
    WriteFile("c.zuvec", "older container");
    files_.heldByOthers = {c.held};
    EXPECT_FALSE(WriteContainerFile(files_, PathOf("plain.txt"), c.containerPath, "", ""))
        << c.what;
    EXPECT_EQ(Exists("c.zuvec"), c.olderContainerStays) << c.what;
    EXPECT_EQ(ReadFile("plain.txt"), "text");
    EXPECT_EQ(files_.OpenStreams(), 0);
  }
}

TEST_F(ContainerTest, WriteErrorsWhileCompressingAreRaisedAfterClosing) {
  std::string content = Pattern(3 << 20);
  WriteFile("plain.txt", content);
  files_.writeLimit[PathOf("c.zuvec")] = 1 << 20;
  EXPECT_EQ(RaisedMessage([&] {
              WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", "");
            }),
            texts::kStreamWriteError);
  EXPECT_EQ(ReadFile("c.zuvec").size(), size_t{1} << 20);
  EXPECT_EQ(files_.OpenStreams(), 0);

  files_.writeLimit.clear();
  files_.readLimit[PathOf("plain.txt")] = 2 << 20;
  EXPECT_EQ(RaisedMessage([&] {
              WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", "");
            }),
            texts::kStreamReadError);
  EXPECT_TRUE(Exists("c.zuvec"));
  EXPECT_EQ(files_.OpenStreams(), 0);
}

}  // namespace
}  // namespace selko

namespace selko {
namespace {

TEST_F(ContainerTest, TheWriterFlushesTheFinishedContainer) {
  WriteFile("plain.txt", "abc");
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", ""));
  EXPECT_EQ(files_.calls.back(), "flush " + PathOf("c.zuvec"));

  files_.failing.insert("flush");
  EXPECT_EQ(RaisedMessage([&] {
              WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "", "");
            }),
            texts::kStreamWriteError);
  EXPECT_EQ(files_.OpenStreams(), 0);
}

// A container is whole only when every byte of it reads back and the Adler-32 value agrees; it
// holds a file only when its content is exactly that file's bytes.
TEST_F(ContainerTest, ReadBackTellsAWholeContainerAndWhatItHolds) {
  const std::string content = Pattern(100000);
  WriteFile("plain.txt", content);
  ASSERT_TRUE(WriteContainerFile(files_, PathOf("plain.txt"), PathOf("c.zuvec"), "pw", "a.txt"));
  const std::string stream = ReadFile("c.zuvec");
  EXPECT_TRUE(IsCompleteContainer(files_, PathOf("c.zuvec")));
  EXPECT_TRUE(ContainerHoldsFile(files_, PathOf("c.zuvec"), PathOf("plain.txt")));

  std::string changedLastByte = content;
  changedLastByte.back() = static_cast<char>(changedLastByte.back() ^ 1);
  std::string damagedCheck = stream;
  damagedCheck[stream.size() - 2] = static_cast<char>(damagedCheck[stream.size() - 2] ^ 0x20);
  struct Case {
    const char* what;
    std::string container, plain;
    bool whole, holds;
  } cases[] = {
      {"another content", stream, changedLastByte, true, false},
      {"a longer file", stream, content + "x", true, false},
      {"a shorter file", stream, content.substr(1), true, false},
      {"a cut container", stream.substr(0, stream.size() - 4), content, false, false},
      {"a wrong check value", damagedCheck, content, false, false},
      {"no zlib stream", "plain text", content, false, false},
      {"another zlib stream", Compress("ZuvCompress"), content, false, false},
      {"an empty file", "", content, false, false},
  };
  for (const auto& c : cases) {
    WriteFile("c.zuvec", c.container);
    WriteFile("plain.txt", c.plain);
    EXPECT_EQ(IsCompleteContainer(files_, PathOf("c.zuvec")), c.whole) << c.what;
    EXPECT_EQ(ContainerHoldsFile(files_, PathOf("c.zuvec"), PathOf("plain.txt")), c.holds)
        << c.what;
    EXPECT_EQ(files_.OpenStreams(), 0) << c.what;
  }
  EXPECT_FALSE(IsCompleteContainer(files_, PathOf("missing.zuvec")));
  WriteFile("c.zuvec", stream);
  EXPECT_FALSE(ContainerHoldsFile(files_, PathOf("c.zuvec"), PathOf("missing.txt")));
}

}  // namespace
}  // namespace selko

/*
 * Drives the zlib writer and reader over in-memory streams and checks each against plain zlib
 * helpers, so an error made alike in both classes still shows. Writer output goes through
 * Decompress, and reader input comes from Compress or from the writer itself. The tests vary
 * buffer size, read piece and request size, then cover a full output and a damaged or unfinished
 * stream end.
 */
#include "formats/ZlibStream.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/Error.h"
#include "base/Texts.h"
#include "support/MemoryStream.h"
#include "support/TestBytes.h"

namespace selko {
namespace {

using test::Compress;
using test::CountStoredBlocks;
using test::Decompress;
using test::MemoryStream;
using test::Pattern;

// The unequal writes, 7 bytes and then 199993, must join into one stream. A stored block holds at
// most 65535 bytes, so this content needs at least four.
TEST(ZlibStreamTest, WriterMakesALevelZeroStreamThatZlibReads) {
  MemoryStream memory;
  std::string content = Pattern(200000);
  {
    ZlibWriter writer(memory);
    ASSERT_TRUE(writer.Started());
    writer.Write(content.data(), 7);
    writer.Write(content.data() + 7, content.size() - 7);
    writer.Finish();
  }
  EXPECT_EQ(memory.Bytes().substr(0, 2), "\x78\x01");
  EXPECT_EQ(Decompress(memory.Bytes()), content);
  size_t blocks = CountStoredBlocks(memory.Bytes(), content.size());
  // Each stored block costs 5 header bytes, around them come the 2-byte zlib header and the 4-byte
  // Adler-32: four blocks would give 200000 + 20 + 2 + 4 = 200026.
  EXPECT_EQ(memory.Bytes().size(), content.size() + 5 * blocks + 2 + 4);
}

TEST(ZlibStreamTest, AnyBufferSizeGivesTheSameBytes) {
  std::string content = Pattern(70000);
  // Zero must work as a size too, and even the largest is below the 70000 bytes of content, so no
  // buffer holds it all.
  for (size_t bufferSize : {size_t{0}, size_t{1}, size_t{100}, size_t{65536}}) {
    MemoryStream memory;
    {
      ZlibWriter writer(memory, bufferSize);
      writer.Write(content.data(), content.size());
      writer.Finish();
    }
    EXPECT_EQ(Decompress(memory.Bytes()), content) << bufferSize;
    ZlibReader reader(memory, bufferSize);
    // Writing moved the position, so it must return to the start before the first Read.
    ASSERT_EQ(memory.Seek(0, SeekOrigin::Begin), 0);
    // One byte more than the content makes the read run into the stream's end: it must return
    // 70000 for 70001 asked.
    std::string out(content.size() + 1, '\0');
    EXPECT_EQ(reader.Read(out.data(), out.size()), content.size()) << bufferSize;
    out.resize(content.size());
    EXPECT_EQ(out, content) << bufferSize;
    EXPECT_TRUE(reader.Ended());
  }
}

TEST(ZlibStreamTest, WriterPassesOnAFullOutput) {
  MemoryStream memory;
  memory.capacity = 1000;
  std::string content = Pattern(5000);
  ZlibWriter writer(memory);
  // Either call may raise the error, depending on how much the writer buffers, so both stand
  // inside the check.
  EXPECT_THROW(
      {
        writer.Write(content.data(), content.size());
        writer.Finish();
      },
      Error);
}

TEST(ZlibStreamTest, ReaderDeliversEverythingInPiecesOfAnySize) {
  std::string content = Pattern(300001);
  for (size_t readPiece : {size_t{1}, size_t{777}, std::numeric_limits<size_t>::max()}) {
    for (size_t request : {size_t{1}, size_t{4096}, size_t{1} << 20}) {
      MemoryStream memory(Compress(content, 6));
      memory.readPiece = readPiece;
      ZlibReader reader(memory);
      ASSERT_TRUE(reader.Started());
      std::string out, buffer(request, '\0');
      while (size_t got = reader.Read(buffer.data(), buffer.size())) out.append(buffer, 0, got);
      EXPECT_EQ(out, content) << readPiece << " " << request;
      EXPECT_TRUE(reader.Ended());
      EXPECT_NO_THROW(reader.Finish());
    }
  }
}

TEST(ZlibStreamTest, ReaderFinishChecksTheEndOfTheStream) {
  std::string stream = Compress("0123456789", 0);
  struct Case {
    const char* what;
    std::string stream;
    // Bytes read before Finish: 10 takes all the digits, 4 leaves six unread.
    size_t consume;
    const char* error;
  } cases[] = {
      {"complete", stream, 10, nullptr},
      {"bytes left over", stream, 4, texts::kCompressedDataError},
      {"check value wrong",
       stream.substr(0, stream.size() - 1) + static_cast<char>(stream.back() ^ 1), 10,
       texts::kCompressedDataError},
      {"check value missing", stream.substr(0, stream.size() - 4), 10, texts::kStreamReadError},
  };
  // zlib checks the Adler-32 value as soon as it reaches it, which may be within the last read.
  for (const auto& c : cases) {
    MemoryStream memory(c.stream);
    ZlibReader reader(memory);
    std::string buffer(c.consume, '\0');
    try {
      EXPECT_EQ(reader.Read(buffer.data(), c.consume), c.consume) << c.what;
      reader.Finish();
      // Reached only when nothing was thrown, so a case that expects an error fails here.
      EXPECT_EQ(c.error, nullptr) << c.what << ": nothing raised";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.error ? c.error : "<nothing>") << c.what;
    }
  }
}

}  // namespace
}  // namespace selko

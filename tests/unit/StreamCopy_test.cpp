/*
 * Copies between in-memory streams to show what happens with a short source, small reads, more
 * data than one buffer holds and a sink that is full. The streams' limits are set per test. A
 * source that ends early is reported by the return value, a refused write by an exception.
 */
#include "formats/StreamCopy.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Error.h"
#include "base/Texts.h"
#include "support/MemoryStream.h"
#include "support/TestBytes.h"

namespace selko {
namespace {

using test::MemoryStream;
using test::Pattern;

// What is left to read of `stream`.
std::string Rest(MemoryStream& stream) {
  std::string rest;
  char piece[16];
  while (size_t got = stream.Read(piece, sizeof piece)) rest.append(piece, got);
  return rest;
}

// Asking for 9 of 8 bytes returns false, but the 8 are still copied. Bytes beyond the count stay
// unread in the source.
TEST(StreamCopy, MovesExactlyTheCountOrWhatTheSourceHad) {
  struct Case {
    int64_t count;
    bool complete;
    std::string copied;
    std::string rest;
  } cases[] = {
      {0, true, "", "abcdefgh"},
      {3, true, "abc", "defgh"},
      {8, true, "abcdefgh", ""},
      {9, false, "abcdefgh", ""},
  };
  // A source may deliver fewer bytes than asked for before its end.
  for (size_t readPiece : {size_t{100}, size_t{3}, size_t{1}}) {
    for (const Case& c : cases) {
      MemoryStream source("abcdefgh");
      source.readPiece = readPiece;
      MemoryStream sink;
      EXPECT_EQ(CopyExactly(source, sink, c.count), c.complete) << c.count << " by " << readPiece;
      EXPECT_EQ(sink.Bytes(), c.copied) << c.count << " by " << readPiece;
      EXPECT_EQ(Rest(source), c.rest) << c.count << " by " << readPiece;
    }
  }
}

TEST(StreamCopy, TakesSeveralRoundsForMoreThanOneBuffer) {
  // Two full buffers and 5 bytes more need a last, partly filled round.
  const std::string bytes = Pattern(kCopyBufferSize * 2 + 5);
  MemoryStream source(bytes);
  MemoryStream sink;
  EXPECT_EQ(CopyBytes(source, sink, INT64_MAX), static_cast<int64_t>(bytes.size()));
  EXPECT_TRUE(sink.Bytes() == bytes);
}

TEST(StreamCopy, ASinkThatRefusesRaisesAfterWhatItTook) {
  MemoryStream source(Pattern(100));
  source.readPiece = 10;
  MemoryStream sink;
  // The sink takes 30 of the 100 bytes, and those stay in it after the error.
  sink.capacity = 30;
  try {
    CopyExactly(source, sink, 100);
    FAIL() << "nothing was raised";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), texts::kStreamWriteError);
  }
  EXPECT_EQ(sink.Bytes(), Pattern(30));
}

}  // namespace
}  // namespace selko

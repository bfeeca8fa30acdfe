/*
 * Checks the byte rules of code page 936, where a character takes one byte or a lead and a trail
 * byte. A trail byte can have the value of an ASCII letter or backslash, so the tests make sure
 * that pairs are stepped over whole.
 */
#include "base/CodePage936Rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/TextCase.h"

namespace selko {
namespace {

using test::TextCase;

TEST(CodePage936RulesTest, LeadAndTrailBytesHaveTheirRanges) {
  // The cases sit on both sides of each border: lead bytes run from 0x81 to 0xFE, trail bytes from
  // 0x40 to 0xFE without 0x7F.
  struct Case {
    unsigned char byte;
    bool lead;
    bool trail;
  } cases[] = {{0x00, false, false}, {0x3F, false, false}, {0x40, false, true}, {0x41, false, true},
               {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true}, {0x81, true, true},
               {0xFE, true, true},   {0xFF, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeadByte(c.byte), c.lead) << int{c.byte};
    EXPECT_EQ(IsTrailByte(c.byte), c.trail) << int{c.byte};
  }
}

TEST(CodePage936RulesTest, VisitsTheSingleByteCharactersOnly) {
  std::vector<std::pair<size_t, unsigned char>> visited;
  // The pairs at 1 and 4 are skipped, and the last 0x81 has no follower, so it is visited alone at
  // 6. The literal is split because "b" would otherwise be read as a further hex digit of the
  // escape.
  ForEachSingleByte(
      "a\x81\x5C"
      "b\xC4\xBF\x81",
      [&](size_t i, unsigned char byte) { visited.emplace_back(i, byte); });
  const std::vector<std::pair<size_t, unsigned char>> expected{{0, 'a'}, {3, 'b'}, {6, 0x81}};
  EXPECT_EQ(visited, expected);
}

class LowerCasedTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LowerCasedTest, MapsAsciiCapitalsOnly) {
  EXPECT_EQ(LowerCased(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LowerCasedTest,
    ::testing::Values(TextCase{"SETUP.EXE", "setup.exe"}, TextCase{"@AZ[`az{", "@az[`az{"},
                      TextCase{"\xc4\xbf\xa1\xa3", "\xc4\xbf\xa1\xa3"}, TextCase{"", ""},
                      // 丄 is 81 41: its trail byte is a capital A and stays one.
                      TextCase{"\x81\x41", "\x81\x41"},
                      // A lead byte at the very end stands alone.
                      TextCase{"AB\x81\x41Z\xC3\xDC\x81", "ab\x81\x41z\xC3\xDC\x81"}));

}  // namespace
}  // namespace selko

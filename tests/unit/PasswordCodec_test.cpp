/*
 * Tests password encoding both against RC6 driven directly and against stored texts written out as
 * literals. A password is cut into 16-byte blocks, the last one filled up with zero bytes, and
 * each block becomes 32 hexadecimal digits independently of its neighbours. Many tests rest on
 * that independence: they build groups with GroupOf, then join, exchange or damage them and
 * predict what decoding yields. Tests with key_ compute what they expect, so they hold for
 * whatever key the build configures, while the literal texts belong to fixed keys.
 */
#include "cipher/PasswordCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/PasswordKey.h"
#include "cipher/RC6.h"

namespace selko {
namespace {

// ASSERT_ macros need a function returning void, so a key that does not parse is recorded with
// ADD_FAILURE. A value-initialized key is then returned just to let the construction of the
// fixture finish; the test has failed by then.
TPasswordKey ConfiguredKey() {
  std::optional<TPasswordKey> key = ParsePasswordKey(SELKO_TEST_PASSWORD_KEY_HEX);
  if (!key) {
    ADD_FAILURE() << "the configured key does not parse: " << SELKO_TEST_PASSWORD_KEY_HEX;
    return TPasswordKey{};
  }
  return *key;
}

// Writes the high half of a byte before the low half, so 0x5A becomes "5A" and the text is twice
// as long as the input.
std::string UpperHex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t n = 0; n < count; ++n) {
    text += digits[bytes[n] >> 4];
    text += digits[bytes[n] & 15];
  }
  return text;
}

// The stored group of one plain block, made with the cipher directly. The block is the given
// bytes followed by zero bytes up to 16.
std::string GroupOf(const TPasswordKey& key, const std::string& plain) {
  // The braces zero the whole block, which supplies the filler behind a short text. std::copy
  // checks no bound, so callers must pass at most 16 bytes.
  std::array<uint8_t, kRC6BlockSize> block{};
  std::copy(plain.begin(), plain.end(), block.begin());
  TRC6Context context;
  RC6Init(context, key.bytes, kPasswordKeyLength, nullptr);
  // Enciphers in place. The context is set up anew in each call, so no group can depend on one
  // made earlier.
  RC6EncryptBlock(context, block.data(), block.data());
  return UpperHex(block.data(), block.size());
}

std::string Encoded(const TPasswordKey& key, const std::string& password) {
  std::string stored;
  EncodePassword(key, password, stored);
  return stored;
}

// DecodePassword appends to its result, so a fresh string is needed here for the returned text to
// be the decoded password alone.
std::string Decoded(const TPasswordKey& key, const std::string& stored) {
  std::string password;
  DecodePassword(key, stored, password);
  return password;
}

class PasswordCodecTest : public ::testing::Test {
 protected:
  const TPasswordKey key_ = ConfiguredKey();
  // The key of the stored texts written out below, enciphered with a separate RC6
  // implementation; whatever key the build configures.
  const TPasswordKey writtenOutKey_ = *ParsePasswordKey("00112233445566778899AABBCCDDEEFF");
};

// The stored length is 32 digits for each block begun: 17 bytes begin two blocks and give 64, and
// an empty password gives 0.
struct LengthCase {
  size_t length;
  size_t storedLength;
};

class PasswordCodecLengthTest : public ::testing::TestWithParam<LengthCase> {
 protected:
  const TPasswordKey key_ = ConfiguredKey();
};

TEST_P(PasswordCodecLengthTest, EnciphersEachZeroFilledBlockAndDecodesBack) {
  std::string password;
  // Letters run from a to z and start over at index 26. No zero byte occurs, which matters because
  // decoding ends a block's text at its first zero.
  for (size_t n = 0; n < GetParam().length; ++n) password += static_cast<char>('a' + n % 26);

  const std::string stored = Encoded(key_, password);
  ASSERT_EQ(stored.size(), GetParam().storedLength);

  std::string expected;
  // substr stops at the end of the text, so 17 bytes give pieces of 16 and 1. For an empty
  // password the loop does not run and the expected text stays empty.
  for (size_t offset = 0; offset < password.size(); offset += 16) {
    expected += GroupOf(key_, password.substr(offset, 16));
  }
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(Decoded(key_, stored), password);
}

// The lengths sit on both sides of the block edges. A full block gets no extra filler block: 16
// bytes give 32 digits, not 64.
INSTANTIATE_TEST_SUITE_P(PasswordCodec, PasswordCodecLengthTest,
                         ::testing::Values(LengthCase{0, 0}, LengthCase{1, 32}, LengthCase{15, 32},
                                           LengthCase{16, 32}, LengthCase{17, 64},
                                           LengthCase{31, 64}, LengthCase{32, 64},
                                           LengthCase{33, 96}));

TEST(PasswordCodec, EncodesThePublishedRC6BlockAsUpperCaseHex) {
  // The plain block of a published RC6 test vector holds no zero byte, so as a 16-byte password
  // it is enciphered as it stands.
  const std::optional<TPasswordKey> key = ParsePasswordKey("0123456789abcdef0112233445566778");
  ASSERT_TRUE(key);
  const std::string password = "\x02\x13\x24\x35\x46\x57\x68\x79\x8a\x9b\xac\xbd\xce\xdf\xe0\xf1";
  const std::string stored = "524E192F4715C6231F51F6367EA43F18";
  EXPECT_EQ(Encoded(*key, password), stored);
  EXPECT_EQ(Decoded(*key, stored), password);
}

TEST_F(PasswordCodecTest, StoredTextHoldsOnlyDigitsAndUpperCaseLetters) {
  // 48 bytes are exactly three blocks, hence the 96 digits.
  const std::string stored = Encoded(key_, "Passw0rd with a longer tail, 48 bytes in total!!");
  ASSERT_EQ(stored.size(), 96u);
  EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
}

// An empty password has no block to write, yet the old text must still go. This is the opposite of
// decoding, which keeps what the result held.
TEST_F(PasswordCodecTest, EncodingReplacesWhatTheResultHeld) {
  std::string result = "old text";
  EncodePassword(key_, "", result);
  EXPECT_EQ(result, "");
  result = "old text";
  EncodePassword(writtenOutKey_, "secret", result);
  EXPECT_EQ(result, Encoded(writtenOutKey_, "secret"));
  EXPECT_EQ(result, "F695B0E243D07DDB49EF8FDB72691F7E");
}

TEST_F(PasswordCodecTest, SamePasswordGivesTheSameText) {
  EXPECT_EQ(Encoded(writtenOutKey_, "repeat me"), Encoded(writtenOutKey_, "repeat me"));
  EXPECT_EQ(Encoded(writtenOutKey_, "repeat me"), "7B90C6E9974B6752EC8AA1DBC5159551");
}

// The 16 shared characters fill the first block. The tails of 3 and 11 bytes each fit in the
// second, so the texts differ only from digit 32 on.
TEST_F(PasswordCodecTest, PasswordsSharingTheirFirstBlockShareTheFirstGroup) {
  const std::string first = Encoded(writtenOutKey_, "0123456789abcdefXYZ");
  const std::string second = Encoded(writtenOutKey_, "0123456789abcdef-other-tail");
  EXPECT_EQ(first.substr(0, 32), second.substr(0, 32));
  EXPECT_NE(first.substr(32), second.substr(32));
  EXPECT_EQ(first, "C9D1A12D22F87FEF26441A306EDA2999B417B363729B241EE05AD676FD31C183");
  EXPECT_EQ(second, "C9D1A12D22F87FEF26441A306EDA29993CCE1FFAA5A87232FE13943752FF2419");
  EXPECT_EQ(Decoded(writtenOutKey_, first), "0123456789abcdefXYZ");
}

TEST_F(PasswordCodecTest, EqualBlocksGiveEqualGroups) {
  const std::string stored = Encoded(writtenOutKey_, "same 16 bytes!!!same 16 bytes!!!");
  ASSERT_EQ(stored.size(), 64u);
  EXPECT_EQ(stored.substr(0, 32), stored.substr(32));
  EXPECT_EQ(stored, "3E46B38AD288A8CDCF4295A20571F5B13E46B38AD288A8CDCF4295A20571F5B1");
}

// The codec cuts by bytes and knows no characters. With 15 letters in front, 0xC3 ends the first
// block and 0xDC begins the second; joining the decoded pieces restores the pair.
TEST_F(PasswordCodecTest, TwoByteCharactersComeBackUnchanged) {
  const std::string passwords[] = {
      "\xC3\xDC\xC2\xEB",                 // 密码
      "abcdefghijklmno\xC3\xDC\xC2\xEB",  // 密 split between two blocks
      "\xC3\xDC\xC2\xEB\xC3\xDC\xC2\xEB\xC3\xDC\xC2\xEB\xC3\xDC\xC2\xEB",   // exactly one block
      "x\xC3\xDC\xC2\xEB\xC3\xDC\xC2\xEB\xC3\xDC\xC2\xEB\xC3\xDC\xC2\xEB",  // 码 across the edge
  };
  for (const std::string& password : passwords) {
    EXPECT_EQ(Decoded(key_, Encoded(key_, password)), password);
  }
}

TEST_F(PasswordCodecTest, LowerAndMixedCaseDecodeAlike) {
  const std::string password = "Case does not matter";
  const std::string stored = Encoded(key_, password);
  std::string lower = stored;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  std::string mixed = stored;
  // Lowers the digits at even positions only, so one byte can mix both cases. The three ASSERT_NE
  // checks below make sure that letters occur where the variants need them; otherwise two texts
  // could be equal and prove nothing.
  for (size_t n = 0; n < mixed.size(); n += 2) {
    mixed[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[n])));
  }
  ASSERT_NE(lower, stored);
  ASSERT_NE(mixed, stored);
  ASSERT_NE(mixed, lower);
  EXPECT_EQ(Decoded(key_, lower), password);
  EXPECT_EQ(Decoded(key_, mixed), password);
}

TEST_F(PasswordCodecTest, DecodingAppendsToWhatTheResultHolds) {
  std::string result = "\xC7\xB0";
  DecodePassword(key_, Encoded(key_, "tail"), result);
  EXPECT_EQ(result, "\xC7\xB0tail");

  result = "kept";
  DecodePassword(key_, "", result);
  EXPECT_EQ(result, "kept");
}

// The pieces are 16, 16 and 3 bytes long. Moving the short one to the middle shows that its zero
// filler is dropped there too and leaves no gap before the piece behind it.
TEST_F(PasswordCodecTest, ExchangingGroupsExchangesTheirPieces) {
  const std::string first = "first piece 16 b";
  const std::string second = "second piece 16b";
  const std::string third = "3rd";
  const std::string stored = Encoded(key_, first + second + third);
  ASSERT_EQ(stored.size(), 96u);
  const std::string exchanged = stored.substr(32, 32) + stored.substr(64) + stored.substr(0, 32);
  EXPECT_EQ(Decoded(key_, exchanged), second + third + first);
}

TEST_F(PasswordCodecTest, ZeroByteEndsOnlyItsOwnBlock) {
  // The length of 15 is passed explicitly because a string built from a plain literal would end at
  // the embedded zero.
  const std::string zeroInside("ab\0cdefghijklmn", 15);
  const std::string zeroFirst("\0bcdefghijklmno", 15);
  struct Case {
    std::string stored;
    std::string decoded;
  };
  // A zero cuts the text of its own block and decoding goes on with the next group, so "ab" and
  // "next" join to "abnext". A zero in first place makes the block contribute nothing.
  const Case cases[] = {
      {GroupOf(key_, zeroInside), "ab"},
      {GroupOf(key_, zeroFirst), ""},
      {GroupOf(key_, zeroInside) + GroupOf(key_, "next"), "abnext"},
      {GroupOf(key_, zeroFirst) + GroupOf(key_, "next"), "next"},
      {GroupOf(key_, "one") + GroupOf(key_, zeroFirst) + GroupOf(key_, zeroInside) +
           GroupOf(key_, "two"),
       "oneabtwo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decoded(key_, c.stored), c.decoded) << c.stored;
  }
}

TEST_F(PasswordCodecTest, MalformedGroupsContributeNothing) {
  const std::string good = GroupOf(key_, "good");
  const std::string more = GroupOf(key_, "more");
  std::string badDigit = more;
  // The three damaged copies put the bad character at index 17, 0 and 31, that is inside the
  // group, at its start and at its end.
  badDigit[17] = 'G';
  std::string space = more;
  space[0] = ' ';
  std::string zero = more;
  zero[31] = '\0';
  struct Case {
    std::string stored;
    std::string decoded;
  };
  // Groups are read at fixed steps of 32 characters. A bad group still takes up its 32, so the one
  // behind it stays aligned and "goodmore" results. A remainder shorter than 32 is ignored even if
  // its digits are valid.
  const Case cases[] = {
      {"A", ""},
      {good.substr(0, 31), ""},
      {good + "0", "good"},
      {good + more.substr(0, 31), "good"},
      {good + more.substr(0, 30), "good"},
      {good + "00", "good"},
      {more.substr(0, 30), ""},
      {badDigit, ""},
      {good + badDigit + more, "goodmore"},
      {space + good, "good"},
      {good + zero, "good"},
      {"0x" + good.substr(2), ""},
  };
  for (const Case& c : cases) {
    // A copy holds exactly its characters and the terminating zero, so that reading beyond
    // them trips the address sanitizer.
    const std::string exact(c.stored);
    EXPECT_EQ(Decoded(key_, exact), c.decoded) << c.stored;
  }
}

}  // namespace
}  // namespace selko

/*
 * Checks that a key is accepted only as exactly 32 hexadecimal digits in either case, that its
 * bytes decide the stored text, and that destroying it clears them. The parser is tested from a
 * table in which a row without bytes expects a refusal.
 */
#include "cipher/PasswordKey.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cipher/PasswordCodec.h"

namespace selko {
namespace {

// The text is a string_view so that a row can hold a zero byte. The name becomes part of the
// test's name and must therefore be unique and made of letters and digits.
struct ParseCase {
  const char* name;
  std::string_view text;
  std::optional<std::array<uint8_t, 16>> bytes;
};

const std::array<uint8_t, 16> kCountingBytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const std::array<uint8_t, 16> kMixedBytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                             0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

class ParsePasswordKeyTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePasswordKeyTest, AcceptsExactlyThirtyTwoHexDigits) {
  const std::optional<TPasswordKey> key = ParsePasswordKey(GetParam().text);
  // Compares presence first and stops on a mismatch, so the row's bytes can be dereferenced below
  // whenever a key came back.
  ASSERT_EQ(key.has_value(), GetParam().bytes.has_value());
  if (key) {
    EXPECT_TRUE(
        std::equal(std::begin(key->bytes), std::end(key->bytes), GetParam().bytes->begin()));
  }
}

using namespace std::string_view_literals;

// Most refused rows with a bad character are 32 characters long, so their length cannot be the
// reason for the refusal. EmbeddedZero needs the sv suffix, since a plain literal would end after
// 30 digits. HighByte is split into two literals because the escape would otherwise take the F as
// one more digit.
INSTANTIATE_TEST_SUITE_P(
    PasswordKey, ParsePasswordKeyTest,
    ::testing::Values(
        ParseCase{"UpperCase", "00112233445566778899AABBCCDDEEFF", kCountingBytes},
        ParseCase{"LowerCase", "00112233445566778899aabbccddeeff", kCountingBytes},
        ParseCase{"MixedCase", "0123456789aBcDeFFeDcBa9876543210", kMixedBytes},
        ParseCase{"Empty", "", std::nullopt},
        ParseCase{"ThirtyOneDigits", "00112233445566778899AABBCCDDEEF", std::nullopt},
        ParseCase{"ThirtyThreeDigits", "00112233445566778899AABBCCDDEEFF0", std::nullopt},
        ParseCase{"SixtyFourDigits",
                  "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF", std::nullopt},
        ParseCase{"LetterG", "00112233445566778899AABBCCDDEEFG", std::nullopt},
        ParseCase{"HexPrefix", "0x112233445566778899AABBCCDDEEFF", std::nullopt},
        ParseCase{"LeadingSpace", " 0112233445566778899AABBCCDDEEFF", std::nullopt},
        ParseCase{"TrailingNewline", "00112233445566778899AABBCCDDEEF\n", std::nullopt},
        ParseCase{"Separated", "00-11-22-33-44-55-66-77-88-99-AA", std::nullopt},
        ParseCase{"EmbeddedZero", "00112233445566778899AABBCCDDEE\0F"sv, std::nullopt},
        ParseCase{"HighByte",
                  "00112233445566778899AABBCCDDEE\xC6"
                  "F"sv,
                  std::nullopt}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(PasswordKey, ConfiguredKeyParses) {
  EXPECT_TRUE(ParsePasswordKey(SELKO_TEST_PASSWORD_KEY_HEX).has_value())
      << SELKO_TEST_PASSWORD_KEY_HEX;
}

TEST(PasswordKey, DifferentKeyGivesADifferentStoredText) {
  const std::optional<TPasswordKey> configured = ParsePasswordKey(SELKO_TEST_PASSWORD_KEY_HEX);
  ASSERT_TRUE(configured);
  TPasswordKey other = *configured;
  // Flips a single bit in the last byte, which shows that the key counts to its very end.
  other.bytes[15] ^= 0x01;

  const std::string password = "\xC3\xDC\xC2\xEB-1234";
  std::string stored;
  std::string otherStored;
  EncodePassword(*configured, password, stored);
  EncodePassword(other, password, otherStored);
  EXPECT_NE(stored, otherStored);

  std::string decodedWithOther;
  DecodePassword(other, stored, decodedWithOther);
  EXPECT_NE(decodedWithOther, password);
}

TEST(PasswordKey, DestructorWipesTheBytes) {
  // Destroy a key in place and look at its storage afterwards.
  alignas(TPasswordKey) unsigned char storage[sizeof(TPasswordKey)];
  // No byte starts as zero, so one that the destructor missed would be seen.
  TPasswordKey* key =
      new (storage) TPasswordKey{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  key->~TPasswordKey();
  for (unsigned char byte : storage) EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace selko

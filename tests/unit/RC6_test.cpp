/*
 * Checks the RC6 key set-up, block operations and burn against fixed vectors, round trips and a
 * key schedule computed here. Most tests build a context through Keyed, which fills it with a
 * non-zero pattern before RC6Init runs, so a field that key set-up skipped would show. Whole
 * contexts are compared byte by byte, which holds only while the record has no padding; the static
 * assertions pin that layout down. RoundKeysAfterSteps repeats the schedule with a free step
 * count, so that the number of steps RC6Init runs can be told from its result.
 */
#include "cipher/RC6.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Error.h"

namespace selko {
namespace {

using Bytes = std::vector<uint8_t>;
using Block = std::array<uint8_t, kRC6BlockSize>;

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  // Takes two digits a time; an odd last digit is dropped and an empty string gives no bytes.
  for (size_t n = 0; n + 1 < hex.size(); n += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(n, 2), nullptr, 16)));
  }
  return bytes;
}

Block ToBlock(const Bytes& bytes) {
  Block block{};
  // Copies a whole block without looking at the size, so the input must hold at least
  // kRC6BlockSize bytes.
  std::copy_n(bytes.begin(), kRC6BlockSize, block.begin());
  return block;
}

// Reproducible bytes that differ from one seed to the next.
Bytes SampleBytes(size_t count, uint32_t seed) {
  // The standard fixes the output of mt19937 for a seed, so the bytes are the same with every
  // library; a distribution on top would not promise that.
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

TRC6Context FilledContext(uint8_t fill) {
  TRC6Context context;
  // Writing raw bytes into the record is allowed because it is trivially copyable, as asserted
  // below.
  std::memset(&context, fill, sizeof context);
  return context;
}

bool SameBytes(const TRC6Context& a, const TRC6Context& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TRC6Context Keyed(const Bytes& key, const uint8_t* iv = nullptr) {
  // With a cleared context, a zero IV or CV could be there by luck; after 0xCC it has to be
  // written.
  TRC6Context context = FilledContext(0xCC);
  RC6Init(context, key.data(), static_cast<int32_t>(key.size()), iv);
  return context;
}

std::array<uint32_t, kRC6RoundKeyCount> RoundKeys(const TRC6Context& context) {
  // Copied into std::array because == on two built-in arrays would compare addresses, not
  // elements.
  return std::to_array(context.S);
}

// The context is a plain record: IV, CV and the round keys, in this order and nothing else.
static_assert(std::is_trivially_copyable_v<TRC6Context>);
// offsetof is only guaranteed to work on standard-layout types.
static_assert(std::is_standard_layout_v<TRC6Context>);
static_assert(offsetof(TRC6Context, IV) == 0);
static_assert(offsetof(TRC6Context, CV) == 16);
static_assert(offsetof(TRC6Context, S) == 32);
// 208 bytes in all: the round keys start at 32 and take 176, which leaves no room for padding that
// memcmp would trip over.
static_assert(sizeof(TRC6Context) == 32 + 44 * 4);

// The test vectors published with RC6-32/20.
struct VectorCase {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
};

class RC6VectorTest : public ::testing::TestWithParam<VectorCase> {};

TEST_P(RC6VectorTest, EnciphersToThePublishedCipherText) {
  const TRC6Context context = Keyed(FromHex(GetParam().key));
  const Block plain = ToBlock(FromHex(GetParam().plain));
  Block out{};
  RC6EncryptBlock(context, plain.data(), out.data());
  EXPECT_EQ(out, ToBlock(FromHex(GetParam().cipher)));
}

TEST_P(RC6VectorTest, DeciphersToThePublishedPlainText) {
  const TRC6Context context = Keyed(FromHex(GetParam().key));
  const Block cipher = ToBlock(FromHex(GetParam().cipher));
  Block out{};
  RC6DecryptBlock(context, cipher.data(), out.data());
  EXPECT_EQ(out, ToBlock(FromHex(GetParam().plain)));
}

// A zero key and a patterned key for each of the lengths 16, 24 and 32 bytes. The name becomes
// part of the test's name, so it must be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    RC6, RC6VectorTest,
    ::testing::Values(
        VectorCase{"Key16Zero", "00000000000000000000000000000000",
                   "00000000000000000000000000000000", "8fc3a53656b1f778c129df4e9848a41e"},
        VectorCase{"Key16", "0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1",
                   "524e192f4715c6231f51f6367ea43f18"},
        VectorCase{"Key24Zero", "000000000000000000000000000000000000000000000000",
                   "00000000000000000000000000000000", "6cd61bcb190b30384e8a3f168690ae82"},
        VectorCase{"Key24", "0123456789abcdef0112233445566778899aabbccddeeff0",
                   "02132435465768798a9bacbdcedfe0f1", "688329d019e505041e52e92af95291d4"},
        VectorCase{"Key32Zero", "0000000000000000000000000000000000000000000000000000000000000000",
                   "00000000000000000000000000000000", "8f5fbd0510d15fa893fa3fda6e857ec2"},
        VectorCase{"Key32", "0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
                   "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"}),
    [](const ::testing::TestParamInfo<VectorCase>& info) { return std::string(info.param.name); });

TEST(RC6, DecipheringUndoesEncipheringForEveryKeyLength) {
  for (int length = 1; length <= 256; ++length) {
    const TRC6Context context = Keyed(SampleBytes(length, length));
    // Key seeds end at 256 and plain text seeds start at 1001, so key and block never come from
    // the same sequence.
    const Block plain = ToBlock(SampleBytes(kRC6BlockSize, 1000 + length));
    Block cipher{};
    Block back{};
    RC6EncryptBlock(context, plain.data(), cipher.data());
    RC6DecryptBlock(context, cipher.data(), back.data());
    // Two block functions that merely copied would pass the round trip; this line catches them.
    EXPECT_NE(cipher, plain) << "key length " << length;
    EXPECT_EQ(back, plain) << "key length " << length;
  }
}

TEST(RC6, BlockOperationsLeaveTheContextUnchanged) {
  const TRC6Context context = Keyed(SampleBytes(16, 7));
  const TRC6Context before = context;
  Block block = ToBlock(SampleBytes(kRC6BlockSize, 8));
  RC6EncryptBlock(context, block.data(), block.data());
  RC6DecryptBlock(context, block.data(), block.data());
  EXPECT_TRUE(SameBytes(context, before));
}

TEST(RC6, InPlaceGivesTheSameResultAsSeparateAreas) {
  const TRC6Context context = Keyed(SampleBytes(16, 9));
  const Block plain = ToBlock(SampleBytes(kRC6BlockSize, 10));

  Block cipher{};
  RC6EncryptBlock(context, plain.data(), cipher.data());
  Block inPlace = plain;
  RC6EncryptBlock(context, inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, cipher);

  Block deciphered{};
  RC6DecryptBlock(context, cipher.data(), deciphered.data());
  // inPlace holds the cipher text by now, so both calls decipher the same input.
  RC6DecryptBlock(context, inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, deciphered);
  EXPECT_EQ(inPlace, plain);
}

class RC6BadKeyLengthTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(RC6BadKeyLengthTest, RaisesBeforeTouchingTheContext) {
  // Longer than 257 bytes, so that case has real key bytes behind it. The largest int32_t has not,
  // so the length must be refused before the key is read.
  const Bytes key = SampleBytes(300, 11);
  TRC6Context context = FilledContext(0x5A);
  const TRC6Context before = context;
  // A real vector, so that copying it before the length check would change the context and fail
  // the comparison.
  const uint8_t iv[kRC6BlockSize] = {1, 2, 3};
  try {
    RC6Init(context, key.data(), GetParam(), iv);
    ADD_FAILURE() << "no error for key length " << GetParam();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "RC6: Key length must be between 1 and 256 bytes");
  }
  EXPECT_TRUE(SameBytes(context, before));
}

// 0 and 257 lie just outside the accepted range. The negative values would turn into huge lengths
// if they were taken as unsigned.
INSTANTIATE_TEST_SUITE_P(RC6, RC6BadKeyLengthTest,
                         ::testing::Values(0, -1, 257, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()));

TEST(RC6, AcceptsKeyLengthsOneAndTwoHundredFiftySix) {
  const Bytes key = SampleBytes(256, 12);
  for (int32_t length : {1, 256}) {
    TRC6Context context = FilledContext(0x5A);
    EXPECT_NO_THROW(RC6Init(context, key.data(), length, nullptr)) << "key length " << length;
  }
}

TEST(RC6, KeyGivesTheSameRoundKeysAsItsZeroPaddedWholeWords) {
  for (int length = 1; length < 256; ++length) {
    // Whole words need no padding, so the comparison would be of a key with itself.
    if (length % 4 == 0) continue;
    const Bytes key = SampleBytes(length, 100 + length);
    Bytes padded = key;
    // Rounds up to whole words: 5 bytes become (5 + 3) / 4 * 4 = 8, and 255 become 256, still an
    // accepted length.
    padded.resize((length + 3) / 4 * 4, 0);
    const TRC6Context partial = Keyed(key);
    const TRC6Context whole = Keyed(padded);
    EXPECT_EQ(RoundKeys(partial), RoundKeys(whole)) << "key length " << length;
  }
}

// The key schedule as published, with the number of mixing steps as a parameter, so that a test
// can tell how many steps RC6Init runs.
std::array<uint32_t, 44> RoundKeysAfterSteps(const Bytes& key, int steps) {
  auto rotl = [](uint32_t x, uint32_t n) {
    // Only the low five bits count, so 35 rotates by 3. Zero is handled apart because shifting a
    // 32-bit value by 32 is undefined.
    n &= 31;
    return n == 0 ? x : (x << n | x >> (32 - n));
  };
  std::array<uint32_t, 44> s{};
  // The sums wrap modulo 2^32; s[1], for example, is 0x5618CB1C.
  for (uint32_t i = 0; i < 44; ++i) s[i] = 0xB7E15163u + i * 0x9E3779B9u;
  // The key must not be empty: c would be 0 and step % c below would divide by zero.
  const size_t c = (key.size() + 3) / 4;
  std::vector<uint32_t> l(c, 0);
  // Words are filled from the low byte up: byte 5 lands in bits 8 to 15 of l[1].
  for (size_t n = 0; n < key.size(); ++n) l[n / 4] |= uint32_t{key[n]} << (8 * (n % 4));
  uint32_t a = 0;
  uint32_t b = 0;
  for (int step = 0; step < steps; ++step) {
    // The order matters: b is computed from the a just stored, both in the sum and in the rotation
    // count.
    a = s[step % 44] = rotl(s[step % 44] + a + b, 3);
    b = l[step % c] = rotl(l[step % c] + a + b, a + b);
  }
  return s;
}

struct StepCase {
  int keyLength;
  int steps;
};

class RC6MixingStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(RC6MixingStepTest, RunsThreeTimesTheLongerOfKeyWordsAndRoundKeys) {
  const Bytes key = SampleBytes(GetParam().keyLength, 13);
  const TRC6Context context = Keyed(key);
  const std::array<uint32_t, 44> actual = RoundKeys(context);
  EXPECT_EQ(actual, RoundKeysAfterSteps(key, GetParam().steps));
  // One key word more or less changes the count by three, so the neighbouring counts must give
  // other round keys.
  EXPECT_NE(actual, RoundKeysAfterSteps(key, GetParam().steps - 3));
  EXPECT_NE(actual, RoundKeysAfterSteps(key, GetParam().steps + 3));
}

// The count is 3 * max(key words, 44). 176 bytes are 44 words and give 132 steps, 177 bytes start
// word 45 and give 135, and 256 bytes are 64 words and give 192.
INSTANTIATE_TEST_SUITE_P(RC6, RC6MixingStepTest,
                         ::testing::Values(StepCase{1, 132}, StepCase{16, 132}, StepCase{175, 132},
                                           StepCase{176, 132}, StepCase{177, 135},
                                           StepCase{180, 135}, StepCase{181, 138},
                                           StepCase{256, 192}));

TEST(RC6, KeyOfFortyFiveWordsDiffersFromItsFortyFourWordPrefix) {
  // A zero byte after 176 key bytes adds a 45th key word and three mixing steps.
  const Bytes prefix = SampleBytes(176, 14);
  Bytes longer = prefix;
  longer.push_back(0);
  // Up to 44 words a step count of 132 hides added zero words' effect on the count; here it grows
  // from 132 to 135.
  EXPECT_NE(RoundKeys(Keyed(prefix)), RoundKeys(Keyed(longer)));
}

TEST(RC6, InitialVectorFillsIvAndCvAndLeavesTheRoundKeysAlone) {
  const Bytes key = SampleBytes(16, 15);
  const Bytes iv = SampleBytes(kRC6BlockSize, 16);

  const TRC6Context withIv = Keyed(key, iv.data());
  EXPECT_TRUE(std::equal(iv.begin(), iv.end(), std::begin(withIv.IV)));
  EXPECT_TRUE(std::equal(iv.begin(), iv.end(), std::begin(withIv.CV)));

  // A null vector must give zeroes in both fields, not leave what the context held before.
  const TRC6Context withoutIv = Keyed(key);
  const Block zero{};
  EXPECT_TRUE(std::equal(zero.begin(), zero.end(), std::begin(withoutIv.IV)));
  EXPECT_TRUE(std::equal(zero.begin(), zero.end(), std::begin(withoutIv.CV)));

  EXPECT_EQ(RoundKeys(withIv), RoundKeys(withoutIv));
}

TEST(RC6, KeyingAgainReplacesEveryField) {
  const Bytes key = SampleBytes(24, 17);
  const Bytes iv = SampleBytes(kRC6BlockSize, 18);
  // The first keying uses a longer key and a vector, so anything that survives the second would
  // differ from a context keyed once.
  TRC6Context context = Keyed(SampleBytes(200, 19), iv.data());
  RC6Init(context, key.data(), static_cast<int32_t>(key.size()), nullptr);
  EXPECT_TRUE(SameBytes(context, Keyed(key)));
}

TEST(RC6, BurnZeroesEveryByte) {
  const Bytes iv = SampleBytes(kRC6BlockSize, 20);
  // Keyed first, so that the zeroes can only come from RC6Burn.
  TRC6Context context = Keyed(SampleBytes(32, 21), iv.data());
  RC6Burn(context);
  const TRC6Context zero = FilledContext(0);
  EXPECT_TRUE(SameBytes(context, zero));
}

}  // namespace
}  // namespace selko

/*
 * Checks 32-bit rotation in both directions, first against fixed results and then by undoing one
 * direction with the other. Counts of 32 and above are included because a plain shift by the full
 * width is undefined in C++.
 */
#include "cipher/BitRotation.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace selko {
namespace {

struct RotationCase {
  uint32_t value;
  uint32_t count;
  uint32_t left;
  uint32_t right;
};

class RotationTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationTest, RotatesByTheCountModulo32) {
  const RotationCase& c = GetParam();
  EXPECT_EQ(RotateLeft32(c.value, c.count), c.left);
  EXPECT_EQ(RotateRight32(c.value, c.count), c.right);
}

// For 0x80000001 and count 1, the top bit wraps round to give 3 on the left, and the bottom bit
// wraps to give 0xC0000000 on the right. Counts 36 and 0xFFFFFFE4 both leave 4 modulo 32, so they
// repeat the results of 4.
INSTANTIATE_TEST_SUITE_P(
    BitRotation, RotationTest,
    ::testing::Values(RotationCase{0x12345678u, 0, 0x12345678u, 0x12345678u},
                      RotationCase{0x12345678u, 4, 0x23456781u, 0x81234567u},
                      RotationCase{0x80000001u, 1, 0x00000003u, 0xC0000000u},
                      RotationCase{0x12345678u, 31, 0x091A2B3Cu, 0x2468ACF0u},
                      RotationCase{0x12345678u, 32, 0x12345678u, 0x12345678u},
                      RotationCase{0x12345678u, 33, 0x2468ACF0u, 0x091A2B3Cu},
                      RotationCase{0x12345678u, 36, 0x23456781u, 0x81234567u},
                      RotationCase{0x12345678u, 0xFFFFFFE4u, 0x23456781u, 0x81234567u},
                      RotationCase{0xDEADBEEFu, 16, 0xBEEFDEADu, 0xBEEFDEADu}));

TEST(BitRotation, RightRotationUndoesLeftRotationForEveryCount) {
  const uint32_t value = 0xA5C3F00Fu;
  // The range covers two full turns and a little more, with 0, 32 and 64 as counts that change
  // nothing.
  for (uint32_t count = 0; count < 70; ++count) {
    EXPECT_EQ(RotateRight32(RotateLeft32(value, count), count), value) << "count " << count;
  }
}

}  // namespace
}  // namespace selko

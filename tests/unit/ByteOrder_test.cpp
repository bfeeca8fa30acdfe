/*
 * Checks that integers are stored and loaded with the lowest byte first, at widths of 64 and 32
 * bits and for negative values. Each direction is compared with literal bytes, so an error shared
 * by store and load cannot cancel out.
 */
#include "base/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace selko {
namespace {

TEST(ByteOrder, StoresAndLoadsTheLeastSignificantByteFirst) {
  struct Case {
    int64_t value;
    std::array<unsigned char, 8> bytes;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x0102030405060708, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {-2, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {INT64_MIN, {0, 0, 0, 0, 0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    std::array<unsigned char, 8> stored{};
    StoreLittleEndian(c.value, stored.data());
    EXPECT_EQ(stored, c.bytes) << c.value;
    EXPECT_EQ(LoadLittleEndian<int64_t>(c.bytes.data()), c.value);
  }
}

TEST(ByteOrder, ThirtyTwoBitValuesTakeFourBytesAndKeepTheirSign) {
  const std::array<unsigned char, 5> bytes = {0xFC, 0xFF, 0xFF, 0xFF, 0x55};
  EXPECT_EQ(LoadLittleEndian<int32_t>(bytes.data()), -4);
  EXPECT_EQ(LoadLittleEndian<uint32_t>(bytes.data()), 0xFFFFFFFCu);

  // The fifth byte is a marker: it must still be 0x55 after each store, which shows that a 32-bit
  // value writes exactly four bytes.
  std::array<unsigned char, 5> stored = {0, 0, 0, 0, 0x55};
  StoreLittleEndian(uint32_t{0xA1B2C3D4}, stored.data());
  EXPECT_EQ(stored, (std::array<unsigned char, 5>{0xD4, 0xC3, 0xB2, 0xA1, 0x55}));
  // Storing over the previous result has to replace all four bytes; -4 becomes FC FF FF FF.
  StoreLittleEndian(int32_t{-4}, stored.data());
  EXPECT_EQ(stored, bytes);
}

}  // namespace
}  // namespace selko

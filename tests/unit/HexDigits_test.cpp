/*
 * Checks that AppendUpperHex adds exactly the asked number of upper-case hex digits to a text,
 * padding with zeros and dropping the higher digits.
 */
#include "base/HexDigits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace selko {
namespace {

TEST(AppendUpperHex, WritesTheLowestDigitsHighOneFirst) {
  struct Case {
    uint64_t value;
    int digits;
    const char* expected;
  } cases[] = {
      {0x4F, 2, "4F"},
      {0x4F, 4, "004F"},
      {0, 8, "00000000"},
      {0x0804, 4, "0804"},
      {0x04B0, 4, "04B0"},
      {0xDEADBEEF, 8, "DEADBEEF"},
      // Only the lowest digits are written.
      {0x12345, 4, "2345"},
      {0xCBF29CE484222325u, 16, "CBF29CE484222325"},
  };
  for (const Case& c : cases) {
    // The text starts non-empty, so replacing it instead of appending would fail the comparison.
    std::string text = "x";
    AppendUpperHex(text, c.value, c.digits);
    EXPECT_EQ(text, std::string("x") + c.expected) << c.expected;
  }
}

}  // namespace
}  // namespace selko

/*
 * Checks which byte strings IsUtf8 accepts as well-formed.
 */
#include "base/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace selko {
namespace {

TEST(Utf8TextTest, TellsUtf8FromOtherBytes) {
  // "\xC0\xAE" and "\xE0\x80\xAE" are overlong forms of '.'; "\xED\xA0\x80" encodes a surrogate;
  // "\xF4\x90\x80\x80" lies beyond U+10FFFF.
  struct Case {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"Müller 报告 😀", true},
      {"\xC3", false},
      {"\x80", false},
      {"\xC0\xAE", false},
      {"\xE0\x80\xAE", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xCE\xC4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace selko

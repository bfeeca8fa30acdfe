#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace selko {
namespace {

// Texts that code page 936 holds go there and back unchanged.
TEST(TextEncodingTest, CodePage936TextGoesThereAndBack) {
  struct Case {
    std::string utf8, codePage936;
  } cases[] = {
      {"", ""},
      {"C:\\Work\\Plan.XLS", "C:\\Work\\Plan.XLS"},
      {"报告.文档", "\xB1\xA8\xB8\xE6.\xCE\xC4\xB5\xB5"},
      {"密码确认", "\xC3\xDC\xC2\xEB\xC8\xB7\xC8\xCF"},
      // Trail bytes that equal '\\' and 'A', and the euro sign, one byte of its own.
      {"乗\\丄A",
       "\x81\x5C\\\x81\x41"
       "A"},
      {"€", "\x80"},
      {"Müller", "M\xA8\xB9ller"},
  };
  for (const Case& c : cases) {
    bool replaced = false;
    EXPECT_EQ(CodePage936FromUtf8(c.utf8, &replaced), c.codePage936) << c.utf8;
    EXPECT_FALSE(replaced) << c.utf8;
    EXPECT_EQ(Utf8FromCodePage936(c.codePage936), c.utf8) << c.utf8;
  }
}

// A character that code page 936 lacks is stored as '?', and the caller is told.
TEST(TextEncodingTest, CharactersThatCodePage936LacksBecomeQuestionMarks) {
  struct Case {
    std::string utf8, codePage936;
  } cases[] = {
      {"C:\\Müller & Ñoño\\报告 😀.docx", "C:\\M\xA8\xB9ller & ?o?o\\\xB1\xA8\xB8\xE6 ?.docx"},
      {"한글 문서.txt", "?? ??.txt"},
      {"ｱｲｳ.txt", "???.txt"},
      // Bytes that are no UTF-8 count as characters that it lacks.
      {"a\xFF"
       "b",
       "a?b"},
      {"a\xC3", "a?"},
  };
  for (const Case& c : cases) {
    bool replaced = false;
    EXPECT_EQ(CodePage936FromUtf8(c.utf8, &replaced), c.codePage936) << c.utf8;
    EXPECT_TRUE(replaced) << c.utf8;
  }
}

TEST(TextEncodingTest, BytesThatAreNoCodePage936CharacterBecomeTheReplacementCharacter) {
  const std::string replacement(kReplacementCharacter);
  struct Case {
    std::string codePage936, utf8;
  } cases[] = {
      {"a\x81", "a" + replacement},
      {"\x81\x20x", replacement + " x"},
      {"\x81\x2E"
       "doc",
       replacement + ".doc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8FromCodePage936(c.codePage936), c.utf8) << c.codePage936;
}

}  // namespace
}  // namespace selko

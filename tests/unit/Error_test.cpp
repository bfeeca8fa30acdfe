#include "platform/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace selko {
namespace {

TEST(Error, TheCatalogHoldsTheRaisedMessages) {
  struct Case {
    std::string message;
    const char* expected;
  } cases[] = {
      {kStreamReadError, "Stream read error"},
      {kStreamWriteError, "Stream write error"},
      {kCompressedDataError, "Compressed data error"},
      {kContainerHeaderError, "Invalid container header"},
      {kRC6KeyLengthError, "RC6: Key length must be between 1 and 256 bytes"},
      {SetDataError("InstallPath"), "Failed to set data for 'InstallPath'"},
      {GetDataError(".doc"), "Failed to get data for '.doc'"},
      {InvalidDataTypeError("Word.Document\\shell\\open\\command"),
       "Invalid data type for 'Word.Document\\shell\\open\\command'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(Error, KeepsTheSystemCodeBesideTheMessage) {
  const Error withCode(kStreamWriteError, 112);
  EXPECT_STREQ(withCode.what(), "Stream write error");
  EXPECT_EQ(withCode.SystemCode(), 112u);
  EXPECT_EQ(Error(kStreamReadError).SystemCode(), 0u);
}

}  // namespace
}  // namespace selko

/*
 * Checks that an Error carries its message text and a system code, which reads as zero when none
 * is given.
 */
#include "base/Error.h"

#include <gtest/gtest.h>

#include "base/Texts.h"

namespace selko {
namespace {

TEST(Error, KeepsTheSystemCodeBesideTheMessage) {
  const Error withCode(texts::kStreamWriteError, 112);
  EXPECT_STREQ(withCode.what(), "Stream write error");
  EXPECT_EQ(withCode.SystemCode(), 112u);
  EXPECT_EQ(Error(texts::kStreamReadError).SystemCode(), 0u);
}

}  // namespace
}  // namespace selko

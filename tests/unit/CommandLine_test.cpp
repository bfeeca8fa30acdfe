#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace selko {
namespace {

struct FirstArgumentCase {
  const char* commandLine;
  const char* expected;
};

class FirstArgumentTest : public ::testing::TestWithParam<FirstArgumentCase> {};

TEST_P(FirstArgumentTest, TakesTheArgumentAfterTheProgramName) {
  EXPECT_EQ(FirstArgument(GetParam().commandLine), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstArgumentTest,
    ::testing::Values(FirstArgumentCase{"module.exe", ""},
                      FirstArgumentCase{"\"C:\\Program Files\\m.exe\"", ""},
                      FirstArgumentCase{"\"C:\\Program Files\\m.exe\"   ", ""},
                      FirstArgumentCase{"m.exe report.doc.zuvec", "report.doc.zuvec"},
                      FirstArgumentCase{"m.exe \"C:\\My Docs\\a b.zuvec\" second",
                                        "C:\\My Docs\\a b.zuvec"},
                      FirstArgumentCase{"\"C:\\A B\\m.exe\" \"x y\"z tail", "x yz"},
                      FirstArgumentCase{"m.exe\t relative\\file.zuvec", "relative\\file.zuvec"},
                      FirstArgumentCase{"m.exe \"\"", ""},
                      // A two-byte character of code page 936 stays whole.
                      FirstArgumentCase{"m.exe \"C:\\\xC3\xDC\xC2\xEB\\a.zuvec\"",
                                        "C:\\\xC3\xDC\xC2\xEB\\a.zuvec"}));

}  // namespace
}  // namespace selko

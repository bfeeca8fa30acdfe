// A case of a rule that maps a text to a text, for tables of such cases.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace selko::test {

struct TextCase {
  std::string input;
  std::string expected;
};

inline void PrintTo(const TextCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.input) << " -> " << ::testing::PrintToString(c.expected);
}

}  // namespace selko::test

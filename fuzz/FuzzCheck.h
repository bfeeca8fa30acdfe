// The one way a fuzz target reports a broken property: a message and an abort, which libFuzzer
// turns into a crash with the input kept.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace selko::fuzz {

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "selko fuzz check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace selko::fuzz

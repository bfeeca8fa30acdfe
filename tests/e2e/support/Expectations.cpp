#include "support/Expectations.h"

namespace selko::e2e {

::testing::AssertionResult GetsFocus(HWND expected, milliseconds timeout) {
  if (expected == nullptr) return ::testing::AssertionFailure() << "no window to focus";
  if (WaitForFocus(expected, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the focus is on " << Describe(FocusedWindow(expected))
                                       << ", not on " << Describe(expected);
}

}  // namespace selko::e2e

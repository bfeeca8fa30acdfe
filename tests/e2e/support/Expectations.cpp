/*
 * Turns timed waits into gtest results whose failure text says what was found instead.
 */
#include "support/Expectations.h"

#include "support/TestFolder.h"

namespace selko::e2e {

::testing::AssertionResult GetsFocus(HWND expected, milliseconds timeout) {
  // A null window fails at once, without using up the time-out.
  if (expected == nullptr) return ::testing::AssertionFailure() << "no window to focus";
  if (WaitForFocus(expected, timeout)) return ::testing::AssertionSuccess();
  // The focus is read anew here, so it may have moved since the wait ended.
  return ::testing::AssertionFailure() << "the focus is on " << Describe(FocusedWindow(expected))
                                       << ", not on " << Describe(expected);
}

::testing::AssertionResult FileGoes(const std::wstring& path, milliseconds timeout) {
  if (WaitUntil([&] { return !FileExists(path); }, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Utf8(path) << " is still there";
}

}  // namespace selko::e2e

// Assertions over the driven windows that explain a failure in terms of what was seen.
#pragma once

#include <gtest/gtest.h>

#include "driver/UiDriver.h"
#include "platform/win32/WindowsSupport.h"

namespace selko::e2e {

// Success once `expected` has the keyboard focus of its thread; otherwise, after the time-out,
// a failure that names the window that has it.
::testing::AssertionResult GetsFocus(HWND expected, milliseconds timeout = kDefaultTimeout);

}  // namespace selko::e2e

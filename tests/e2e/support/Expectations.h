// Assertions over the driven windows that explain a failure in terms of what was seen.
#pragma once

#include <gtest/gtest.h>

#include "driver/UiDriver.h"
#include "platform/win32/WindowsSupport.h"

namespace selko::e2e {

// Success once `expected` has the keyboard focus of its thread; otherwise, after the time-out,
// a failure that names the window that has it.
::testing::AssertionResult GetsFocus(HWND expected, milliseconds timeout = kDefaultTimeout);

// Success once no file is at `path`. The module removes the files of a failed run after the
// message box that reports the failure has closed, so a test that has just dismissed the box
// waits for them to go.
::testing::AssertionResult FileGoes(const std::wstring& path,
                                    milliseconds timeout = kDefaultTimeout);

}  // namespace selko::e2e

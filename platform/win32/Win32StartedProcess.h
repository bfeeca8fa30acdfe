// The Win32 side of a started process: its handle, owned, and the wait for its end that keeps the
// thread's windows answering.
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/win32/WindowsSupport.h"

namespace selko {

// Takes over `process`, a handle with the right to wait for it; nullptr when there is none.
std::unique_ptr<StartedProcess> OwnStartedProcess(HANDLE process);

}  // namespace selko

// Waits of the GUI thread that keep its windows answering: while the module waits for a process
// or for time to pass, the messages sent and posted to its windows are handled, so that the
// system never sees it as hung and the end of the session reaches it.
#pragma once

#include "platform/win32/WindowsSupport.h"

namespace selko {

enum class WaitEnd { Signalled, TimedOut, Quit };

// Handles the messages waiting for this thread, as dialog messages of `dialog` when one is
// given. False when the thread was told to quit: the quit message is posted again, for the loop
// that owns it, and the messages behind it stay queued.
bool HandleWaitingMessages(HWND dialog = nullptr);

// Waits until `object` (none when null) is signalled or `milliseconds` (INFINITE for no limit)
// have passed, handling this thread's messages meanwhile. Ends early with WaitEnd::Quit when the
// thread is told to quit.
WaitEnd WaitHandlingMessages(HANDLE object, DWORD milliseconds);

}  // namespace selko

#include "platform/win32/MessageWait.h"

namespace selko {

bool HandleWaitingMessages(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

WaitEnd WaitHandlingMessages(HANDLE object, DWORD milliseconds) {
  // GetTickCount wraps after 49 days; the difference of two readings stays right across it.
  const DWORD start = GetTickCount();
  const DWORD count = object ? 1 : 0;
  for (;;) {
    if (!HandleWaitingMessages()) return WaitEnd::Quit;
    DWORD remaining = INFINITE;
    if (milliseconds != INFINITE) {
      const DWORD passed = GetTickCount() - start;
      if (passed >= milliseconds) return WaitEnd::TimedOut;
      remaining = milliseconds - passed;
    }
    // MWMO_INPUTAVAILABLE also wakes for messages that arrived before this call and were seen
    // but not yet removed.
    const DWORD result = MsgWaitForMultipleObjectsEx(count, object ? &object : nullptr, remaining,
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (count == 1 && result == WAIT_OBJECT_0) return WaitEnd::Signalled;
    if (result == WAIT_TIMEOUT) return WaitEnd::TimedOut;
    if (result == WAIT_FAILED) {
      // Not expected with a valid handle; waiting without messages is still a wait.
      if (object)
        return WaitForSingleObject(object, remaining) == WAIT_OBJECT_0 ? WaitEnd::Signalled
                                                                       : WaitEnd::TimedOut;
      Sleep(remaining);
      return WaitEnd::TimedOut;
    }
  }
}

}  // namespace selko

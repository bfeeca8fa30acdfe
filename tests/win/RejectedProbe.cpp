// A Windows program that both checks of the built executable must reject: it imports
// version.dll, which is not a KnownDLL, it carries no resources, it is linked without a dynamic
// base, data execution prevention or terminal-server awareness, and it is built without the stack
// protector. The tests that run the checks on it prove that the checks can fail.
#include "platform/win32/WindowsSupport.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return GetFileVersionInfoSizeW(L"", nullptr) != 0 ? 1 : 0;
}

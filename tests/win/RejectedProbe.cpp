// A Windows program that both checks of the built executable must reject: it imports
// version.dll, which is not a KnownDLL, and it carries no resources. The tests that run the
// checks on it prove that the checks can fail.
#include "platform/win32/WindowsSupport.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return GetFileVersionInfoSizeW(L"", nullptr) != 0 ? 1 : 0;
}

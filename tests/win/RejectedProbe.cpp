// A Windows program that both checks of the built executable must reject: it imports
// version.dll, which is not a KnownDLL, and a CryptoAPI function, which advapi32 forwards to
// cryptsp.dll, it carries no resources, it is linked without a dynamic base, data execution
// prevention or terminal-server awareness, and it is built without the stack protector. The tests
// that run the checks on it prove that the checks can fail.
#include "platform/win32/WindowsSupport.h"

// <windows.h> leaves out CryptoAPI under WIN32_LEAN_AND_MEAN.
extern "C" __declspec(dllimport) BOOL WINAPI CryptReleaseContext(ULONG_PTR provider, DWORD flags);

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return GetFileVersionInfoSizeW(L"", nullptr) != 0 || CryptReleaseContext(0, 0) ? 1 : 0;
}

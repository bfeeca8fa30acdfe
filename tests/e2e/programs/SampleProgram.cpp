// The program that the tests protect and release. It records that it ran ("ran", its process id,
// its whole command line, its current directory), holds on until the release file exists when
// one is named, and ends with exit code 7, which the module must not pass on as its own.
#include <string>

#include "ProgramLog.h"
#include "platform/win32/WindowsSupport.h"

namespace {

constexpr UINT kExitCode = 7;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace selko::e2e::programs;
  Log({L"ran", std::to_wstring(GetCurrentProcessId()), GetCommandLineW(), CurrentDirectory()});
  WaitForRelease();
  return kExitCode;
}

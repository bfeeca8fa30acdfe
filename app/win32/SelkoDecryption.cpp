// The module's entry: restricts where libraries and programs are looked for, sets up the
// application window and the thread locale, reads the password key, and runs the password
// dialog until the application ends. The process always exits with code 0.
#include "app/win32/PasswordWindow.h"
#include "base/Texts.h"
#include "cipher/PasswordKey.h"
#include "platform/NativePlatform.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsSupport.h"
#include "resources/ResourceIds.h"

namespace selko {
namespace {

// A protected program is a copy of this executable, started from wherever the user keeps it:
// no library may be loaded from its folder or the current one, and no program started from
// the current folder before the system's. Both settings are looked up at run time because
// older systems lack them.
void RestrictSearchPaths() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetSearchPathModeFunction = BOOL(WINAPI*)(DWORD);
  if (auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories"))))
    setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
  if (auto setSearchPathMode = reinterpret_cast<SetSearchPathModeFunction>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetSearchPathMode"))))
    setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

// Activating the application window (its taskbar button) activates the dialog it owns.
LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    HWND dialog = GetWindow(window, GW_ENABLEDPOPUP);
    if (dialog && IsWindowVisible(dialog)) {
      SetActiveWindow(dialog);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The application window carries the application title in the taskbar and owns the dialog. It
// has no size of its own: the taskbar button is all the user sees of it.
HWND CreateApplicationWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ApplicationWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, IDI_MAIN);
  windowClass.lpszClassName = L"TApplication";
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, L"TApplication", WideForDisplay(texts::kApplicationTitle).c_str(),
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                         nullptr, instance, nullptr);
}

int Run(HINSTANCE instance) {
  RestrictSearchPaths();
  // The shell and the taskbar button are reached through COM objects of this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HWND applicationWindow = CreateApplicationWindow(instance);
  SetThreadLocale(2052);

  // Comparing passwords under a wrong key would refuse every right password: without its key
  // the module does not start.
  const Platform platform = NativePlatform();
  const auto keyText = platform.processes.ReadOwnResource(IDR_PASSWORDKEY);
  const auto key = keyText ? ParsePasswordKey(*keyText) : std::nullopt;
  if (!key) {
    ShowFault(applicationWindow, texts::kPasswordKeyMissing);
  } else {
    PasswordWindow dialog(instance, applicationWindow, platform, *key);
    dialog.Run();
  }
  DestroyWindow(applicationWindow);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace
}  // namespace selko

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  selko::Run(instance);
  return 0;
}

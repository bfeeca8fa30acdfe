// Loading a library of the system folder for one question. Internal to platform/win32.
#pragma once

#include <string>

#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WindowsSupport.h"

namespace selko {

// A library of the system folder, loaded by its full path there: a library that is not one of
// the system's KnownDLLs would otherwise be looked for beside the executable first, where a
// planted copy could run with the module's rights.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) {
    wchar_t directory[MAX_PATH];
    UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::wstring path(directory, length);
    path += L"\\";
    path += name;
    module_.Reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  }

  // The exported function `name` as `Function`; nullptr when the library or the export is
  // missing.
  template <typename Function>
  Function Get(const char* name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), name)));
  }

 private:
  ScopedModule module_;
};

}  // namespace selko

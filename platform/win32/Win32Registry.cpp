// The registry seam with the Unicode registry calls: key paths, value names and data are the
// module's UTF-8 text, converted to UTF-16 here. A REG_SZ written this way reads back through the
// ANSI calls in the reader's code page, so a path that code page can spell reads the same there.
// Keys are opened in the 32-bit view, the one that the shipped 32-bit module sees, so that the
// 64-bit test build writes where users' copies do.
#include <algorithm>

#include "base/Error.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WideText.h"

namespace selko {
namespace {

HKEY PredefinedKey(RootKey root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

class Win32Registry final : public Registry {
 public:
  bool WriteString(RootKey root, const std::string& keyPath, const std::string& valueName,
                   const std::string& data) override {
    ScopedRegistryKey key;
    const auto wideKeyPath = WideFromUtf8(keyPath);
    if (!wideKeyPath || RegCreateKeyExW(PredefinedKey(root), wideKeyPath->c_str(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                        nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
      return false;
    // The data's UTF-16 characters followed by one terminating zero character.
    const auto wideData = WideFromUtf8(data);
    const auto wideValueName = WideFromUtf8(valueName);
    const LONG status =
        !wideData || !wideValueName
            ? ERROR_NO_UNICODE_TRANSLATION
            : RegSetValueExW(key.Get(), wideValueName->c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(wideData->c_str()),
                             static_cast<DWORD>((wideData->size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw Error(texts::SetDataError(valueName), status);
    return true;
  }

  std::optional<std::string> ReadClassesRootDefault(const std::string& keyPath) override {
    ScopedRegistryKey key;
    const auto wideKeyPath = WideFromUtf8(keyPath);
    if (!wideKeyPath || RegOpenKeyExW(HKEY_CLASSES_ROOT, wideKeyPath->c_str(), 0, KEY_READ,
                                      key.Receive()) != ERROR_SUCCESS)
      return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    LONG status = RegQueryValueExW(key.Get(), nullptr, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::string();
    if (status != ERROR_SUCCESS) throw Error(texts::GetDataError(keyPath), status);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Error(texts::InvalidDataTypeError(keyPath));
    // The size counts bytes; a value of an odd size ends in half a character, which is dropped.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (size > 0) {
      status = RegQueryValueExW(key.Get(), nullptr, nullptr, &type,
                                reinterpret_cast<BYTE*>(value.data()), &size);
      if (status != ERROR_SUCCESS) throw Error(texts::GetDataError(keyPath), status);
    }
    value.resize(std::min<size_t>(value.size(), size / sizeof(wchar_t)));
    return Utf8FromWide(std::wstring_view(value).substr(0, value.find(L'\0')));
  }
};

// Made before the module's entry runs, without the guard that a function's static would carry:
// the module has one thread.
Win32Registry theWin32Registry;

}  // namespace

Registry& NativeRegistry() {
  return theWin32Registry;
}

}  // namespace selko

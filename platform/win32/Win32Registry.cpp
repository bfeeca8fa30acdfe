// The registry seam with the ANSI registry calls. Keys are opened in the 32-bit view, the one
// that the shipped 32-bit module sees, so that the 64-bit test build writes where users' copies do.
#include "base/Error.h"
#include "base/Texts.h"
#include "platform/NativePlatform.h"
#include "platform/win32/ScopedHandle.h"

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
    if (RegCreateKeyExA(PredefinedKey(root), keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS)
      return false;
    const LONG status = RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(data.c_str()),
                                       static_cast<DWORD>(data.size() + 1));
    if (status != ERROR_SUCCESS) throw Error(texts::SetDataError(valueName), status);
    return true;
  }

  std::optional<std::string> ReadClassesRootDefault(const std::string& keyPath) override {
    ScopedRegistryKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS)
      return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    LONG status = RegQueryValueExA(key.Get(), nullptr, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::string();
    if (status != ERROR_SUCCESS) throw Error(texts::GetDataError(keyPath), status);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Error(texts::InvalidDataTypeError(keyPath));
    std::string value(size, '\0');
    if (size > 0) {
      status = RegQueryValueExA(key.Get(), nullptr, nullptr, &type,
                                reinterpret_cast<BYTE*>(value.data()), &size);
      if (status != ERROR_SUCCESS) throw Error(texts::GetDataError(keyPath), status);
    }
    value.resize(size);
    return value.substr(0, value.find('\0'));
  }
};

}  // namespace

Registry& NativeRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace selko

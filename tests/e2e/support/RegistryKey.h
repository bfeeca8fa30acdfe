// A registry key of the end-to-end tests, closed when its owner goes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace selko::e2e {

class RegistryKey {
 public:
  // Opens the key, or creates it when `create` is set; nullopt when the system refuses.
  // `access` carries the registry view (KEY_WOW64_32KEY or KEY_WOW64_64KEY) as well.
  static std::optional<RegistryKey> Open(HKEY root, std::wstring_view path, REGSAM access,
                                         bool create = false);

  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  struct Value {
    DWORD type = REG_NONE;
    std::wstring text;  // the data as text, without its terminating zero
  };
  // A value of the key, read through the wide interface; nullopt when it is missing.
  std::optional<Value> Read(std::wstring_view name) const;
  bool WriteString(std::wstring_view name, std::wstring_view text) const;
  bool DeleteValue(std::wstring_view name) const;

 private:
  explicit RegistryKey(HKEY key) : key_(key) {}
  HKEY key_ = nullptr;
};

}  // namespace selko::e2e

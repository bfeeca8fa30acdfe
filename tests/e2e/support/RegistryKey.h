// A registry key of the end-to-end tests, closed when its owner goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/ScopedHandle.h"

namespace selko::e2e {

class RegistryKey {
 public:
  // Opens the key, or creates it when `create` is set; nullopt when the system refuses.
  // `access` carries the registry view (KEY_WOW64_32KEY or KEY_WOW64_64KEY) as well.
  static std::optional<RegistryKey> Open(HKEY root, std::wstring_view path, REGSAM access,
                                         bool create = false);

  struct Value {
    DWORD type = REG_NONE;
    std::wstring text;  // the data as text, without its terminating zero
  };
  // A value of the key, read through the wide interface; nullopt when it is missing.
  std::optional<Value> Read(std::wstring_view name) const;
  // `type` is REG_SZ or REG_EXPAND_SZ (text whose %VARIABLES% the reader is to expand).
  bool WriteString(std::wstring_view name, std::wstring_view text, DWORD type = REG_SZ) const;
  std::optional<DWORD> ReadDword(std::wstring_view name) const;
  bool WriteDword(std::wstring_view name, DWORD value) const;
  bool DeleteValue(std::wstring_view name) const;

 private:
  explicit RegistryKey(ScopedRegistryKey key) : key_(std::move(key)) {}
  ScopedRegistryKey key_;
};

// Where every start of the module records its path: a value named after the product under
// HKEY_LOCAL_MACHINE\SOFTWARE\Zuv. The shipped module is a 32-bit program, so the record lies
// in the registry's 32-bit view.
inline constexpr std::wstring_view kRecordKeyPath = L"SOFTWARE\\Zuv";
inline constexpr std::string_view kRecordValueName = "Selko 文件解密模块";
inline constexpr REGSAM kRecordView = KEY_WOW64_32KEY;

// The value `name` of the record's key; nullopt when the key or the value is missing.
std::optional<RegistryKey::Value> RecordedValue(std::wstring_view name);

}  // namespace selko::e2e

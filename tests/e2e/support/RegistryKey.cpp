/*
 * Wraps one registry key for the tests: values are read, written and deleted through the wide
 * Win32 interface. Open either yields an object that owns the key's handle or nothing, and the
 * other methods work on that handle with the access rights requested at opening. Failures come
 * back as nullopt or false, without the system's error code. RecordedValue chains Open and Read
 * for the key in which the module records its path.
 */
#include "support/RegistryKey.h"

#include <utility>
#include <vector>

namespace selko::e2e {

std::optional<RegistryKey> RegistryKey::Open(HKEY root, std::wstring_view path, REGSAM access,
                                             bool create) {
  // The API needs zero-terminated text, which a string_view does not promise; the methods below
  // copy their names for the same reason.
  const std::wstring keyPath(path);
  ScopedRegistryKey key;
  const LONG status =
      create ? RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, key.Receive(), nullptr)
             : RegOpenKeyExW(root, keyPath.c_str(), 0, access, key.Receive());
  if (status != ERROR_SUCCESS) return std::nullopt;
  return RegistryKey(std::move(key));
}

std::optional<RegistryKey::Value> RegistryKey::Read(std::wstring_view name) const {
  const std::wstring valueName(name);
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(key_.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The size is in bytes. The spare character makes room for an odd count, which the division
  // rounds down: 7 bytes give 3 + 1 characters, room for 8 bytes.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  // `size` still holds the first call's answer and now states the buffer's room, so a value that
  // has grown beyond it in between gives nullopt.
  if (RegQueryValueExW(key_.Get(), valueName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(data.data(), size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return Value{type, text};
}

bool RegistryKey::WriteString(std::wstring_view name, std::wstring_view text, DWORD type) const {
  const std::wstring valueName(name);
  const std::wstring data(text);
  // The byte count includes the terminating zero: "ab" is stored as 6 bytes.
  return RegSetValueExW(key_.Get(), valueName.c_str(), 0, type,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::optional<DWORD> RegistryKey::ReadDword(std::wstring_view name) const {
  const std::wstring valueName(name);
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof value;
  // A value longer than four bytes makes the query fail; the type check also rejects four bytes
  // stored under another type.
  if (RegQueryValueExW(key_.Get(), valueName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

bool RegistryKey::WriteDword(std::wstring_view name, DWORD value) const {
  const std::wstring valueName(name);
  return RegSetValueExW(key_.Get(), valueName.c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(std::wstring_view name) const {
  const std::wstring valueName(name);
  return RegDeleteValueW(key_.Get(), valueName.c_str()) == ERROR_SUCCESS;
}

std::optional<RegistryKey::Value> RecordedValue(std::wstring_view name) {
  const auto key =
      RegistryKey::Open(HKEY_LOCAL_MACHINE, kRecordKeyPath, KEY_QUERY_VALUE | kRecordView);
  if (!key) return std::nullopt;
  return key->Read(name);
}

}  // namespace selko::e2e

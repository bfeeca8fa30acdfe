/*
 * Builds a file association from default registry values: the extension's key leads to a class
 * key, whose shell subkeys hold the verbs and commands. The constructors choose the names and
 * write nothing. The other methods write keys under those names in any order and throw when a
 * write fails, and the destructor removes both trees.
 */
#include "support/Association.h"

#include <atomic>
#include <stdexcept>

#include "driver/UiDriver.h"
#include "support/RegistryKey.h"

namespace selko::e2e {

namespace {

void WriteDefault(const std::wstring& keyPath, std::wstring_view text, DWORD type = REG_SZ) {
  const auto key = RegistryKey::Open(HKEY_CLASSES_ROOT, keyPath, KEY_ALL_ACCESS, true);
  if (!key || !key->WriteString(L"", text, type))
    throw std::runtime_error("cannot write HKEY_CLASSES_ROOT\\" + Utf8(keyPath));
}

}  // namespace

Association::Association() {
  static std::atomic<unsigned> counter{0};
  // The x keeps the two numbers apart: process 12 with count 34 gives 12x34, while process 123
  // with count 4 gives 123x4.
  const std::wstring unique =
      std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(++counter);
  extension_ = L".e2e" + unique;
  className_ = L"SelkoE2E.Document" + unique;
}

Association::Association(std::wstring extension) : Association() {
  // The delegated constructor has completed by now, so a throw here runs the destructor.
  // extension_ must still hold the generated name at that point, or the destructor would delete
  // the key just found.
  if (RegistryKey::Open(HKEY_CLASSES_ROOT, extension, KEY_READ, false))
    throw std::runtime_error("HKEY_CLASSES_ROOT\\" + Utf8(extension) + " exists already");
  extension_ = std::move(extension);
}

Association::~Association() {
  // Results are ignored, since a test need not have written both keys.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
  RegDeleteKeyW(HKEY_CLASSES_ROOT, extension_.c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, className_.c_str());
  RegDeleteKeyW(HKEY_CLASSES_ROOT, className_.c_str());
}

void Association::Register() const {
  WriteDefault(extension_, className_);
}

void Association::SetCommand(std::wstring_view verb, std::wstring_view command, DWORD type) const {
  WriteDefault(className_ + L"\\shell\\" + std::wstring(verb) + L"\\command", command, type);
}

void Association::SetDefaultVerb(std::wstring_view verb) const {
  WriteDefault(className_ + L"\\shell", verb);
}

void Association::SetExtensionDefaultToNumber() const {
  ScopedRegistryKey key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, extension_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create HKEY_CLASSES_ROOT\\" + Utf8(extension_));
  const DWORD number = 1;
  const LONG status = RegSetValueExW(key.Get(), nullptr, 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&number), sizeof number);
  if (status != ERROR_SUCCESS)
    throw std::runtime_error("cannot write HKEY_CLASSES_ROOT\\" + Utf8(extension_));
}

}  // namespace selko::e2e

// Every start records the running executable's full path in the registry, under the product
// name of its version resource. The shipped module is a 32-bit program, so the record lies in
// the registry's 32-bit view, where the tests read it.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "driver/UiDriver.h"
#include "support/ModuleCopy.h"
#include "support/RegistryKey.h"

namespace selko::e2e {
namespace {

constexpr std::wstring_view kKeyPath = kRecordKeyPath;
constexpr std::string_view kValueName = kRecordValueName;
constexpr REGSAM kView = kRecordView;

// Starts the copy and waits for its dialog, by which time the record has been written; the
// copy is closed again afterwards.
void StartAndClose(const ModuleCopy& module) {
  Process process = module.Start();
  HWND dialog = WaitForDialog(process);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";
  PostSystemCommand(dialog, SC_CLOSE);
  EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(0));
}

TEST(RegistrationTest, StartRecordsFullPathOfExecutableAsString) {
  const ModuleCopy module;
  StartAndClose(module);
  const auto value = RecordedValue(Wide(kValueName));
  ASSERT_TRUE(value.has_value()) << "no value named after the product under HKLM\\SOFTWARE\\Zuv";
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Utf8(value->text), Utf8(module.ExePath()));
}

// A value that another product keeps under the same key, removed again afterwards.
class ForeignValue {
 public:
  ForeignValue() {
    auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, kKeyPath, KEY_ALL_ACCESS | kView, true);
    if (!key || !key->WriteString(kName, kData)) {
      throw std::runtime_error("cannot write a value under HKLM\\SOFTWARE\\Zuv");
    }
  }
  ~ForeignValue() {
    if (auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, kKeyPath, KEY_SET_VALUE | kView)) {
      key->DeleteValue(kName);
    }
  }
  ForeignValue(const ForeignValue&) = delete;
  ForeignValue& operator=(const ForeignValue&) = delete;

  static constexpr std::wstring_view kName = L"Selko e2e 其他产品";
  static constexpr std::wstring_view kData = L"C:\\Program Files\\Other\\Other.exe";
};

TEST(RegistrationTest, StartOfCopyElsewhereReplacesRecordAndKeepsOtherValues) {
  const ForeignValue foreign;
  const ModuleCopy first(L"RegistrationFirst");
  const ModuleCopy second(L"RegistrationSecond");
  ASSERT_NE(first.ExePath(), second.ExePath());

  StartAndClose(first);
  auto value = RecordedValue(Wide(kValueName));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(Utf8(value->text), Utf8(first.ExePath()));

  StartAndClose(second);
  value = RecordedValue(Wide(kValueName));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(Utf8(value->text), Utf8(second.ExePath()));

  const auto other = RecordedValue(ForeignValue::kName);
  ASSERT_TRUE(other.has_value()) << "the other product's value was removed";
  EXPECT_EQ(other->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(other->text, ForeignValue::kData);
}

}  // namespace
}  // namespace selko::e2e

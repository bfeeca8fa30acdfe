// Run markers on Windows: mutexes of the current user alone, and what a claim answers when the
// name was taken first by an object with another access list, as another user of the machine
// could make it.
#include "platform/win32/Win32RunMarker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsSupport.h"

namespace selko {
namespace {

constexpr char kName[] = "SelkoDecryption.Test.Marker";

// A descriptor from its text form, freed with the object.
class Descriptor {
 public:
  explicit Descriptor(const wchar_t* text) {
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor_,
                                                           nullptr);
  }
  ~Descriptor() { ::LocalFree(descriptor_); }
  SECURITY_ATTRIBUTES* Attributes() {
    attributes_ = SECURITY_ATTRIBUTES{sizeof attributes_, descriptor_, FALSE};
    return descriptor_ ? &attributes_ : nullptr;
  }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

TEST(Win32RunMarker, TheNameIsTheUsersOwn) {
  const std::optional<std::wstring> name = MarkerObjectName(kName);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->rfind(L"Global\\S-1-", 0), 0u) << Utf8FromWide(*name);
  EXPECT_EQ(name->substr(name->size() - std::char_traits<char>::length(kName)),
            *WideFromUtf8(kName));
}

TEST(Win32RunMarker, IsHeldUntilReleasedAndGrantsTheUserAlone) {
  std::unique_ptr<RunMarker> held = ClaimWin32RunMarker(kName);
  ASSERT_TRUE(held);
  EXPECT_FALSE(ClaimWin32RunMarker(kName));

  const std::wstring name = *MarkerObjectName(kName);
  ScopedKernelHandle opened(::OpenMutexW(READ_CONTROL, FALSE, name.c_str()));
  ASSERT_TRUE(opened);
  DWORD needed = 0;
  ::GetKernelObjectSecurity(opened.Get(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<char> descriptor(needed);
  ASSERT_TRUE(::GetKernelObjectSecurity(opened.Get(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                        needed, &needed));
  BOOL present = FALSE, defaulted = FALSE;
  ACL* list = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor.data(), &present, &list, &defaulted));
  ASSERT_TRUE(present && list);
  ASSERT_EQ(list->AceCount, 1);
  void* entry = nullptr;
  ASSERT_TRUE(::GetAce(list, 0, &entry));
  wchar_t* grantee = nullptr;
  ASSERT_TRUE(
      ::ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart, &grantee));
  EXPECT_EQ(L"Global\\" + std::wstring(grantee) + L"." + *WideFromUtf8(kName), name);
  ::LocalFree(grantee);

  opened.Reset();
  held.reset();
  EXPECT_TRUE(ClaimWin32RunMarker(kName));
}

TEST(Win32RunMarker, ANameTakenFirstByAnotherAccessListIsNotClaimed) {
  struct Case {
    const char* name;
    const wchar_t* descriptor;
  } cases[] = {
      // Grants no one: the claim's own open is refused.
      {"refuses everyone", L"D:P"},
      // Lets everyone in, under another owner (the system's account).
      {"another owner, open to all", L"O:SYD:P(A;;GA;;;WD)"},
  };
  for (const auto& c : cases) {
    Descriptor descriptor(c.descriptor);
    ASSERT_TRUE(descriptor.Attributes()) << c.name;
    const std::wstring name = *MarkerObjectName(kName);
    ScopedKernelHandle first(::CreateMutexW(descriptor.Attributes(), FALSE, name.c_str()));
    ASSERT_TRUE(first) << c.name << ": " << ::GetLastError();
    EXPECT_FALSE(ClaimWin32RunMarker(kName)) << c.name;
    first.Reset();
    EXPECT_TRUE(ClaimWin32RunMarker(kName)) << c.name;
  }
}

}  // namespace
}  // namespace selko

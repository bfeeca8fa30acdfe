#include "platform/win32/Win32AccessControl.h"

#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WideText.h"

namespace selko {
namespace {

// The account of the user that this process runs for, as the token answers (DWORD elements keep
// it aligned as the system wants it); empty when the token cannot be read.
std::vector<DWORD> CurrentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const ScopedKernelHandle tokenOwner(token);
  DWORD needed = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<DWORD> user(needed / sizeof(DWORD) + 1);
  if (!::GetTokenInformation(token, TokenUser, user.data(), needed, &needed)) return {};
  return user;
}

PSID SidOf(std::vector<DWORD>& user) {
  return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// The part `part` of the security descriptor of `path`, self-relative; empty when it cannot be
// read.
std::vector<char> FileSecurity(const std::string& path, SECURITY_INFORMATION part) {
  DWORD needed = 0;
  const auto widePath = WidePath(path);
  if (!widePath) return {};
  ::GetFileSecurityW(widePath->c_str(), part, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<char> descriptor(needed);
  if (!::GetFileSecurityW(widePath->c_str(), part, descriptor.data(), needed, &needed)) return {};
  return descriptor;
}

}  // namespace

PrivateRights::PrivateRights(DWORD access, bool handedDown) : user_(CurrentUser()) {
  if (user_.empty()) return;
  PSID sid = SidOf(user_);
  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
  list_.resize(aclSize / sizeof(DWORD) + 1);
  auto* acl = reinterpret_cast<ACL*>(list_.data());
  const DWORD inheritance = handedDown ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
  valid_ = ::InitializeAcl(acl, aclSize, ACL_REVISION) &&
           ::AddAccessAllowedAceEx(acl, ACL_REVISION, inheritance, access, sid) &&
           ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
           ::SetSecurityDescriptorOwner(&descriptor_, sid, FALSE) &&
           ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
           ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
}

bool VolumeKeepsRights(HANDLE file) {
  DWORD flags = 0;
  return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FS_PERSISTENT_ACLS);
}

bool IsOwnedByCurrentUser(const std::string& path) {
  std::vector<DWORD> user = CurrentUser();
  std::vector<char> descriptor = FileSecurity(path, OWNER_SECURITY_INFORMATION);
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  return !user.empty() && !descriptor.empty() &&
         ::GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) && owner &&
         ::EqualSid(owner, SidOf(user));
}

std::optional<std::string> CurrentUserSidText() {
  std::vector<DWORD> user = CurrentUser();
  wchar_t* text = nullptr;
  if (user.empty() || !::ConvertSidToStringSidW(SidOf(user), &text)) return std::nullopt;
  std::string result = Utf8FromWide(text);
  ::LocalFree(text);
  return result;
}

// The access list goes over as it is, entries marked as handed down and the protection from the
// folder's entries included: the low-level call sets what it is given, without working out
// inheritance again.
bool CopyAccessList(const std::string& from, const std::string& to) {
  std::vector<char> descriptor = FileSecurity(from, DACL_SECURITY_INFORMATION);
  const auto wideTo = WidePath(to);
  return !descriptor.empty() && wideTo &&
         ::SetFileSecurityW(wideTo->c_str(), DACL_SECURITY_INFORMATION, descriptor.data());
}

}  // namespace selko

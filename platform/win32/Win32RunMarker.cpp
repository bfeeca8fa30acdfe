#include "platform/win32/Win32RunMarker.h"

#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32AccessControl.h"

namespace selko {
namespace {

// The system closes the handle, and so ends the marker, when the process ends.
class Win32RunMarker final : public RunMarker {
 public:
  explicit Win32RunMarker(ScopedKernelHandle mutex) : mutex_(std::move(mutex)) {}

 private:
  ScopedKernelHandle mutex_;
};

}  // namespace

std::optional<std::wstring> MarkerObjectName(const std::string& name) {
  const auto wideName = WideFromUtf8(name);
  const std::optional<std::string> user = CurrentUserSidText();
  if (!wideName || !user) return std::nullopt;
  return L"Global\\" + *WideFromUtf8(*user) + L"." + *wideName;
}

std::unique_ptr<RunMarker> ClaimWin32RunMarker(const std::string& name) {
  const auto objectName = MarkerObjectName(name);
  PrivateRights rights(MUTEX_ALL_ACCESS);
  if (!objectName || !rights.Valid()) return nullptr;
  // An object of that name that refuses the user fails the call with ERROR_ACCESS_DENIED.
  ScopedKernelHandle mutex(CreateMutexW(rights.Attributes(), FALSE, objectName->c_str()));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return nullptr;
  // The name was free: the mutex is this call's own, with the rights given above.
  return std::make_unique<Win32RunMarker>(std::move(mutex));
}

}  // namespace selko

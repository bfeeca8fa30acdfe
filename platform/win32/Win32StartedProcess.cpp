#include "platform/win32/Win32StartedProcess.h"

#include "platform/win32/MessageWait.h"
#include "platform/win32/ScopedHandle.h"

namespace selko {
namespace {

class Win32StartedProcess final : public StartedProcess {
 public:
  explicit Win32StartedProcess(HANDLE process) : process_(process) {}

  bool EndsWithin(int milliseconds) override {
    return WaitHandlingMessages(process_.Get(), static_cast<DWORD>(milliseconds)) ==
           WaitEnd::Signalled;
  }

 private:
  ScopedKernelHandle process_;
};

}  // namespace

std::unique_ptr<StartedProcess> OwnStartedProcess(HANDLE process) {
  if (!KernelHandleTraits::IsValid(process)) return nullptr;
  return std::make_unique<Win32StartedProcess>(process);
}

}  // namespace selko

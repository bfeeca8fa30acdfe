/*
 * Bundles references to the native services into one Platform.
 */
#include "platform/NativePlatform.h"

namespace selko {

Platform NativePlatform() {
  // Positional: keep Platform's member order.
  return Platform{NativeFileSystem(), NativeRegistry(), NativeProcesses(), NativeShell(),
                  NativeSession()};
}

}  // namespace selko

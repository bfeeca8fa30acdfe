#include "platform/NativePlatform.h"

namespace selko {

Platform NativePlatform() {
  return Platform{NativeFileSystem(), NativeRegistry(), NativeSystem()};
}

}  // namespace selko

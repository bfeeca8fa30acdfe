// The platform that the build chose: the Win32 calls in the Windows builds, the POSIX ones in
// the native build. Each lives as long as the process.
#pragma once

#include "platform/Platform.h"

namespace selko {

FileSystem& NativeFileSystem();
Registry& NativeRegistry();
Processes& NativeProcesses();
Shell& NativeShell();
Session& NativeSession();
Platform NativePlatform();

}  // namespace selko

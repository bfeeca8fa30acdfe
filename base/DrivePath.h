// The Windows rule of a path that starts at the root of a drive of this computer, as text alone:
// the file system seam of Windows answers IsLocalAbsolutePath with it, and native tests check it.
#pragma once

#include <string_view>

namespace selko {

// True for "<letter>:\..." or "<letter>:/...", with no colon after the drive's: a share
// ("\\server\share"), a device path ("\\?\C:\", "\\.\C:\"), a path relative to the current folder
// or to a drive's current folder ("docs\a", "C:a", "\docs\a") and a file's named stream
// ("C:\a:Zone.Identifier") are not. A colon is never a trail byte of code page 936, so the bytes
// are looked at one by one.
bool IsDriveAbsolutePath(std::string_view path);

}  // namespace selko

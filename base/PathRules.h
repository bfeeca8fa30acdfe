// The rules by which the module reads paths and names as text: trimming, extensions, the folder
// of a path, which suffixes a file name may take, and which paths are full. Paths are the
// module's UTF-8 text, in which no byte of a character beyond ASCII equals '\\', '/', ':' or '.',
// so the bytes are looked at one by one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selko {

// The text without its leading and trailing bytes 0 to 32.
std::string Trimmed(std::string_view text);

// The part of `name` from the last dot that follows the last separator ('\\', ':' or '/'), among
// the single characters that `forEach(name, visit)` visits as `visit(position, byte)`; empty
// when there is no such dot. Extension visits every byte; the stored-name rules of the container
// visit those of code page 936 (formats/NameRules.h).
template <typename ForEach>
std::string ExtensionAmong(std::string_view name, ForEach forEach) {
  size_t dot = std::string_view::npos;
  forEach(name, [&](size_t i, unsigned char byte) {
    if (byte == '\\' || byte == ':' || byte == '/') dot = std::string_view::npos;
    if (byte == '.') dot = i;
  });
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// The extension of a name (UTF-8), the dot included; empty when there is none. The separators are
// '\\', ':' and '/' (the system accepts '/' in paths as well).
std::string Extension(std::string_view name);

// The folder of `path` (UTF-8): the path up to and including its last separator ('\\' or '/');
// empty when it has none.
std::string DirectoryOf(std::string_view path);

// True when `extension` (UTF-8) can follow a fixed stem in a file name without naming any other
// file: it is empty, or a dot followed by at least one character, all of them characters that
// the system allows in a file name. Refused are the separators, "<>\"|?*", control characters 0
// to 31, DEL, a dot or blank at the end, bytes that are no UTF-8, and U+FFFD, which stands for
// bytes of a stored name that were no character: the system would name the file otherwise than
// the stored name does. Device names need no rule here: the stem the suffix follows is no device
// name, and a device name is the whole stem of a name.
bool IsSafeFileNameSuffix(std::string_view extension);

// True for a path that the system reads without the current folder or drive: a drive letter, a
// colon and a separator ("C:\\Tools\\ed.exe"), or two separators in front of a server's name
// ("\\\\server\\share\\ed.exe"). Relative to the current folder or to a drive's current folder
// ("docs\\a", "C:a", "\\docs\\a") are not.
bool IsFullPath(std::string_view path);

// True for "<letter>:\..." or "<letter>:/...", with no colon after the drive's: a full path that
// starts at the root of a drive of this computer. A share ("\\server\share"), a device path
// ("\\?\C:\", "\\.\C:\"), a relative path and a file's named stream ("C:\a:Zone.Identifier") are
// not. A colon is never a trail byte of code page 936, so this holds for such text as well.
bool IsDriveAbsolutePath(std::string_view path);

// True for "\\<server>\<share>\<name>..." (either separator): a full path of a file on a
// network share, with no colon in it. A device path ("\\?\", "\\.\"), a path that names no file
// in a share, and a file's named stream are not.
bool IsSharePath(std::string_view path);

// True for a path that the system reads as a device path: two separators, '?' or '.' and a
// separator ("\\?\C:\a", "\\.\COM1", "//?/C:/a"). The caller of such a path chose how the
// system reads it, so the path goes to the system as it was written.
bool IsDevicePath(std::string_view path);

// True for a path that has to be made full and take the long-path prefix before a file call gets
// it: a full path (IsFullPath) that is no device path. Relative paths and device paths go to the
// system as they are.
bool TakesLongPathPrefix(std::string_view path);

// The long form of `fullPath`, a path as the system makes it full (GetFullPathNameW: separators
// as '\', "." and ".." resolved, the dots and blanks that end the last name removed): "\\?\"
// in front of a drive path and "\\?\UNC\" in place of the two separators that start a share's
// path. The prefix turns the system's own normalisation of a path off, so it goes only in front
// of a path that is full already. Any other path is returned as it is.
std::string LongPathForm(std::string_view fullPath);

}  // namespace selko

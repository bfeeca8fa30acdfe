// Conversions between the module's UTF-8 texts and the system's UTF-16: every text that crosses
// the seam to the system goes through them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selko {

// The UTF-16 form of `text`; nullopt when `text` is not UTF-8. Such a text names no file, key or
// program: the operation that was to pass it fails as it fails for a name that the system refuses
// (ERROR_NO_UNICODE_TRANSLATION), never with an empty name or a name with stand-in characters,
// which could name something else.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
// The UTF-16 form of `path` as every file call of the seam gets it: a full path (a drive's or a
// share's) is made full by the system and takes the long-path prefix (LongPathForm), so that it
// may pass 260 characters without the system's long-path setting; relative and device paths stay
// as they are. nullopt, with the system's reason, when `path` is not UTF-8 or cannot be made full.
// Not for the program or folder of a new process, nor for the shell: they take no prefix.
std::optional<std::wstring> WidePath(const std::string& path);
// For a text that is only shown (a message, a caption, a font's name): bytes that are not UTF-8
// show as the replacement character.
std::wstring WideForDisplay(std::string_view text);
// For a text that is only shown or compared: an unpaired surrogate becomes the replacement
// character.
std::string Utf8FromWide(std::wstring_view text);
// The UTF-8 form of a name the system gives (a path, a command line); nullopt when `text` holds an
// unpaired surrogate, which NTFS allows in a name but UTF-8 cannot carry: the replacement character
// in its place would name another file.
std::optional<std::string> ExactUtf8FromWide(std::wstring_view text);

}  // namespace selko

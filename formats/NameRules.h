// The rules by which the module derives names from paths: trimming, extensions, the folder of a
// path and the temporary files of an unlock. Paths are the module's UTF-8 text, in which '\\',
// '/', ':' and '.' are always those characters. A container's stored name is code page 936 text,
// read as base/CodePage936Rules.h says (a trail byte that happens to equal '\\' or '.' is never a
// separator or a dot); its extension is converted to UTF-8 before it becomes part of a name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selko {

// The suffix of a protected document's container: "report.doc" is protected as
// "report.doc.zuvec".
inline constexpr std::string_view kDocumentContainerSuffix = ".zuvec";

// The name under which a document is released beside the module, followed by its extension. A
// run that must keep its file apart from other runs' adds a dot and its process id
// (app/RunFiles.h); the start-up sweep removes every "TmpZuvFile.*".
inline constexpr std::string_view kReleasedDocumentName = "TmpZuvFile";

// What ReadContainer says in extract mode: kReleasedProgramResult when the content went to the
// program path, kReleasedDocumentPrefix followed by the path of the released document.
inline constexpr std::string_view kReleasedProgramResult = "True";
inline constexpr std::string_view kReleasedDocumentPrefix = "True->";

// The text without its leading and trailing bytes 0 to 32.
std::string Trimmed(std::string_view text);

// The part of a name (UTF-8) from the last dot that follows the last separator, the dot
// included; empty when there is no such dot. The separators are '\\', ':' and '/' (the system
// accepts '/' in paths as well).
std::string Extension(std::string_view name);

// The same for code page 936 text, whose double-byte characters count as whole characters.
std::string CodePage936Extension(std::string_view name);

// The extension under which the content of a container with `storedName` is released: that of
// the trimmed stored name, taken by the rules of code page 936 and converted to UTF-8. Bytes that
// are no character of code page 936 become U+FFFD, which IsSafeFileNameSuffix refuses.
std::string ReleasedExtension(std::string_view storedName);

// True for ".exe", ".com" and ".bat" in any ASCII case, in either encoding.
bool IsProgramExtension(std::string_view extension);

// The folder of `path` (UTF-8): the path up to and including its last separator ('\\' or '/');
// empty when it has none.
std::string DirectoryOf(std::string_view path);

// The executable path with its extension (dot included) cut off and "zuv" appended:
// C:\Tools\Editor.exe gives C:\Tools\Editorzuv.
std::string PayloadPath(std::string_view exePath);

// Where a program released from `containerPath` is written: the same path followed by "e".
std::string ProgramTarget(std::string_view containerPath);

// True when `extension` (UTF-8) can follow kReleasedDocumentName in a file name without naming
// any other file: it is empty, or a dot followed by at least one character, all of them
// characters that the system allows in a file name. Refused are the separators, "<>\"|?*",
// control characters 0 to 31, DEL, a dot or blank at the end, bytes that are no UTF-8, and
// U+FFFD, which stands for bytes of a stored name that were no character: the system would name
// the file otherwise than the stored name does. Device names need no rule here: the released
// name always begins with kReleasedDocumentName, and a device name is the whole stem of a name.
bool IsSafeFileNameSuffix(std::string_view extension);

}  // namespace selko

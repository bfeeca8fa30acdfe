// The rules by which the module derives names from paths: trimming, extensions, the folder of a
// path and the temporary files of an unlock. Text is 8-bit code page 936, read as
// base/CodePage936Rules.h says: a trail byte that happens to equal '\\' or '.' is never a
// separator or a dot.
#pragma once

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

// The part of a name from the last dot that follows the last separator, the dot included; empty
// when there is no such dot. The separators are '\\', ':' and '/' (the system accepts '/' in
// paths as well).
std::string Extension(std::string_view name);

// True for ".exe", ".com" and ".bat" in any ASCII case.
bool IsProgramExtension(std::string_view extension);

// The folder of `path`: the path up to and including its last separator ('\\' or '/'); empty
// when it has none.
std::string DirectoryOf(std::string_view path);

// The executable path with its extension (dot included) cut off and "zuv" appended:
// C:\Tools\Editor.exe gives C:\Tools\Editorzuv.
std::string PayloadPath(std::string_view exePath);

// Where a program released from `containerPath` is written: the same path followed by "e".
std::string ProgramTarget(std::string_view containerPath);

// True when `extension` can follow kReleasedDocumentName in a file name without naming any other
// file: it is empty, or a dot followed by at least one character, all of them characters that the
// system allows in a file name. Refused are the separators, "<>\"|?*", control bytes 0 to 31,
// DEL, a dot or blank at the end, and bytes that do not form a character of code page 936 (0x80
// and 0xFF on their own, a lead byte without a valid trail byte), since the system would have
// to replace those with a substitute character of its choosing.
bool IsSafeFileNameSuffix(std::string_view extension);

}  // namespace selko

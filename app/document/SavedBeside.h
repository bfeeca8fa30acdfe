// Files that an editor saved beside a released document under another name: a converting editor
// writes its own format there ("TmpZuvFile.4242.odt"), an image editor a copy
// ("TmpZuvFile.4242 - Copy.png"), since editors propose the open document's folder and name for
// "Save As". Each is plain text of the container's document: it is protected into a new container
// beside the container, or kept, and never deleted unprotected. The document run does so at its
// end, and the start-up recovery for a run that ended before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cipher/PasswordKey.h"
#include "platform/Platform.h"

namespace selko {

// The container that a document was released from, and what a new container beside it stores of
// it.
struct SavedBesideOrigin {
  std::string containerPath;
  // The container's stored-password text, byte for byte: the new container opens with the
  // password that opened the document.
  std::string storedPassword;
  // The container's stored name, code page 936.
  std::string storedName;
};

// The names in `directory` of files saved beside run `run`'s released document `documentName`:
// names of the run (RunOfReleasedName) other than the document and the run's own files, its
// record, its release file and the containers that it writes.
std::vector<std::string> SavedBesideNames(FileSystem& files, const std::string& directory,
                                          uint32_t run, const std::string& documentName);
// True when `name` is one of those names.
bool IsSavedBesideName(const std::string& name, uint32_t run, const std::string& documentName);

// The container of a file saved as run `run`'s name followed by a tail (".odt", " - Copy.png"):
// beside the container `containerPath`, named after it with the tail in place of its document's
// extension (that of the stored name `storedName`) and a number after the second:
// "report.doc.zuvec" gives "report.odt.zuvec", then "report (2).odt.zuvec".
std::string BesideContainerPath(const std::string& containerPath, const std::string& storedName,
                                const std::string& tail, int number);
// The stored name of that container: `storedName`, trimmed, with the tail in place of its
// extension, the tail converted to code page 936.
std::string BesideStoredName(const std::string& storedName, const std::string& tail);

struct BesideProtection {
  enum class Outcome {
    Protected,  // in a new container at `path`: beside the container, or in the release folder
                // where the container's folder refuses
    Kept,       // it could not be protected, and is kept plain at `path` in the release folder
    Left,       // it stays where it was saved, at `path`
  } outcome;
  std::string path;
};

// Protects the file saved as `name` beside run `run`'s released document in `directory` into a
// new container (BesideContainerPath, the next free number), which carries the container's mark
// of the web, unless a container there holds it already (an earlier try that ended before the
// user was told). Once protected, the saved file stays for the caller to let go
// (LetGoSavedFile) when the user has been told where it is, so that a module that ends in
// between leaves it for a later start to tell. Where the container's folder takes no new file,
// the new container is kept in `directory` as "SelkoRecovered<n>.zuvec"; where none can be
// written (the file held, the disk full), the file is kept as it is under such a name, and
// otherwise stays.
BesideProtection ProtectSavedBeside(FileSystem& files, const TPasswordKey& passwordKey,
                                    const SavedBesideOrigin& origin, const std::string& directory,
                                    const std::string& name, uint32_t run);

// Deletes the file saved as `name` in `directory`, now protected, with the owner files that an
// editor left beside it.
void LetGoSavedFile(FileSystem& files, const std::string& directory, const std::string& name);

}  // namespace selko

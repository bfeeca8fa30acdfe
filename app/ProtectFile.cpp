// Protecting a plain file: a document becomes a container beside it, a program is replaced in
// place by a copy of this module carrying the program's container.
#include "app/HeadUnit.h"
#include "base/CodePage936Rules.h"
#include "formats/NameRules.h"
#include "formats/Payload.h"

namespace selko {
namespace {

constexpr char kProgramContainerSuffix[] = ".zuve";
constexpr char kModuleFileName[] = "SelkoDecryption.exe";
constexpr char kHeaderCopyName[] = "ZuvHeader.exe";

// Another process (a virus scanner, an indexer) may hold the new name for a moment after the
// plain program was deleted; the rename is tried again for about two seconds.
constexpr int kRenameAttempts = 10;
constexpr int kRenamePauseMilliseconds = 200;

}  // namespace

bool TPasswordForm::ProtectFile(const std::string& path, const std::string& password) {
  FileSystem& files = platform_.files;
  const std::string fileDirectory = DirectoryOf(path);
  std::string storedPassword;
  EncodePassword(Trimmed(password), storedPassword);

  if (!IsProgramExtension(LowerCased(Extension(path)))) {
    if (!WriteContainer(path, path + std::string(kDocumentContainerSuffix), storedPassword))
      return false;
    return files.DeleteFile(path);
  }

  const std::string moduleExecutable =
      DirectoryOf(platform_.system.ExecutablePath()) + kModuleFileName;
  const std::string programContainer = path + kProgramContainerSuffix;
  const std::string headerCopy = fileDirectory + kHeaderCopyName;
  bool protectedNow = false;
  bool plainProgramDeleted = false;

  // The clean-up runs on every path, also when WriteContainer raises an error.
  struct CleanUp {
    FileSystem& files;
    const std::string& programContainer;
    const std::string& headerCopy;
    const bool& plainProgramDeleted;
    ~CleanUp() {
      if (files.FileExists(programContainer)) files.DeleteFile(programContainer);
      // Once the plain program is gone, the header copy is the only copy of the program: it
      // stays as "ZuvHeader.exe" for the user, and the call reports false.
      if (!plainProgramDeleted && files.FileExists(headerCopy)) files.DeleteFile(headerCopy);
    }
  } cleanUp{files, programContainer, headerCopy, plainProgramDeleted};

  if (!files.FileExists(moduleExecutable)) return false;
  if (!files.CopyFile(moduleExecutable, headerCopy, false)) return false;
  if (!WriteContainer(path, programContainer, storedPassword)) return false;
  if (!AppendPayload(files, programContainer, headerCopy)) return false;
  if (!files.DeleteFile(path)) return false;
  plainProgramDeleted = true;
  for (int attempt = 0; attempt < kRenameAttempts && !protectedNow; ++attempt) {
    if (attempt > 0) platform_.system.Pause(kRenamePauseMilliseconds);
    protectedNow = files.RenameFile(headerCopy, path);
  }
  return protectedNow;
}

}  // namespace selko

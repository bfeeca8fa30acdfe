#include "app/document/ProtectFile.h"

#include <memory>

#include "app/document/WriteBack.h"
#include "app/run/Retry.h"
#include "base/PathRules.h"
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

bool ProtectFile(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
                 const std::string& path, const std::string& password,
                 const std::string& storedFileName) {
  FileSystem& files = platform.files;
  const std::string fileDirectory = DirectoryOf(path);
  auto writeContainer = [&](const std::string& containerPath) {
    const std::unique_ptr<Progress> work = dialog.BeginWork();
    return WriteDocumentContainer(files, passwordKey, path, containerPath,
                                  ContainerPassword::Typed(password), storedFileName, work.get());
  };

  if (!IsProgramExtension(Extension(path))) {
    if (!writeContainer(path + std::string(kDocumentContainerSuffix))) return false;
    return files.DeleteFile(path);
  }

  const std::string moduleExecutable =
      DirectoryOf(platform.processes.ExecutablePath()) + kModuleFileName;
  const std::string programContainer = path + kProgramContainerSuffix;
  const std::string headerCopy = fileDirectory + kHeaderCopyName;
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
  if (!writeContainer(programContainer)) return false;
  if (!AppendPayload(files, programContainer, headerCopy)) return false;
  if (!files.DeleteFile(path)) return false;
  plainProgramDeleted = true;
  return RetryWhileBusy(platform.session, kRenameAttempts, kRenamePauseMilliseconds,
                        [&] { return files.RenameFile(headerCopy, path); });
}

}  // namespace selko

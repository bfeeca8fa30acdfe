// The unlock of a protected document: released beside the module, opened with the application
// associated with its extension, and protected again when that application has ended.
#include "app/HeadUnit.h"
#include "app/OpenCommand.h"
#include "app/Texts.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

constexpr char kReleasedPrefix[] = "True->";
constexpr char kNewContainerSuffix[] = ".zuvec";
// The copy back is written beside the container first, then put in its place in one step.
constexpr char kReplacementSuffix[] = ".zuvtmp";

}  // namespace

void TPasswordForm::UnlockDocument(const std::string& containerPath) {
  FileSystem& files = platform_.files;
  const std::string programTarget = ProgramTarget(containerPath);

  const std::string storedPassword = ReadContainer(containerPath, programTarget, 0);
  if (dialog_.PasswordText() != storedPassword) {
    dialog_.ShowError(texts::kDocumentWrongPassword);
    dialog_.FocusPassword();
    files.DeleteFile(programTarget);
    return;
  }

  const std::string release = ReadContainer(containerPath, programTarget, 1);
  if (release.find(kReleasedPrefix) == std::string::npos) {
    dialog_.ShowError(texts::kDocumentExtractionFailure);
    dialog_.FocusPassword();
    files.DeleteFile(programTarget);
    return;
  }
  const std::string releasedDocument = release.substr(sizeof kReleasedPrefix - 1);
  dialog_.Hide();

  const std::string extension = Extension(releasedDocument);
  if (!extension.empty()) {
    const std::string openCommand = FindOpenCommand(platform_.registry, extension);
    if (openCommand.empty()) {
      // The document must not be removed before the application has opened it: protect it
      // again only after the process that the shell started has ended; without such a process
      // it is left for the next start's sweep.
      if (!dialog_.OpenWithShellAndWait(releasedDocument)) {
        dialog_.ProcessMessages();
        files.DeleteFile(programTarget);
        dialog_.Terminate();
        return;
      }
    } else {
      RunProcess(
          BuildOpenCommand(openCommand, releasedDocument, platform_.system.WindowsDirectory()),
          true);
    }
    if (ProtectFile(releasedDocument, storedPassword)) {
      const std::string newContainer = releasedDocument + kNewContainerSuffix;
      const std::string replacement = containerPath + kReplacementSuffix;
      if (files.CopyFile(newContainer, replacement, false) &&
          files.ReplaceFile(replacement, containerPath)) {
        files.DeleteFile(newContainer);
      } else {
        files.DeleteFile(replacement);
      }
    }
  }

  dialog_.ProcessMessages();
  files.DeleteFile(programTarget);
  files.DeleteFile(releasedDocument);
  dialog_.Terminate();
}

}  // namespace selko

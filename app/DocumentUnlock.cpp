// The unlock of a protected document: released beside the module, opened with the application
// associated with its extension, and protected again into its container when that application
// has ended. Once the dialog is hidden every path ends the module, and no path loses the
// user's edits without saying where they are.
#include "app/HeadUnit.h"
#include "app/OpenCommand.h"
#include "app/RunFiles.h"
#include "app/Texts.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

// The copy back is written beside the container first, then put in its place in one step, so
// that the container is never seen half written.
constexpr char kReplacementSuffix[] = ".zuvtmp";
// Edits that could not go back into their container are kept under this name in the module's
// directory, where the start-up sweep does not remove them.
constexpr char kRecoveredBaseName[] = "SelkoRecovered";
// How often to look whether another process still holds the released document open.
constexpr int kHeldPollMilliseconds = 500;

}  // namespace

void TPasswordForm::UnlockDocument(const std::string& containerPath) {
  FileSystem& files = platform_.files;
  const std::string programTarget = ProgramTarget(containerPath);

  const std::string storedPassword = ReadContainer(containerPath, programTarget, kPasswordMode);
  if (dialog_.PasswordText() != storedPassword) {
    dialog_.ShowError(texts::kDocumentWrongPassword);
    dialog_.FocusPassword();
    files.DeleteFile(programTarget);
    return;
  }

  // The document is released under a name of this run's own, marked as in use while the run
  // lives, so that two documents opened at once never share a file.
  if (!runMarker_) {
    const uint32_t run = platform_.system.ProcessId();
    runMarker_ = platform_.system.ClaimRunMarker(RunMarkerName(run));
    if (runMarker_) releasedDocumentName_ = RunDocumentName(run);
  }
  // Only a document counts: a container that releases a program has no document to open.
  const ContainerReadResult release =
      ReadContainerResult(containerPath, programTarget, ContainerMode::Extract);
  if (release.failed || release.releasedDocument.empty()) {
    dialog_.ShowError(texts::kDocumentExtractionFailure);
    dialog_.FocusPassword();
    files.DeleteFile(programTarget);
    return;
  }
  const std::string& releasedDocument = release.releasedDocument;
  dialog_.Hide();

  // From here on the dialog is hidden: a fault is shown in the standard error box and the
  // module ends, keeping whatever edits the application may have made. The end of the session
  // may come while the application has the document; it then protects the document itself.
  waiting_ = WaitingDocument{containerPath, releasedDocument, storedPassword};
  try {
    // The released name carries the run's own number in front of the stored name's extension.
    if (!OpenReleasedDocument(releasedDocument, Extension(Trimmed(storedFileName_))))
      waiting_.reset();
  } catch (const std::exception& fault) {
    waiting_.reset();
    dialog_.ShowFault(fault.what());
  }
  ProtectWaitingDocument();
  dialog_.ProcessMessages();
  EndDocumentRun(containerPath, releasedDocument);
}

void TPasswordForm::ProtectWaitingDocument() {
  if (!waiting_) return;
  const WaitingDocument document = std::move(*waiting_);
  waiting_.reset();
  try {
    ProtectAgain(document.containerPath, document.releasedDocument, document.password);
  } catch (const std::exception& fault) {
    dialog_.ShowFault(fault.what());
    KeepEdits(document.releasedDocument);
  }
}

void TPasswordForm::EndDocumentRun(const std::string& containerPath,
                                   const std::string& releasedDocument) {
  platform_.files.DeleteFile(ProgramTarget(containerPath));
  if (!editsLeftInPlace_) platform_.files.DeleteFile(releasedDocument);
  dialog_.Terminate();
}

bool TPasswordForm::OpenReleasedDocument(const std::string& releasedDocument,
                                         const std::string& extension) {
  if (extension.empty()) return false;
  const std::string openCommand = FindOpenCommand(platform_.registry, extension);
  if (openCommand.empty()) {
    // The shell's own way to open the document: it is protected again only once the process
    // that the shell started has ended. A shell that starts no process of its own (the
    // document went to a running application through DDE, or the user is still choosing an
    // application) gives nothing to wait for: the user says when the document is done with.
    if (!dialog_.OpenWithShellAndWait(releasedDocument))
      dialog_.ShowNotice(texts::kShellOpenedNotice);
  } else {
    RunProcess(BuildOpenCommand(openCommand, releasedDocument, platform_.system.WindowsDirectory()),
               true);
  }
  // An application that hands the document to an instance already running ends at once while
  // the document is still open there: wait until no other process holds it.
  while (!sessionEnded_ && DocumentHeld(releasedDocument))
    platform_.system.Pause(kHeldPollMilliseconds);
  return true;
}

bool TPasswordForm::DocumentHeld(const std::string& releasedDocument) {
  return platform_.files.FileExists(releasedDocument) &&
         !platform_.files.Open(releasedDocument, OpenMode::Read, ShareMode::None);
}

void TPasswordForm::ProtectAgain(const std::string& containerPath,
                                 const std::string& releasedDocument, const std::string& password) {
  FileSystem& files = platform_.files;
  // An application that left the document empty has nothing to protect: the container keeps
  // its previous content.
  if (auto document = files.Open(releasedDocument, OpenMode::Read, ShareMode::ReadWrite);
      document && document->Size() == 0)
    return;

  if (!ProtectFile(releasedDocument, password)) {
    KeepEdits(releasedDocument);
    return;
  }
  const std::string newContainer = releasedDocument + std::string(kDocumentContainerSuffix);
  const std::string replacement = containerPath + kReplacementSuffix;
  if (files.CopyFile(newContainer, replacement, false) &&
      files.ReplaceFile(replacement, containerPath)) {
    files.DeleteFile(newContainer);
    return;
  }
  files.DeleteFile(replacement);
  KeepEdits(newContainer);
}

void TPasswordForm::KeepEdits(const std::string& path) {
  FileSystem& files = platform_.files;
  if (!files.FileExists(path)) return;
  const std::string directory = ModuleDirectory(path);
  const std::string extension = Extension(path);
  std::string kept = path;
  for (int number = 1; number < 1000 && kept == path; ++number) {
    std::string candidate = directory + kRecoveredBaseName + std::to_string(number) + extension;
    if (!files.FileExists(candidate) && files.RenameFile(path, candidate)) kept = candidate;
  }
  // When no new name could be had, the edits stay where they are, and are not deleted.
  if (kept == path) editsLeftInPlace_ = true;
  dialog_.ShowError(texts::EditsKept(kept));
}

}  // namespace selko

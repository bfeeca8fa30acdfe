// The unlock of a protected document: released beside the module (or in the per-user folder
// when the module's folder grants no file creation), opened with the application
// associated with its extension, and protected again into its container when that application
// has ended. Once the dialog is hidden every path ends the module, and no path loses the
// user's edits without saying where they are.
#include "app/CodeTypes.h"
#include "app/HeadUnit.h"
#include "app/OpenCommand.h"
#include "app/ReleaseFolder.h"
#include "app/RunFiles.h"
#include "base/Error.h"
#include "base/Texts.h"
#include "formats/Container.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

// Edits that could not go back into their container are kept under this name in the released
// document's folder, where the start-up sweep does not remove them.
constexpr char kRecoveredBaseName[] = "SelkoRecovered";
// How often to look whether another process still holds the released document open.
constexpr int kHeldPollMilliseconds = 500;
// A started application that ends sooner than this without having changed the document has
// most likely handed it to an instance of itself that was already running, as single-instance
// editors do; those keep no file open, so only the user can say when the document is done
// with. Opening a document, changing it, saving and closing the application takes longer.
constexpr uint64_t kSingleInstanceMilliseconds = 5000;
// How long a run waits for another run of the same container to finish its write-back.
constexpr int kWriteBackAttempts = 100;
constexpr int kWriteBackPauseMilliseconds = 100;
// How many run numbers after the process id are tried when files of an earlier run with the
// same number remain.
constexpr uint32_t kRunNumberAttempts = 100;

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

  if (releaseDirectory_.empty()) releaseDirectory_ = ChooseReleaseDirectory(platform_);
  ClaimRun();
  // Only a document counts: a container that releases a program has no document to open.
  const std::optional<FileStamp> releasedStamp = files.Stamp(containerPath);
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
  // A container from the internet or from mail passes its zone on, so that the application
  // opens the document as one from there (Protected View, no macros). Without a mark, or on a
  // file system without streams, the document is opened as it is.
  files.CopyZoneIdentifier(containerPath, releasedDocument);

  // From here on the dialog is hidden: a fault is shown in the standard error box and the
  // module ends, keeping whatever edits the application may have made. The end of the session
  // may come while the application has the document; it then protects the document itself.
  try {
    // The released name carries the run's own number in front of the stored name's extension.
    const std::string storedName = Trimmed(storedFileName_);
    const std::string extension = Extension(storedName);
    // A harmless container name can hide a script: its stored name decides how it is opened.
    const bool declined = RunsCode(platform_.system, extension) &&
                          !dialog_.AskWarning(texts::RunsCodeQuestion(storedName));
    if (!declined) {
      // What a later start needs to recover the edits should this run end before it has put
      // them back. Without a record the run goes on: it only loses that safety net.
      const std::string directory = DirectoryOf(releasedDocument);
      const std::string documentName = releasedDocument.substr(directory.size());
      if (runMarker_ && releasedStamp && !extension.empty()) {
        const auto run = RunOfReleasedName(documentName);
        record_ = RecoveryRecord{containerPath, *releasedStamp, documentName, false};
        if (run && WriteRecoveryRecord(files, directory + RunRecordName(*run), record_))
          recordPath_ = directory + RunRecordName(*run);
      }
      // A container whose stamp could not be taken counts as changed: the edits are kept.
      waiting_ = WaitingDocument{containerPath, releasedDocument, storedPassword,
                                 releasedStamp.value_or(FileStamp{-1, -1})};
      if (!OpenReleasedDocument(releasedDocument, extension)) waiting_.reset();
    }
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
  FileSystem& files = platform_.files;
  try {
    const WriteBack back = ProtectAgain(document.containerPath, document.releasedDocument,
                                        document.password, document.releasedStamp);
    if (back.keptPath == document.releasedDocument) LeaveEditsInPlace();
    if (back.outcome == WriteBack::Outcome::Kept)
      dialog_.ShowError(texts::EditsKept(back.keptPath));
    if (back.outcome == WriteBack::Outcome::ContainerChanged)
      dialog_.ShowError(texts::ContainerChanged(document.containerPath, back.keptPath));
  } catch (const std::exception& fault) {
    dialog_.ShowFault(fault.what());
    files.DeleteFile(document.releasedDocument + std::string(kDocumentContainerSuffix));
    if (auto kept = KeepEdits(document.releasedDocument)) {
      if (*kept == document.releasedDocument) LeaveEditsInPlace();
      dialog_.ShowError(texts::EditsKept(*kept));
    }
  }
}

void TPasswordForm::EndDocumentRun(const std::string& containerPath,
                                   const std::string& releasedDocument) {
  FileSystem& files = platform_.files;
  files.DeleteFile(ProgramTarget(containerPath));
  if (!editsLeftInPlace_) {
    files.DeleteFile(releasedDocument);
    if (!recordPath_.empty()) files.DeleteFile(recordPath_);
  }
  dialog_.Terminate();
}

void TPasswordForm::ClaimRun() {
  if (runMarker_) return;
  // A process id is used again once its process has ended; the files of an earlier run with
  // the same number may still lie here (edits that the user was told stay there), and are not
  // to be overwritten.
  const std::string directory = ReleaseDirectory();
  const uint32_t processId = platform_.system.ProcessId();
  for (uint32_t attempt = 0; attempt < kRunNumberAttempts && !runMarker_; ++attempt) {
    const uint32_t run = processId + attempt;
    if (!platform_.files.FindFiles(directory, RunDocumentName(run) + ".*").empty()) continue;
    runMarker_ = platform_.system.ClaimRunMarker(RunMarkerName(run));
    if (runMarker_) releasedDocumentName_ = RunDocumentName(run);
  }
}

bool TPasswordForm::OpenReleasedDocument(const std::string& releasedDocument,
                                         const std::string& extension) {
  if (extension.empty()) return false;
  FileSystem& files = platform_.files;
  bool nothingToWaitFor = false;
  const std::string openCommand = FindOpenCommand(platform_.registry, extension);
  if (openCommand.empty()) {
    // The shell's own way to open the document: it is protected again only once the process
    // that the shell started has ended. A shell that starts no process of its own (the
    // document went to a running application through DDE, or the user is still choosing an
    // application) gives nothing to wait for: the user says when the document is done with.
    nothingToWaitFor = !dialog_.OpenWithShellAndWait(releasedDocument);
  } else {
    const std::optional<FileStamp> before = files.Stamp(releasedDocument);
    const uint64_t started = platform_.system.Milliseconds();
    ProcessStart start;
    RunProcess(BuildOpenCommand(openCommand, releasedDocument, platform_.system.WindowsDirectory()),
               true, start);
    // The document was never opened: there is nothing to protect again, also when the session
    // ends while the box is shown.
    if (!start.started) {
      waiting_.reset();
      dialog_.ShowError(texts::StartFailure(start.program, start.reason));
      return false;
    }
    nothingToWaitFor = platform_.system.Milliseconds() - started < kSingleInstanceMilliseconds &&
                       files.Stamp(releasedDocument) == before;
  }
  // An application that hands the document to an instance already running, and ends at once
  // while the document is still open there: wait until no other process holds it. Any other
  // refusal (the document gone, its rights changed) does not pass with time; the write-back
  // then says what became of the edits.
  bool heldByAnother = false;
  while (!sessionEnded_ && DocumentHeld(releasedDocument)) {
    heldByAnother = true;
    platform_.system.Pause(kHeldPollMilliseconds);
  }
  if (nothingToWaitFor && !heldByAnother && !sessionEnded_)
    dialog_.ShowNotice(texts::kShellOpenedNotice);
  return true;
}

bool TPasswordForm::DocumentHeld(const std::string& releasedDocument) {
  FileError why = FileError::None;
  return platform_.files.FileExists(releasedDocument) &&
         !platform_.files.Open(releasedDocument, OpenMode::Read, ShareMode::None, why) &&
         why == FileError::SharingViolation;
}

TPasswordForm::WriteBack TPasswordForm::ProtectAgain(const std::string& containerPath,
                                                     const std::string& releasedDocument,
                                                     const std::string& password,
                                                     const FileStamp& releasedStamp) {
  FileSystem& files = platform_.files;
  // An application that left the document empty has nothing to protect: the container keeps
  // its previous content.
  if (auto document = files.Open(releasedDocument, OpenMode::Read, ShareMode::ReadWrite);
      document && document->Size() == 0)
    return {WriteBack::Outcome::NothingToWrite, {}};

  // The document branch of ProtectFile, except that the plain document stays until the
  // container that holds its content is in place.
  const std::string newContainer = releasedDocument + std::string(kDocumentContainerSuffix);
  std::string storedPassword;
  EncodePassword(Trimmed(password), storedPassword);
  if (!WriteContainer(releasedDocument, newContainer, storedPassword)) {
    files.DeleteFile(newContainer);
    return {WriteBack::Outcome::Kept, KeepEdits(releasedDocument).value_or(releasedDocument)};
  }
  switch (PutInPlace(newContainer, containerPath, releasedStamp)) {
    case Placed::InPlace:
      files.DeleteFile(newContainer);
      files.DeleteFile(releasedDocument);
      return {WriteBack::Outcome::InContainer, {}};
    case Placed::ContainerChanged:
      // Another run, or the user, has put something else in the container's place meanwhile:
      // it stays, and these edits are kept beside it.
      files.DeleteFile(newContainer);
      return {WriteBack::Outcome::ContainerChanged,
              KeepEdits(releasedDocument).value_or(releasedDocument)};
    case Placed::Failed:
      break;
  }
  // The new container holds the edits and opens like any other; when it cannot be kept either,
  // the document itself is.
  if (std::optional<std::string> kept = KeepElsewhere(
          newContainer, std::string(kDocumentContainerSuffix), DirectoryOf(releasedDocument))) {
    files.DeleteFile(releasedDocument);
    return {WriteBack::Outcome::Kept, *kept};
  }
  files.DeleteFile(newContainer);
  return {WriteBack::Outcome::Kept, KeepEdits(releasedDocument).value_or(releasedDocument)};
}

TPasswordForm::Placed TPasswordForm::PutInPlace(const std::string& newContainer,
                                                const std::string& containerPath,
                                                const FileStamp& releasedStamp) {
  FileSystem& files = platform_.files;
  const std::string replacement = ReplacementPath(containerPath);
  // Two runs of one container (two double-clicks, two users of a shared folder) put their edits
  // back one after the other, each checking that the container is still the one it released.
  std::unique_ptr<RunMarker> writingBack;
  for (int attempt = 0; attempt < kWriteBackAttempts && !writingBack; ++attempt) {
    if (attempt > 0) platform_.system.Pause(kWriteBackPauseMilliseconds);
    writingBack = platform_.system.ClaimRunMarker(WriteBackMarkerName(containerPath));
  }
  if (!writingBack) return Placed::Failed;
  auto failed = [&](Placed result) {
    if (replacement != newContainer) files.DeleteFile(replacement);
    return result;
  };
  if (replacement != newContainer && !files.CopyFile(newContainer, replacement, false))
    return failed(Placed::Failed);
  // What replaces the container is on the disk, and whole, before the old one goes.
  try {
    auto written = files.Open(replacement, OpenMode::WriteExisting, ShareMode::None);
    if (!written) return failed(Placed::Failed);
    written->Flush();
  } catch (const Error&) {
    return failed(Placed::Failed);
  }
  if (!IsCompleteContainer(files, replacement)) return failed(Placed::Failed);
  // The new container keeps the old one's mark of the web.
  files.CopyZoneIdentifier(containerPath, replacement);
  if (files.Stamp(containerPath) != releasedStamp) return failed(Placed::ContainerChanged);
  if (!files.ReplaceFile(replacement, containerPath)) return failed(Placed::Failed);
  return Placed::InPlace;
}

std::optional<std::string> TPasswordForm::KeepElsewhere(const std::string& path,
                                                        const std::string& extension,
                                                        const std::string& directory) {
  FileSystem& files = platform_.files;
  for (int number = 1; number < 1000; ++number) {
    std::string candidate = directory + kRecoveredBaseName + std::to_string(number) + extension;
    if (files.FileExists(candidate)) continue;
    if (files.RenameFile(path, candidate)) return candidate;
    // A file that cannot be moved (held by another process that still lets it be read, or in
    // a folder that refuses renames) may still be copied.
    if (files.CopyFile(path, candidate, true)) {
      files.DeleteFile(path);
      return candidate;
    }
    files.DeleteFile(candidate);
    break;
  }
  return std::nullopt;
}

std::optional<std::string> TPasswordForm::KeepEdits(const std::string& releasedDocument) {
  if (!platform_.files.FileExists(releasedDocument)) return std::nullopt;
  return KeepElsewhere(releasedDocument, Extension(releasedDocument), DirectoryOf(releasedDocument))
      .value_or(releasedDocument);
}

void TPasswordForm::LeaveEditsInPlace() {
  editsLeftInPlace_ = true;
  if (recordPath_.empty()) return;
  record_.editsKeptInDocument = true;
  WriteRecoveryRecord(platform_.files, recordPath_, record_);
}

}  // namespace selko

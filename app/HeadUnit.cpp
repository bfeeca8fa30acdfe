/*
 * Handles the password form's events and supplies the process, password and container calls that
 * the unlock flows share. FormShow settles which flow a later OK runs: a file named on the command
 * line is kept in documentPath_ and unlocked as a document, while an empty path means the program
 * flow. The container calls pass the form's own state, such as the release folder and the document
 * name, to the reader and writer. EndSession can cut into a waiting flow, and waiting_ and
 * sessionEnded_ tell the two what is left to do.
 */
#include "app/HeadUnit.h"

#include "app/CommandLine.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "registry/WriteFileDesc.h"

namespace selko {

TPasswordForm::TPasswordForm(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey)
    : platform_(platform), dialog_(dialog), passwordKey_(passwordKey) {}

void TPasswordForm::FormCreate() {
  {
    TWriteFileDesc record(platform_, RootKey::LocalMachine, "SOFTWARE\\Zuv",
                          platform_.system.ExecutablePath());
    record.WriteToRegistry();
  }
  // Vista and later carry a font made for the screen.
  if (platform_.system.WindowsMajorVersion() > 5) dialog_.SetFontName(texts::kFontMicrosoftYaHei);
}

void TPasswordForm::FormShow() {
  // Comes before the argument is looked at, so edits left by an ended run are dealt with before
  // this run can read a container, and also when there is no argument.
  SweepReleasedDocuments();

  const std::string argument = FirstArgument(platform_.system.CommandLine());
  if (argument.empty()) return;
  if (platform_.files.FileExists(argument)) {
    documentPath_ = argument;
  } else {
    dialog_.Terminate();
  }
}

void TPasswordForm::OKButtonClick() {
  if (!documentPath_.empty()) {
    UnlockDocument(documentPath_);
  } else {
    UnlockProgram();
  }
}

void TPasswordForm::CancelButtonClick() {
  dialog_.Close();
}

void TPasswordForm::PasswordLabeledEditKeyPress(char& key) {
  if (key == '\r') OKButtonClick();
}

void TPasswordForm::EndSession() {
  if (sessionEnded_) return;
  // Set before any other work: a repeated call returns at once, and the polling loop in
  // OpenReleasedDocument stops.
  sessionEnded_ = true;
  if (!waiting_) {
    dialog_.Terminate();
    return;
  }
  // Copied because both branches below empty waiting_, while EndDocumentRun still needs the two
  // paths.
  const std::string containerPath = waiting_->containerPath;
  const std::string releasedDocument = waiting_->releasedDocument;
  if (DocumentHeld(releasedDocument)) {
    // The application still has the document, and the system will end it too: whatever it
    // saves last is there for the next start to recover.
    waiting_.reset();
    // Set directly, not through LeaveEditsInPlace: that would mark the record as edits to be left
    // alone, and the next start is meant to recover these.
    editsLeftInPlace_ = true;
  } else {
    ProtectWaitingDocument();
  }
  EndDocumentRun(containerPath, releasedDocument);
}

bool TPasswordForm::RunProcess(const std::string& commandLine, bool wait) {
  ProcessStart start;
  return RunProcess(commandLine, wait, start);
}

bool TPasswordForm::RunProcess(const std::string& commandLine, bool wait, ProcessStart& start) {
  try {
    // For `"C:\Tools\edit.exe" a.txt` this gives C:\Tools\edit.exe, which has separators, so the
    // search is skipped and exactProgram stays empty. For `edit.exe a.txt` it gives edit.exe,
    // which is searched for.
    const std::string program = ProgramOfCommandLine(commandLine);
    std::string exactProgram;
    // The system would look for a bare name in the module's folder and the current folder
    // first, and the current folder can be the one that a download landed in.
    if (IsBareProgramName(program)) {
      const std::optional<std::string> found = platform_.system.FindSystemProgram(program);
      if (!found) {
        // Counts as a call that ran to its end: the refusal is reported through `start`, not
        // through the return value.
        start = {false, program, texts::kProgramNotInSystemFolders};
        return true;
      }
      exactProgram = *found;
    }
    start = platform_.system.StartProcess(exactProgram, commandLine, wait);
    if (start.program.empty()) start.program = program;
    return true;
  } catch (...) {
    return false;
  }
}

void TPasswordForm::EncodePassword(const std::string& password, std::string& result) const {
  // The qualifier is needed: inside the class the member's name hides the free function.
  selko::EncodePassword(passwordKey_, password, result);
}

void TPasswordForm::DecodePassword(const std::string& stored, std::string& result) const {
  selko::DecodePassword(passwordKey_, stored, result);
}

std::string TPasswordForm::ReadContainer(const std::string& containerPath,
                                         const std::string& programPath, int32_t mode) {
  const bool passwordMode = mode == kPasswordMode;
  const ContainerReadResult read = ReadContainerResult(
      containerPath, programPath, passwordMode ? ContainerMode::Password : ContainerMode::Extract);
  if (read.failed) return read.text;
  if (!passwordMode) {
    if (read.releasedDocument.empty()) return std::string(kReleasedProgramResult);
    return std::string(kReleasedDocumentPrefix) + read.releasedDocument;
  }
  std::string password;
  DecodePassword(read.text, password);
  return password;
}

std::string TPasswordForm::ReleaseDirectory() {
  // UnlockDocument sets the folder before it calls ClaimRun, so the search for a free run number
  // and the extraction use the same one.
  return releaseDirectory_.empty() ? DirectoryOf(platform_.system.ExecutablePath())
                                   : releaseDirectory_;
}

ContainerReadResult TPasswordForm::ReadContainerResult(const std::string& containerPath,
                                                       const std::string& programPath,
                                                       ContainerMode mode,
                                                       std::unique_ptr<Stream>* heldProgram) {
  // Only extract mode moves a whole content.
  const std::unique_ptr<Progress> work =
      mode == ContainerMode::Extract ? dialog_.BeginWork() : nullptr;
  return ReadContainerFile(platform_.files, containerPath, programPath, mode, ReleaseDirectory(),
                           storedFileName_, releasedDocumentName_, work.get(), heldProgram);
}

bool TPasswordForm::WriteContainer(const std::string& sourcePath, const std::string& containerPath,
                                   const std::string& storedPassword) {
  const std::unique_ptr<Progress> work = dialog_.BeginWork();
  return WriteContainerFile(platform_.files, sourcePath, containerPath, storedPassword,
                            storedFileName_, work.get());
}

}  // namespace selko

#include "app/document/DocumentRun.h"

#include <algorithm>

#include "app/document/EditorWatch.h"
#include "app/document/ReleaseFolder.h"
#include "app/document/SavedBeside.h"
#include "app/run/MarkOfTheWeb.h"
#include "app/run/Release.h"
#include "app/run/Retry.h"
#include "app/run/RunFiles.h"
#include "app/shell/CodeTypes.h"
#include "app/shell/Launcher.h"
#include "app/shell/OpenCommand.h"
#include "base/AsciiText.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "platform/TextEncoding.h"

namespace selko {
namespace {

// A started application that ends sooner than this without having changed the document has
// most likely handed it to an instance of itself that was already running, as single-instance
// editors do. Opening a document, changing it, saving and closing the application takes
// longer. The running instance is given as long again to show a sign of having the document;
// many keep no file open, and without a sign only the user can say when the document is done
// with.
constexpr uint64_t kSingleInstanceMilliseconds = 5000;
// How many run numbers after the process id are tried when files of an earlier run with the
// same number remain.
constexpr uint32_t kRunNumberAttempts = 100;
// A record that cannot be written at once (a scanner that holds the new file for a moment) is
// tried again for about half a second before the document is given up.
constexpr int kRecordAttempts = 5;
constexpr int kRecordPauseMilliseconds = 100;
// A program that holds the container (a sync client uploading it, a scanner reading it) is
// waited for up to a minute before the edits are kept elsewhere: uploads of a large file take
// that long, and the user gets the document's edits where it belongs.
constexpr uint64_t kHeldContainerMilliseconds = 60000;

// The progress of a checkpoint: passed on to the dialog's piece of work, which keeps the windows
// answering; once the session has ended, it stops the checkpoint with an error.
class CheckpointProgress final : public Progress {
 public:
  CheckpointProgress(Progress* work, const bool& sessionEnded)
      : work_(work), sessionEnded_(sessionEnded) {}
  void Advance(int64_t done, int64_t total) override {
    if (work_) work_->Advance(done, total);
    if (sessionEnded_) throw Error(texts::kStreamWriteError);
  }

 private:
  Progress* work_;
  const bool& sessionEnded_;
};

}  // namespace

DocumentRun::DocumentRun(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey)
    : platform_(platform), dialog_(dialog), passwordKey_(passwordKey) {}

void DocumentRun::Unlock(const std::string& containerPath) {
  // The version is taken before the reading, which holds the container alone: a write-back of
  // another run in between makes the version older than the content released, and this run's
  // edits are then kept rather than put over that run's.
  const std::optional<ContainerFingerprint> releasedVersion =
      ReadContainerFingerprint(platform_.files, containerPath);
  // One reading of the container serves the password check and the release, so that the
  // content released is the one whose password was checked.
  std::optional<ContainerReader> reader;
  reader.emplace(platform_.files, containerPath);
  if (!CheckPassword(*reader)) return Refuse(reader, containerPath, texts::kDocumentWrongPassword);
  storedName_ = reader->Header().name;
  // The released name carries the run's own number in front of the stored name's extension,
  // converted from the stored name's code page 936 to a name of the file system.
  const std::string extension = ReleasedExtension(storedName_);
  // A program goes to the program target and fails the run as it always has; a document whose
  // extension could name another file is refused by the release before anything is written.
  const bool releasesDocument = !IsProgramExtension(extension) && IsSafeFileNameSuffix(extension);
  if (releasesDocument && !OpenAgreed(extension)) {
    reader.reset();
    platform_.files.DeleteFile(ProgramTarget(containerPath));
    dialog_.Terminate();
    return;
  }
  if (const std::optional<std::string> refusal =
          PrepareRelease(containerPath, releasedVersion, extension, releasesDocument))
    return Refuse(reader, containerPath, *refusal);
  const std::string releasedDocument =
      ReleaseDocument(reader, containerPath, extension, releasesDocument);
  if (releasedDocument.empty()) return;
  CheckContainerTakesEdits();
  // The session may end while the user reads the notice: the document is not opened then.
  if (sessionEnded_) return EndRun(containerPath, releasedDocument);
  OpenAndProtect(containerPath, releasedDocument, extension);
}

bool DocumentRun::CheckPassword(ContainerReader& reader) {
  // A container that cannot be read ends like a wrong password: the dialog stays for another
  // try.
  storedPassword_.clear();
  if (reader.Failed()) return false;
  std::string password;
  DecodePassword(passwordKey_, reader.Header().storedPassword, password);
  if (dialog_.PasswordText() != password) return false;
  storedPassword_ = reader.Header().storedPasswordAsStored;
  return true;
}

bool DocumentRun::OpenAgreed(const std::string& extension) {
  // A harmless container name can hide a script: its stored name decides how it is opened,
  // and the user decides before anything of it is written. A document without an extension
  // has no application to open it: nothing is released.
  if (extension.empty()) return false;
  return !RunsCode(platform_.shell, extension) ||
         dialog_.AskWarning(texts::RunsCodeQuestion(
             ShownName(Utf8FromCodePage936(Trimmed(storedName_))), extension));
}

std::optional<std::string> DocumentRun::PrepareRelease(
    const std::string& containerPath, const std::optional<ContainerFingerprint>& releasedVersion,
    const std::string& extension, bool releasesDocument) {
  if (releaseDirectory_.empty()) releaseDirectory_ = ChooseReleaseDirectory(platform_);
  if (releasesDocument && releaseDirectory_.empty()) return texts::kNoPrivateFolder;
  ClaimRun();
  // No document is opened without the record from which a later start recovers the edits
  // should this run end before it has put them back; it is there before the document is.
  if (releasesDocument &&
      !WriteRunRecord(containerPath, releasedVersion, releasedDocumentName_ + extension))
    return texts::kNoRecoveryRecord;
  return std::nullopt;
}

std::string DocumentRun::ReleaseDocument(std::optional<ContainerReader>& reader,
                                         const std::string& containerPath,
                                         const std::string& extension, bool releasesDocument) {
  // Only a document counts: a container that releases a program has no document to open.
  const std::string releasedPath = releaseDirectory_ + releasedDocumentName_ + extension;
  Release release;
  try {
    const std::unique_ptr<Progress> work = dialog_.BeginWork();
    release = ReleaseContent(platform_.files, *reader,
                             ReleasePlace{ProgramTarget(containerPath), releaseDirectory_,
                                          releasedDocumentName_, releasesDocument},
                             work.get());
  } catch (const std::exception&) {
    // A release that fails part-way leaves no plain text behind.
    reader.reset();
    if (releasesDocument) DiscardRelease(releasedPath);
    throw;
  }
  reader.reset();
  release.program.reset();
  if (!release.failed && !release.document.empty()) return release.document;
  if (releasesDocument) DiscardRelease(releasedPath);
  Refuse(reader, containerPath,
         release.noSpace ? release.failureText : texts::kDocumentExtractionFailure);
  return {};
}

void DocumentRun::Refuse(std::optional<ContainerReader>& reader, const std::string& containerPath,
                         const std::string& text) {
  // The container is not held while the box is shown.
  reader.reset();
  dialog_.ShowError(text);
  dialog_.FocusPassword();
  platform_.files.DeleteFile(ProgramTarget(containerPath));
}

void DocumentRun::OpenAndProtect(const std::string& containerPath,
                                 const std::string& releasedDocument,
                                 const std::string& extension) {
  dialog_.Hide();
  // A container from the internet or from mail passes its zone on, so that the application
  // opens the document as one from there (Protected View, no macros).
  PassOnMarkOfTheWeb(platform_.files, containerPath, releasedDocument);

  // From here on the dialog is hidden: a fault is shown in the standard error box and the
  // module ends, keeping whatever edits the application may have made. The end of the session
  // may come while the application has the document; it then protects the document itself.
  try {
    waiting_ = releasedDocument;
    if (!OpenReleasedDocument(releasedDocument, extension)) waiting_.reset();
  } catch (const std::exception& fault) {
    waiting_.reset();
    dialog_.ShowFault(fault.what());
  }
  ProtectWaitingDocument();
  KeepLateSaves(releasedDocument);
  dialog_.ProcessMessages();
  EndRun(containerPath, releasedDocument);
}

void DocumentRun::KeepLateSaves(const std::string& releasedDocument) {
  // An editor other than the application waited for may save once more as it closes the
  // document, also after its edits went back or were kept elsewhere: that save is protected, or
  // kept, too.
  while (editorElsewhere_ && !lateSaveWatched_ && !sessionEnded_ && !editsLeftInPlace_ &&
         !platform_.files.FileExists(releasedDocument)) {
    EditorWatch watch(
        platform_, releasedDocument, [this] { return sessionEnded_; },
        [this] { return ProtectSave(); });
    if (!watch.ReappearsWithin(EditorWatch::kLateSaveMilliseconds)) {
      lateSaveWatched_ = true;
      return;
    }
    waiting_ = releasedDocument;
    watch.WaitUntilQuiet();
    ProtectWaitingDocument();
  }
}

bool DocumentRun::WriteRunRecord(const std::string& containerPath,
                                 const std::optional<ContainerFingerprint>& releasedVersion,
                                 const std::string& documentName) {
  // Without its own number and marker the run has no record of its own, and without the
  // container's version a later start could not tell the container unchanged.
  if (!run_ || !releasedVersion) return false;
  record_ = RecoveryRecord{containerPath, *releasedVersion, documentName, false, {}, {}};
  const std::string path = releaseDirectory_ + RunRecordName(*run_);
  if (!RetryWhileBusy(platform_.session, kRecordAttempts, kRecordPauseMilliseconds,
                      [&] { return WriteRecoveryRecord(platform_.files, path, record_); })) {
    platform_.files.DeleteFile(path);
    return false;
  }
  recordPath_ = path;
  return true;
}

void DocumentRun::DiscardRelease(const std::string& releasedDocument) {
  platform_.files.DeleteFile(releasedDocument);
  if (!recordPath_.empty()) platform_.files.DeleteFile(recordPath_);
  recordPath_.clear();
}

void DocumentRun::EndSession() {
  if (sessionEnded_) return;
  sessionEnded_ = true;
  if (!waiting_) {
    dialog_.Terminate();
    return;
  }
  const std::string containerPath = record_.containerPath;
  const std::string releasedDocument = *waiting_;
  if (checkpointing_ || DocumentHeld(releasedDocument)) {
    // The application still has the document, and the system will end it too: whatever it
    // saves last is there for the next start to recover. So is a save that a checkpoint was
    // putting into the container, which stops as this returns.
    waiting_.reset();
    editsLeftInPlace_ = true;
  } else {
    ProtectWaitingDocument();
  }
  EndRun(containerPath, releasedDocument);
}

bool DocumentRun::ProtectWaitingDocument() {
  if (!waiting_) return false;
  const ReleasedDocument document = WaitingDocument();
  waiting_.reset();
  FileSystem& files = platform_.files;
  try {
    const WriteBackResult back =
        ProtectAgain(platform_, dialog_, passwordKey_, document, NameKeptPlace());
    if (back.keptPath == document.path) LeaveEditsInPlace();
    if (back.outcome == WriteBackResult::Outcome::Kept)
      dialog_.ShowError(texts::EditsKept(document.containerPath, back.keptPath));
    if (back.outcome == WriteBackResult::Outcome::ContainerChanged)
      dialog_.ShowError(texts::ContainerChanged(document.containerPath, back.keptPath));
    if (back.outcome == WriteBackResult::Outcome::NoSpace)
      dialog_.ShowError(texts::EditsKeptNoSpace(document.containerPath, back.keptPath));
    return !back.keptPath.empty() && back.keptPath != document.path;
  } catch (const std::exception& fault) {
    dialog_.ShowFault(fault.what());
    files.DeleteFile(document.path + std::string(kDocumentContainerSuffix));
    if (auto kept = KeepEdits(files, document.path, NameKeptPlace())) {
      if (*kept == document.path) LeaveEditsInPlace();
      dialog_.ShowError(texts::EditsKept(document.containerPath, *kept));
      return *kept != document.path;
    }
  }
  return false;
}

BeforeKeeping DocumentRun::NameKeptPlace() {
  return [this](const std::string& keptPath) {
    if (recordPath_.empty()) return true;
    record_.noticePath = keptPath;
    // A record that cannot be written does not keep the edits from going there.
    WriteRecoveryRecord(platform_.files, recordPath_, record_);
    return true;
  };
}

void DocumentRun::EndRun(const std::string& containerPath, const std::string& releasedDocument) {
  FileSystem& files = platform_.files;
  files.DeleteFile(ProgramTarget(containerPath));
  const bool savedBesideStay = ProtectSavedBeside(containerPath);
  // A document that is deleted only now is looked for again a while, as after every other
  // deletion while an editor elsewhere may have had it; a late save that nothing could keep
  // elsewhere then stays where it is.
  if (!editsLeftInPlace_ && files.FileExists(releasedDocument) &&
      files.DeleteFile(releasedDocument))
    KeepLateSaves(releasedDocument);
  if (!editsLeftInPlace_) {
    files.DeleteFile(releasedDocument);
    // The record stays as long as a file of the run does, so that a later start accounts for
    // every one: a document that another process holds still, a file saved beside it that could
    // not be protected.
    const bool documentGone = !files.FileExists(releasedDocument);
    if (documentGone) {
      // Owner files that an editor left as it ended go with the document.
      const std::string directory = DirectoryOf(releasedDocument);
      for (const std::string& owner : OwnerFileNames(releasedDocument.substr(directory.size())))
        files.DeleteFile(directory + owner);
    }
    if (!recordPath_.empty() && documentGone && !savedBesideStay && OnlyRecordLeft())
      files.DeleteFile(recordPath_);
  }
  dialog_.Terminate();
}

bool DocumentRun::ProtectSavedBeside(const std::string& containerPath) {
  if (!run_ || releaseDirectory_.empty()) return false;
  const SavedBesideOrigin origin{containerPath, storedPassword_, storedName_};
  bool stay = false;
  for (const std::string& name :
       SavedBesideNames(platform_.files, releaseDirectory_, *run_, record_.documentName)) {
    const BesideProtection protection = selko::ProtectSavedBeside(
        platform_.files, passwordKey_, origin, releaseDirectory_, name, *run_);
    if (protection.outcome == BesideProtection::Outcome::Protected) {
      dialog_.ShowNotice(texts::SavedBesideProtected(containerPath, name, protection.path));
      LetGoSavedFile(platform_.files, releaseDirectory_, name);
    } else {
      stay = stay || protection.outcome == BesideProtection::Outcome::Left;
      dialog_.ShowError(texts::EditsKept(containerPath, protection.path));
    }
  }
  return stay;
}

bool DocumentRun::OnlyRecordLeft() {
  // A listing that does not show the record itself cannot tell that nothing else is left. What
  // counts is a file that may hold edits: the document, or one saved beside it; the run's new
  // container and its release file hold none that are not elsewhere.
  const std::vector<std::string> names =
      platform_.files.FindFiles(releaseDirectory_, RunDocumentName(*run_) + "*");
  const std::string record = AsciiLowerCased(RunRecordName(*run_));
  return std::none_of(names.begin(), names.end(),
                      [&](const std::string& name) {
                        return IsSavedBesideName(name, *run_, std::string());
                      }) &&
         std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return AsciiLowerCased(name) == record; });
}

void DocumentRun::ClaimRun() {
  if (runMarker_) return;
  // A process id is used again once its process has ended; the files of an earlier run with
  // the same number may still lie here (edits that the user was told stay there), and are not
  // to be overwritten.
  const uint32_t processId = platform_.processes.ProcessId();
  for (uint32_t attempt = 0; attempt < kRunNumberAttempts && !runMarker_; ++attempt) {
    const uint32_t run = processId + attempt;
    if (!platform_.files.FindFiles(releaseDirectory_, RunDocumentName(run) + ".*").empty())
      continue;
    runMarker_ = platform_.processes.ClaimRunMarker(RunMarkerName(run));
    if (!runMarker_) continue;
    run_ = run;
    releasedDocumentName_ = RunDocumentName(run);
  }
}

bool DocumentRun::OpenReleasedDocument(const std::string& releasedDocument,
                                       const std::string& extension) {
  if (extension.empty()) return false;
  EditorWatch watch(
      platform_, releasedDocument, [this] { return sessionEnded_; },
      [this] { return ProtectSave(); });
  // The application is watched while it runs, so that each save reaches the container while
  // the user goes on working. A start that gives no process (the shell handed the document to
  // an application that runs already, by DDE or through a handler of the system's own, or the
  // user is still choosing an application) is watched like an application that ended at once.
  const uint64_t started = platform_.session.Milliseconds();
  std::unique_ptr<StartedProcess> application;
  const std::string openCommand = FindOpenCommand(platform_.shell, platform_.registry, extension);
  if (openCommand.empty()) {
    application = dialog_.OpenWithShell(releasedDocument);
  } else {
    const std::string commandLine = OpenCommandLine(platform_.shell, openCommand, releasedDocument);
    ProcessStart start;
    // The application starts in the document's folder, which the module chose, never in the
    // folder that the module was started in: the container's, where a download may lie.
    if (const std::string partial = PartialProgramPath(commandLine); !partial.empty())
      start = {false, partial, texts::kProgramPathNotFull};
    else
      RunCommandLineIn(platform_, commandLine, DirectoryOf(releasedDocument), false, start);
    // The document was never opened: there is nothing to protect again, also when the session
    // ends while the box is shown.
    if (!start.started) {
      waiting_.reset();
      dialog_.ShowError(texts::StartFailure(start.program, start.reason));
      return false;
    }
    application = std::move(start.process);
  }
  if (application) watch.WatchWhileRunning(*application);
  // The shell's own start is judged by whether it gave a process; an open command's, by how
  // soon its process ended. One that saved the document under another name beside it has had
  // it, however briefly.
  const bool endedAtOnce =
      !application ||
      (!openCommand.empty() &&
       platform_.session.Milliseconds() - started < kSingleInstanceMilliseconds &&
       !watch.Changed() &&
       SavedBesideNames(platform_.files, releaseDirectory_, run_.value_or(0), record_.documentName)
           .empty());
  application.reset();
  if (sessionEnded_) return true;
  // An application that ended at once has handed the document to an instance of itself that
  // was already running, which saves it when the user says so. When that instance shows no
  // sign of having it, only the user can say when the document is done with; the watch goes on
  // meanwhile, and a sign that shows and then goes away closes the notice. An application that
  // ran has closed the document as it ended, unless it handed it on to another process.
  bool& editorElsewhere = editorElsewhere_;
  editorElsewhere = endedAtOnce;
  if (endedAtOnce) {
    if (!watch.SignWithin(kSingleInstanceMilliseconds) && !sessionEnded_)
      dialog_.ShowNoticeWhile(texts::kShellOpenedNotice, [&watch] { return watch.AwaitsUser(); });
  } else {
    // A document that is gone just now is most likely in the middle of a save by another
    // editor, which writes a new file and moves it over the document: it is watched like one
    // that another process holds.
    editorElsewhere = watch.SignNow() || !platform_.files.FileExists(releasedDocument);
  }
  FinishWhenEditorDone(watch, editorElsewhere);
  WaitWhileContainerHeld(watch);
  return true;
}

void DocumentRun::FinishWhenEditorDone(EditorWatch& watch, bool editorElsewhere) {
  FileSystem& files = platform_.files;
  for (;;) {
    if (editorElsewhere) watch.WaitUntilQuiet();
    if (sessionEnded_ || !waiting_) return;
    // When the container holds the document as it is (the document unchanged, or protected at
    // its last save), it is not written again; otherwise the write-back that follows protects
    // it and says what became of the edits.
    auto inContainer = [&] { return watch.AsProtected() && ContainerHoldsWaitingDocument(); };
    if (!inContainer() && !(editorElsewhere && watch.ProtectNow() && inContainer())) return;
    if (!files.DeleteFile(*waiting_)) return;
    // An editor other than the application waited for may still have had the document, and
    // save it once more as it closes it: that save is protected like the others.
    if (!editorElsewhere || !watch.ReappearsWithin(EditorWatch::kLateSaveMilliseconds)) {
      lateSaveWatched_ = true;
      waiting_.reset();
      return;
    }
  }
}

bool DocumentRun::ContainerHoldsWaitingDocument() {
  FileSystem& files = platform_.files;
  return ReadContainerFingerprint(files, record_.containerPath) == record_.containerVersion &&
         ContainerHoldsFile(files, record_.containerPath, *waiting_);
}

void DocumentRun::CheckContainerTakesEdits() {
  // Found now, while the released document is still unread, rather than after the editing. A
  // container that is held just now is waited for at the write-back instead.
  if (ProbeContainer() != FileError::AccessDenied) return;
  containerUnwritable_ = true;
  dialog_.ShowNotice(texts::ContainerNotWritable(record_.containerPath));
}

FileError DocumentRun::ProbeContainer() {
  return platform_.files.ProbeReplace(record_.containerPath,
                                      ReplaceProbePath(record_.containerPath, run_.value_or(0)));
}

void DocumentRun::WaitWhileContainerHeld(EditorWatch& watch) {
  if (!waiting_ || sessionEnded_ || containerUnwritable_) return;
  // The minute is the session's: checkpoints that the watch tries meanwhile take time of their
  // own.
  const uint64_t until = platform_.session.Milliseconds() + kHeldContainerMilliseconds;
  watch.WatchWhile(
      [&] {
        return waiting_ && platform_.session.Milliseconds() < until &&
               ProbeContainer() == FileError::SharingViolation;
      },
      kHeldContainerMilliseconds);
}

SaveProtection DocumentRun::ProtectSave() {
  if (!waiting_ || containerUnwritable_) return SaveProtection::Refused;
  Checkpoint checkpoint{SaveProtection::TryLater, {}};
  {
    // A large document takes a while: the windows keep answering, and the session may end
    // meanwhile, which leaves the document for the next start and stops the checkpoint.
    const std::unique_ptr<Progress> work = dialog_.BeginWork();
    CheckpointProgress progress(work.get(), sessionEnded_);
    checkpointing_ = true;
    checkpoint = CheckpointDocument(platform_, passwordKey_, WaitingDocument(), &progress);
    checkpointing_ = false;
  }
  if (!waiting_) return SaveProtection::Refused;
  if (checkpoint.outcome != SaveProtection::InPlace) return checkpoint.outcome;
  // The final write-back, and a later start's recovery, compare the container with the
  // version that this save put in place.
  record_.containerVersion = checkpoint.version;
  if (!recordPath_.empty()) WriteRecoveryRecord(platform_.files, recordPath_, record_);
  return SaveProtection::InPlace;
}

ReleasedDocument DocumentRun::WaitingDocument() const {
  return ReleasedDocument{
      record_.containerPath,    *waiting_,        storedPassword_,      storedName_,
      record_.containerVersion, run_.value_or(0), !containerUnwritable_};
}

bool DocumentRun::DocumentHeld(const std::string& releasedDocument) {
  return selko::DocumentHeld(platform_.files, releasedDocument);
}

void DocumentRun::LeaveEditsInPlace() {
  editsLeftInPlace_ = true;
  if (recordPath_.empty()) return;
  record_.editsKeptInDocument = true;
  WriteRecoveryRecord(platform_.files, recordPath_, record_);
}

}  // namespace selko

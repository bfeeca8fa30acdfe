// The unlock of a protected document: released into the per-user folder
// (app/document/ReleaseFolder.h), opened with the application associated with its extension, and
// protected again into its container when that application has ended. Once the dialog is hidden
// every path ends the module, and no path loses the user's edits without saying where they are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/document/EditorWatch.h"
#include "app/document/RecoveryRecord.h"
#include "app/document/WriteBack.h"
#include "app/run/Dialog.h"
#include "app/run/RunFiles.h"
#include "cipher/PasswordKey.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "platform/Platform.h"

namespace selko {

class DocumentRun {
 public:
  // `passwordKey` must outlive the run.
  DocumentRun(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey);

  // The OK button in document mode: checks the typed password against the container's, then
  // releases, opens and protects the document again, and ends the application. A wrong
  // password, a container that cannot be read, a run without a per-user folder, or one that
  // cannot write its recovery record keeps the dialog for another try.
  void Unlock(const std::string& containerPath);
  // The session ends (the user logs off, the system shuts down). A document whose application
  // the run waits for is protected again when no other process holds it; otherwise it stays
  // where it is, for the next start. Then the application ends. Runs while the run waits, from
  // inside the wait; the run then ends without touching the document again.
  void EndSession();

 private:
  // True when the typed password is the container's, whose stored text it keeps in
  // `storedPassword_`.
  bool CheckPassword(ContainerReader& reader);
  // True when the user lets the document of `extension` be released and opened: it has an
  // extension, and the user agrees to open a type that runs code.
  bool OpenAgreed(const std::string& extension);
  // Chooses the release folder, the run's number and writes its record; the text of the
  // refusal when the document cannot be released.
  std::optional<std::string> PrepareRelease(
      const std::string& containerPath, const std::optional<ContainerFingerprint>& releasedVersion,
      const std::string& extension, bool releasesDocument);
  // Releases the content that `reader` has read; the released document's path, or empty when
  // the release was refused (and said so).
  std::string ReleaseDocument(std::optional<ContainerReader>& reader,
                              const std::string& containerPath, const std::string& extension,
                              bool releasesDocument);
  // The end of a try that keeps the dialog: the container is let go, `text` shown, the
  // password box focused, and the program target deleted.
  void Refuse(std::optional<ContainerReader>& reader, const std::string& containerPath,
              const std::string& text);
  // Hides the dialog, opens the released document, waits for its application and protects the
  // document again; then ends the application.
  void OpenAndProtect(const std::string& containerPath, const std::string& releasedDocument,
                      const std::string& extension);
  // Chooses this run's number and claims its marker; the released document is then named
  // after the run.
  void ClaimRun();
  // Writes this run's recovery record for the document `documentName` that it is about to
  // release, trying again a few times; false when the run has no record.
  bool WriteRunRecord(const std::string& containerPath,
                      const std::optional<ContainerFingerprint>& releasedVersion,
                      const std::string& documentName);
  // Deletes what a release that did not end wrote: the document, and the run's record.
  void DiscardRelease(const std::string& releasedDocument);
  // Opens the released document with the application of `extension` and waits until it is
  // done with; false when it was not opened (no extension, or the application did not start).
  bool OpenReleasedDocument(const std::string& releasedDocument, const std::string& extension);
  // Waits until the editor is done with the document when one other than the application
  // waited for may have it; the document is then deleted when its container holds it already,
  // and looked for again a while for a late save. Otherwise the write-back that follows deals
  // with it.
  void FinishWhenEditorDone(EditorWatch& watch, bool editorElsewhere);
  // True when the container has the version that the run last put there (or released) and
  // holds exactly the waiting document.
  bool ContainerHoldsWaitingDocument();
  // Looks whether the container can take the edits back; when its rights refuse (a read-only
  // file, a share that refuses deletes), the user is told at once, and saves are no longer
  // tried into it.
  void CheckContainerTakesEdits();
  // How the container's replace would fare now (FileSystem::ProbeReplace).
  FileError ProbeContainer();
  // While another program holds the container (a sync client uploading the last checkpoint, a
  // scanner), the write-back waits for it a while, watching the document meanwhile.
  void WaitWhileContainerHeld(EditorWatch& watch);
  // Protects the waiting document again as it is now, keeping it: a save noticed while an
  // editor may still have it; whether the container now holds it, or it should be tried later.
  SaveProtection ProtectSave();
  // The waiting document, with the container's path and version from the run's record.
  ReleasedDocument WaitingDocument() const;
  // True while another process has the released document open.
  bool DocumentHeld(const std::string& releasedDocument);
  // Protects the document that the run waits for again, once, and says where the edits went;
  // a fault is shown and the edits are kept. True when they were kept in a file of another name.
  bool ProtectWaitingDocument();
  // After the edits were kept elsewhere: a late save of the document by an editor other than
  // the application waited for is protected or kept as well.
  void KeepLateSaves(const std::string& releasedDocument);
  // Names each place that the edits are about to be kept in, in the run's record first.
  BeforeKeeping NameKeptPlace();
  // The edits stay in this run's released document: it is not deleted, and the run's record
  // tells later starts to leave it alone.
  void LeaveEditsInPlace();
  // True when no file of this run that may hold edits is left beside its record, as a listing
  // that shows the record says.
  bool OnlyRecordLeft();
  // The common end of a run that released its document: protects what the editor saved beside
  // it, removes what it made and ends the application.
  void EndRun(const std::string& containerPath, const std::string& releasedDocument);
  // Protects each file that the editor saved beside the released document under another name
  // into a container beside `containerPath`, and says where each went; true when one stays
  // where it was saved.
  bool ProtectSavedBeside(const std::string& containerPath);

  Platform platform_;
  Dialog& dialog_;
  const TPasswordKey& passwordKey_;
  // The folder where the run releases its document; chosen at the first right password.
  std::string releaseDirectory_;
  // The name (without extension) under which the run releases its document, and the marker
  // that keeps another start's sweep away from it while this run lives.
  std::string releasedDocumentName_{kReleasedDocumentName};
  std::optional<uint32_t> run_;
  std::unique_ptr<RunMarker> runMarker_;
  // The recovery record of this run, and where it lies (empty when the run keeps none). The
  // record holds the run's one copy of the container's path and of the version that the run
  // released or last put in place.
  RecoveryRecord record_;
  std::string recordPath_;
  // The container's stored-password text, byte for byte, and its stored name, which protecting
  // the document again stores again.
  std::string storedPassword_;
  std::string storedName_;
  // The released document's path while its application has it.
  std::optional<std::string> waiting_;
  bool editsLeftInPlace_ = false;
  // An editor other than the application waited for may have the document.
  bool editorElsewhere_ = false;
  // The document was looked for again a while after its last deletion, and did not come back.
  bool lateSaveWatched_ = false;
  // The container's rights refuse its replace: no save goes into it.
  bool containerUnwritable_ = false;
  // A checkpoint is writing the document's new container.
  bool checkpointing_ = false;
  bool sessionEnded_ = false;
};

}  // namespace selko

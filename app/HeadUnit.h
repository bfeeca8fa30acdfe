// The password form: its event handlers and the flows that they run. The window (app/win32)
// turns user events into calls of these handlers; everything here reaches the system through
// the platform seam and the dialog, so it runs natively in tests as well.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/RecoveryRecord.h"
#include "cipher/PasswordKey.h"
#include "formats/Container.h"
#include "platform/Platform.h"

namespace selko {

class TPasswordForm {
 public:
  TPasswordForm(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey);

  // Event handlers.
  void FormCreate();
  void FormShow();
  void OKButtonClick();
  void CancelButtonClick();
  void PasswordLabeledEditKeyPress(char& key);
  // The session ends (the user logs off, the system shuts down). A document whose application
  // the run waits for is protected again when no other process holds it; otherwise it stays
  // where it is, for the next start. Then the application ends. Runs while a flow waits, from
  // inside the wait; the flow then ends without touching the document again.
  void EndSession();

  // Starts `commandLine` as a new process, waiting for it when `wait` is set. True when the
  // call ran to its end, also when the system did not start the process; false only when a
  // fault arose inside.
  bool RunProcess(const std::string& commandLine, bool wait);
  // The same, and `start` tells whether the system started the process, and if not, why. A
  // program named without a folder is looked for in the system's folders and PATH alone and
  // started by the path found; the command line itself goes to the process unchanged.
  bool RunProcess(const std::string& commandLine, bool wait, ProcessStart& start);

  // The stored-password text of `password` under the configured key, and back.
  void EncodePassword(const std::string& password, std::string& result) const;
  void DecodePassword(const std::string& stored, std::string& result) const;

  // The modes of ReadContainer; any mode other than kPasswordMode extracts.
  static constexpr int32_t kPasswordMode = 0;
  static constexpr int32_t kExtractMode = 1;

  // Password mode gives the decoded stored password, extract mode kReleasedProgramResult or
  // kReleasedDocumentPrefix and the released document's path (formats/NameRules.h); either
  // gives the reader's failure text instead when it fails.
  std::string ReadContainer(const std::string& containerPath, const std::string& programPath,
                            int32_t mode);
  bool WriteContainer(const std::string& sourcePath, const std::string& containerPath,
                      const std::string& storedPassword);

  bool ProtectFile(const std::string& path, const std::string& password);

  const std::string& DocumentPath() const { return documentPath_; }
  const std::string& StoredFileName() const { return storedFileName_; }
  void SetStoredFileName(std::string name) { storedFileName_ = std::move(name); }

 private:
  // What ReadContainer reads, as the reader gives it: the stored password not yet decoded, the
  // released document's path as a field. A released program's stream is handed over to
  // `heldProgram`, still open, when it is given.
  ContainerReadResult ReadContainerResult(const std::string& containerPath,
                                          const std::string& programPath, ContainerMode mode,
                                          std::unique_ptr<Stream>* heldProgram = nullptr);
  // Where the edits of a write-back went.
  struct WriteBack {
    enum class Outcome {
      InContainer,       // the container now holds them
      NothingToWrite,    // the document was left empty: the container keeps its content
      Kept,              // they could not go back and are kept under `keptPath`
      ContainerChanged,  // the container changed since the release; kept under `keptPath`
    } outcome;
    std::string keptPath;
  };
  enum class Placed { InPlace, ContainerChanged, Failed };

  // The folder where extract mode releases a document: `releaseDirectory_`, or the module's.
  std::string ReleaseDirectory();
  void UnlockProgram();
  void UnlockDocument(const std::string& containerPath);
  // Chooses this run's number and claims its marker; the released document is then named
  // after the run.
  void ClaimRun();
  // Opens the released document with the application of `extension` and waits until it is
  // done with; false when it was not opened (no extension, or the application did not start).
  bool OpenReleasedDocument(const std::string& releasedDocument, const std::string& extension);
  // Protects the document again into `containerPath`, provided that the container still has
  // `releasedStamp`; the document is deleted only once its content is in the container.
  WriteBack ProtectAgain(const std::string& containerPath, const std::string& releasedDocument,
                         const std::string& password, const FileStamp& releasedStamp);
  // Puts the whole container `newContainer` in place of `containerPath`, flushed and read back
  // first, when the container still has `releasedStamp`.
  Placed PutInPlace(const std::string& newContainer, const std::string& containerPath,
                    const FileStamp& releasedStamp);
  // Moves, or else copies, a file that holds the user's edits to "SelkoRecovered<n>" and
  // `extension` in `directory`, the folder of the released document, which the start-up sweep
  // leaves alone; that name, or nullopt when none could be had.
  std::optional<std::string> KeepElsewhere(const std::string& path, const std::string& extension,
                                           const std::string& directory);
  // Where the edits in the released document are kept: elsewhere when possible, otherwise the
  // document itself; nullopt when it is gone.
  std::optional<std::string> KeepEdits(const std::string& releasedDocument);
  // The edits stay in this run's released document: it is not deleted, and the run's record
  // tells later starts to leave it alone.
  void LeaveEditsInPlace();
  // The start-up sweep of released documents of runs that have ended, beside the module and in
  // the per-user folder; edits found there go back into their containers or are kept, and the
  // user is told where.
  void SweepReleasedDocuments();
  // The same sweep in one folder that releases documents.
  void SweepReleaseDirectory(const std::string& directory);
  // Recovers the run `run` from its record; adds the names in `directory` that must stay.
  void RecoverRun(const std::string& directory, uint32_t run, std::vector<std::string>& staying);
  // True while another process has the released document open.
  bool DocumentHeld(const std::string& releasedDocument);
  // Protects the document that the run waits for again, once, and says where the edits went;
  // a fault is shown and the edits are kept.
  void ProtectWaitingDocument();
  // The common end of a document run that released its document: removes what it made and
  // ends the application.
  void EndDocumentRun(const std::string& containerPath, const std::string& releasedDocument);

  Platform platform_;
  Dialog& dialog_;
  TPasswordKey passwordKey_;
  std::string documentPath_;
  std::string storedFileName_;
  bool editsLeftInPlace_ = false;
  // The recovery record of this run, and where it lies; empty when the run keeps none.
  RecoveryRecord record_;
  std::string recordPath_;
  // The released document while its application has it, with what protecting it again needs.
  struct WaitingDocument {
    std::string containerPath;
    std::string releasedDocument;
    std::string password;
    FileStamp releasedStamp;
  };
  std::optional<WaitingDocument> waiting_;
  bool sessionEnded_ = false;
  // The name (without extension) under which extract mode releases a document, and the
  // marker that keeps another start's sweep away from it while this run lives.
  std::string releasedDocumentName_{kReleasedDocumentName};
  // The folder where extract mode releases a document; the module's directory when empty.
  std::string releaseDirectory_;
  std::unique_ptr<RunMarker> runMarker_;
};

}  // namespace selko

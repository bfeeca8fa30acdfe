// The password form: its event handlers and the operations that its window and tools call. The
// window (app/win32) turns user events into calls of these handlers; each handler hands its
// work to a unit of its own (the document run, the program run, the start-up recovery, the
// launcher, ProtectFile), and everything reaches the system through the platform seam and the
// dialog, so it runs natively in tests as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/Dialog.h"
#include "app/DocumentRun.h"
#include "cipher/PasswordKey.h"
#include "platform/Platform.h"

namespace selko {

class TPasswordForm {
 public:
  TPasswordForm(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey);
  // The document run refers to the form's key.
  TPasswordForm(const TPasswordForm&) = delete;
  TPasswordForm& operator=(const TPasswordForm&) = delete;

  // Event handlers.
  void FormCreate();
  void FormShow();
  void OKButtonClick();
  void CancelButtonClick();
  void PasswordLabeledEditKeyPress(char& key);
  // The session ends (the user logs off, the system shuts down); see DocumentRun::EndSession.
  void EndSession();

  // Starts `commandLine` as a new process, waiting for it when `wait` is set. True when the call
  // ran to its end, also when the system did not start the process; false only when a fault
  // arose inside.
  bool RunProcess(const std::string& commandLine, bool wait);
  // The same, and `start` tells whether the system started the process, and if not, why
  // (app/Launcher.h).
  bool RunProcess(const std::string& commandLine, bool wait, ProcessStart& start);

  // The stored-password text of `password` under the configured key, and back.
  void EncodePassword(const std::string& password, std::string& result) const;
  void DecodePassword(const std::string& stored, std::string& result) const;

  // The modes of ReadContainer; any mode other than kPasswordMode extracts.
  static constexpr int32_t kPasswordMode = 0;
  static constexpr int32_t kExtractMode = 1;

  // Password mode gives the decoded stored password, extract mode kReleasedProgramResult or
  // kReleasedDocumentPrefix and the released document's path (app/RunFiles.h); either
  // gives the reader's failure text instead when it fails, in code page 936 like a password (a
  // path in it with characters that code page 936 lacks shows '?' for them). Extract mode
  // releases a document into the per-user folder (app/ReleaseFolder.h; kNoPrivateFolder without
  // one), a program to `programPath`. Sets the stored file name once the header was read.
  std::string ReadContainer(const std::string& containerPath, const std::string& programPath,
                            int32_t mode);
  // Writes a container of `sourcePath`, storing the stored file name (the source path when it
  // is empty) and `storedPassword` unchanged (formats/Container.h).
  bool WriteContainer(const std::string& sourcePath, const std::string& containerPath,
                      const std::string& storedPassword);

  bool ProtectFile(const std::string& path, const std::string& password);

  const std::string& DocumentPath() const { return documentPath_; }
  // The name that the last ReadContainer found, and that WriteContainer and ProtectFile store.
  const std::string& StoredFileName() const { return storedFileName_; }
  void SetStoredFileName(std::string name) { storedFileName_ = std::move(name); }

 private:
  Platform platform_;
  Dialog& dialog_;
  TPasswordKey passwordKey_;
  // The container named on the command line; empty in program mode.
  std::string documentPath_;
  // In program mode, the module's own executable, which carries the program's container: held
  // from the dialog's showing, so that the file read when the user has typed the password is
  // the one that was started, not one put under its name meanwhile.
  std::unique_ptr<Stream> executable_;
  std::string storedFileName_;
  DocumentRun documentRun_;
};

}  // namespace selko

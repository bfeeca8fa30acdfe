// The password form: its event handlers. The window (app/win32) turns user events into calls of
// these handlers; each handler hands its work to a unit of its own (the document run, the
// program run, the start-up recovery), and everything reaches the system through the platform
// seam and the dialog, so it runs natively in tests as well.
#pragma once

#include <memory>
#include <string>

#include "app/document/DocumentRun.h"
#include "app/run/Dialog.h"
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

  const std::string& DocumentPath() const { return documentPath_; }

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
  DocumentRun documentRun_;
};

}  // namespace selko

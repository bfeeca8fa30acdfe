// What the flows ask of the password dialog's window. app/win32 implements it with the real
// window; tests use a recording fake.
#pragma once

#include <memory>
#include <string>

#include "formats/Progress.h"

namespace selko {

// Texts shown (errors, notices, questions, the font's name) are UTF-8.
class Dialog {
 public:
  virtual ~Dialog() = default;
  // The password box's text in code page 936, the encoding of the stored password; a character
  // that code page 936 cannot hold reads as '?'.
  virtual std::string PasswordText() = 0;
  // A modal error box owned by the dialog, caption "Selko", error icon, one OK button.
  virtual void ShowError(const std::string& text) = 0;
  // A modal information box owned by the dialog, caption "Selko", one OK button; returns when
  // the user has closed it.
  virtual void ShowNotice(const std::string& text) = 0;
  // A modal warning box owned by the dialog, caption "Selko", the buttons Yes and No with No as
  // the default; true when the user chose Yes.
  virtual bool AskWarning(const std::string& text) = 0;
  // The application's standard error box for a fault: the fault's text, the application title
  // as caption, error icon, one OK button.
  virtual void ShowFault(const std::string& text) = 0;
  virtual void FocusPassword() = 0;
  // Hides the dialog; it takes no input from then on.
  virtual void Hide() = 0;
  // Long work on the files begins; it ends when the returned object goes. Meanwhile the
  // controls take no input, and the object, told the progress, keeps the windows answering and,
  // once the work has lasted about a second, shows how far it has got.
  virtual std::unique_ptr<Progress> BeginWork() = 0;
  // Closes the dialog, and so the application.
  virtual void Close() = 0;
  // Ends the application once the running handler has returned.
  virtual void Terminate() = 0;
  // Handles the window messages that are waiting.
  virtual void ProcessMessages() = 0;
  // Opens `document` with the shell's default verb, owned by the dialog, and waits for the
  // process that the shell started, handling window messages meanwhile; the wait ends early
  // when the application is told to end. False when the shell gave no process to wait for.
  virtual bool OpenWithShellAndWait(const std::string& document) = 0;
  // Replaces the name of the font that the dialog and its controls use.
  virtual void SetFontName(const std::string& name) = 0;
};

}  // namespace selko

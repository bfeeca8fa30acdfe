// What the flows ask of the password dialog's window. app/win32 implements it with the real
// window; tests use a recording fake.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "formats/Progress.h"
#include "platform/Platform.h"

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
  // The same box, which also closes by itself: `shown` is called about every half second while
  // the box is shown, and once it returns false the box closes. Returns when the box has closed,
  // either way; a fault that `shown` raises closes the box and is raised from here.
  virtual void ShowNoticeWhile(const std::string& text, std::function<bool()> shown) = 0;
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
  // Opens `document` with the shell's default verb, owned by the dialog, in the document's
  // folder. The process that the shell started; nullptr when it gave none (it handed the
  // document to an application that runs already) or did not open the document.
  virtual std::unique_ptr<StartedProcess> OpenWithShell(const std::string& document) = 0;
  // Replaces the name of the font that the dialog and its controls use.
  virtual void SetFontName(const std::string& name) = 0;
};

}  // namespace selko

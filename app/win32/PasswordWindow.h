// The password dialog's real window: it lays out the controls, turns user events into calls of
// TPasswordForm's handlers, and implements what the flows ask of the dialog.
#pragma once

#include <memory>
#include <string>

#include "app/PasswordForm.h"
#include "app/run/Dialog.h"
#include "platform/win32/ScopedHandle.h"

namespace selko {

// Control identifiers; the end-to-end tests find the controls by them. They avoid IDOK and
// IDCANCEL, which the dialog manager sends for Enter and Escape.
enum ControlId : int {
  kPasswordEditId = 101,
  kOKButtonId = 102,
  kCancelButtonId = 103,
  kLabel1Id = 104,
  kPasswordLabelId = 105,
  kImage1Id = 106,
};

class PasswordWindow final : public Dialog {
 public:
  PasswordWindow(HINSTANCE instance, HWND applicationWindow, Platform platform,
                 const TPasswordKey& passwordKey);
  ~PasswordWindow() override;
  PasswordWindow(const PasswordWindow&) = delete;
  PasswordWindow& operator=(const PasswordWindow&) = delete;

  // Runs FormCreate, FormShow, shows the dialog and processes messages until the application
  // ends.
  void Run();

  // Dialog
  std::string PasswordText() override;
  void ShowError(const std::string& text) override;
  void ShowNotice(const std::string& text) override;
  void ShowNoticeWhile(const std::string& text, std::function<bool()> shown) override;
  bool AskWarning(const std::string& text) override;
  void ShowFault(const std::string& text) override;
  void FocusPassword() override;
  void Hide() override;
  std::unique_ptr<Progress> BeginWork() override;
  void Close() override;
  void Terminate() override;
  void ProcessMessages() override;
  void SetFontName(const std::string& name) override;
  std::unique_ptr<StartedProcess> OpenWithShell(const std::string& document) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data);
  // The messages of the session's end, which the dialog and the application window both get.
  LRESULT HandleSessionMessage(UINT message, WPARAM wParam);
  class Work;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void ScaleToDpi(const std::wstring& faceName);
  void ApplyFont(const std::wstring& faceName);
  void LayOut();
  // A length of the design at the dialog's DPI.
  int Scaled(int pixels) const;
  // The window's size for the designed client area at `dpi`.
  SIZE FrameSize(int dpi) const;
  bool Dispatch(UINT message, const MSG& msg);
  // Runs a handler; a fault that it lets through is shown in the standard error box, and the
  // dialog stays usable.
  template <typename Handler>
  void Guarded(Handler&& handler);
  // Runs the handler of a user event, unless a handler is running already: a flow handles the
  // window messages while it waits or works, and the dialog's events must not start another.
  template <typename Handler>
  void UserEvent(Handler&& handler);
  void EnableControls(bool enable);

  HINSTANCE instance_;
  HWND applicationWindow_;
  HWND window_ = nullptr;
  HWND passwordEdit_ = nullptr;
  HWND passwordLabel_ = nullptr;
  HWND label1_ = nullptr;
  HWND image1_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  HWND focusedControl_ = nullptr;
  // The window is destroyed in the destructor, before the font and the icon that it shows.
  ScopedFont font_;
  ScopedIcon dialogIcon_;
  std::wstring faceName_;
  // The DPI of the monitor that shows the dialog.
  int dpi_ = 96;
  bool terminating_ = false;
  bool handlerRunning_ = false;
  struct ReleaseInterface {
    void operator()(IUnknown* object) const { object->Release(); }
  };
  // The application's taskbar button, which shows the progress of long work; null where the
  // system has none.
  std::unique_ptr<ITaskbarList3, ReleaseInterface> taskbar_;
  std::unique_ptr<TPasswordForm> form_;
};

// The standard error box for a fault that no handler caught.
void ShowFault(HWND owner, const std::string& text);
// Extra message box styles for a box owned by `owner`: a hidden owner gives the box no place on
// the screen's top, so the box asks for the foreground itself.
UINT OwnerStyles(HWND owner);

}  // namespace selko

#include "app/win32/PasswordWindow.h"

#include <cwchar>
#include <exception>
#include <utility>

#include "app/DialogGeometry.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "platform/TextEncoding.h"
#include "platform/win32/MessageWait.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32StartedProcess.h"
#include "resources/ResourceIds.h"

namespace selko {
namespace {

constexpr wchar_t kWindowClass[] = L"TPasswordForm";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A modal frame keeps the icon out of the caption.
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// Sent before WM_DPICHANGED from Windows 10 1703 on; the headers name it only for that system.
constexpr UINT kGetDpiScaledSizeMessage = 0x02E4;
constexpr int kFontHeight = -12;
constexpr int kClientWidth = 366;
constexpr int kClientHeight = 135;
// Work that ends sooner than this shows no progress.
constexpr DWORD kProgressDelayMilliseconds = 1000;
// How often a notice that closes by itself asks whether it is still to be shown.
constexpr UINT kNoticeAskMilliseconds = 500;

SIZE TextExtent(HWND control, HFONT font) {
  wchar_t text[256];
  int length = GetWindowTextW(control, text, 256);
  SIZE size{0, 0};
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

// A function of user32 that older systems lack, or null there.
template <typename Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The DPI at which the window is drawn: its monitor's from Windows 10 1607 on, the system's
// before.
int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  return dpi ? static_cast<int>(dpi) : SystemDpi();
}

ScreenRect ScreenRectOf(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The work area of the monitor that the user looks at, where Windows places its own dialogs:
// the one that holds the foreground window, or the cursor when no window has the foreground.
ScreenRect WorkAreaInView() {
  HMONITOR monitor = nullptr;
  if (HWND foreground = GetForegroundWindow()) {
    monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
  } else {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  }
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) return ScreenRectOf(info.rcWork);
  RECT primary{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
  return ScreenRectOf(primary);
}

}  // namespace

UINT OwnerStyles(HWND owner) {
  return owner && IsWindowVisible(owner) ? 0 : MB_SETFOREGROUND;
}

void ShowFault(HWND owner, const std::string& text) {
  MessageBoxW(owner, WideForDisplay(text).c_str(), WideForDisplay(texts::kApplicationTitle).c_str(),
              MB_ICONERROR | MB_OK | OwnerStyles(owner));
}

PasswordWindow::PasswordWindow(HINSTANCE instance, HWND applicationWindow, Platform platform,
                               const TPasswordKey& passwordKey)
    : instance_(instance), applicationWindow_(applicationWindow) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);

  // The window learns its monitor's DPI only once it is there: it is made at the system's DPI on
  // the monitor in view, and sized again when that monitor has another.
  const ScreenRect workArea = WorkAreaInView();
  auto centred = [&] {
    const SIZE frame = FrameSize(dpi_);
    return CentredInWorkArea(frame.cx, frame.cy, workArea);
  };
  dpi_ = SystemDpi();
  ScreenRect place = centred();
  window_ = CreateWindowExW(kExStyle, kWindowClass, WideForDisplay(texts::kDialogCaption).c_str(),
                            kStyle, place.left, place.top, place.width, place.height,
                            applicationWindow_, nullptr, instance_, this);
  if (const int dpi = WindowDpi(window_); dpi != dpi_) {
    dpi_ = dpi;
    place = centred();
    SetWindowPos(window_, nullptr, place.left, place.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CreateControls();
  SetWindowSubclass(applicationWindow_, ApplicationProc, 0, reinterpret_cast<DWORD_PTR>(this));
  ITaskbarList3* taskbar = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&taskbar)))) {
    taskbar_.reset(taskbar);
    if (FAILED(taskbar_->HrInit())) taskbar_.reset();
  }
  form_ = std::make_unique<TPasswordForm>(platform, *this, passwordKey);
}

PasswordWindow::~PasswordWindow() {
  RemoveWindowSubclass(applicationWindow_, ApplicationProc, 0);
  if (window_) DestroyWindow(window_);
}

int PasswordWindow::Scaled(int pixels) const {
  return ScaledFromDesign(pixels, dpi_);
}

SIZE PasswordWindow::FrameSize(int dpi) const {
  RECT frame{0, 0, ScaledFromDesign(kClientWidth, dpi), ScaledFromDesign(kClientHeight, dpi)};
  // The frame's own measures follow the DPI too, where the system can tell them for one.
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&frame, kStyle, FALSE, kExStyle, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void PasswordWindow::CreateControls() {
  auto create = [&](const wchar_t* className, const std::string& text, DWORD style, DWORD exStyle,
                    int id) {
    return CreateWindowExW(exStyle, className, WideForDisplay(text).c_str(),
                           WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  };
  // Creation order is the tab order: the password box, OK, Cancel.
  image1_ = create(L"STATIC", "", SS_ICON | SS_REALSIZEIMAGE, 0, kImage1Id);
  label1_ = create(L"STATIC", texts::kPromptCaption, SS_LEFT | SS_NOPREFIX, 0, kLabel1Id);
  passwordLabel_ =
      create(L"STATIC", texts::kPasswordLabelCaption, SS_LEFT | SS_NOPREFIX, 0, kPasswordLabelId);
  passwordEdit_ = create(L"EDIT", "", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                         kPasswordEditId);
  okButton_ = create(L"BUTTON", texts::kOKCaption, WS_TABSTOP | BS_PUSHBUTTON, 0, kOKButtonId);
  cancelButton_ =
      create(L"BUTTON", texts::kCancelCaption, WS_TABSTOP | BS_PUSHBUTTON, 0, kCancelButtonId);

  SendMessageW(passwordEdit_, EM_SETPASSWORDCHAR, L'*', 0);
  SendMessageW(passwordEdit_, EM_SETLIMITTEXT, 0, 0);  // no limit but the system's
  SetWindowSubclass(passwordEdit_, EditProc, 0, reinterpret_cast<DWORD_PTR>(this));

  ScaleToDpi(WideForDisplay(texts::kFontSimSun));
}

// The icon and the font are made for the current DPI; the layout follows the font.
void PasswordWindow::ScaleToDpi(const std::wstring& faceName) {
  ScopedIcon icon(
      static_cast<HICON>(LoadImageW(instance_, IDI_DIALOG, IMAGE_ICON, Scaled(32), Scaled(32), 0)));
  if (icon) {
    SendMessageW(image1_, STM_SETICON, reinterpret_cast<WPARAM>(icon.Get()), 0);
    // The control no longer shows the previous icon.
    dialogIcon_ = std::move(icon);
  }
  ApplyFont(faceName);
}

void PasswordWindow::ApplyFont(const std::wstring& faceName) {
  ScopedFont font(CreateFontW(Scaled(kFontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName.c_str()));
  if (!font) return;
  faceName_ = faceName;
  for (HWND control : {label1_, passwordLabel_, passwordEdit_, okButton_, cancelButton_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
  // The controls no longer use the previous font.
  font_ = std::move(font);
  LayOut();
}

void PasswordWindow::LayOut() {
  auto place = [&](HWND control, int left, int top, int width, int height) {
    MoveWindow(control, left, top, width, height, TRUE);
  };
  place(image1_, Scaled(16), Scaled(16), Scaled(32), Scaled(32));
  // The labels take the size of their text in the current font.
  SIZE prompt = TextExtent(label1_, font_.Get());
  place(label1_, Scaled(64), Scaled(16), prompt.cx, prompt.cy);
  place(passwordEdit_, Scaled(64), Scaled(52), Scaled(269), Scaled(20));
  // The password box's label sits above it with a spacing of 3 pixels.
  SIZE label = TextExtent(passwordLabel_, font_.Get());
  place(passwordLabel_, Scaled(64), Scaled(52) - label.cy - Scaled(3), label.cx, label.cy);
  place(okButton_, Scaled(172), Scaled(98), Scaled(75), Scaled(25));
  place(cancelButton_, Scaled(258), Scaled(98), Scaled(75), Scaled(25));
}

template <typename Handler>
void PasswordWindow::Guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& fault) {
    selko::ShowFault(window_, fault.what());
  } catch (...) {
    selko::ShowFault(window_, "Unknown error");
  }
}

template <typename Handler>
void PasswordWindow::UserEvent(Handler&& handler) {
  if (handlerRunning_) return;
  handlerRunning_ = true;
  Guarded(handler);
  handlerRunning_ = false;
}

void PasswordWindow::Run() {
  Guarded([&] { form_->FormCreate(); });
  Guarded([&] { form_->FormShow(); });
  if (!terminating_) {
    ShowWindow(applicationWindow_, SW_SHOWNOACTIVATE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    SetFocus(passwordEdit_);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK PasswordWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<PasswordWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<PasswordWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT PasswordWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == BN_CLICKED && id == kOKButtonId) {
        UserEvent([&] { form_->OKButtonClick(); });
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && id == kCancelButtonId) {
        UserEvent([&] { form_->CancelButtonClick(); });
        return 0;
      }
      // The dialog manager sends IDOK for Enter on a focused button, which presses it as
      // usual; neither button is the default or the cancel button, so Escape (IDCANCEL) and
      // Enter elsewhere do nothing.
      if (id == IDOK) {
        HWND focus = GetFocus();
        if (focus == okButton_ || focus == cancelButton_) SendMessageW(focus, BM_CLICK, 0, 0);
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The window keeps the focused control across a message box or a switch to another
      // window, as a dialog does.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) focusedControl_ = focus;
      } else {
        SetFocus(focusedControl_ && IsWindow(focusedControl_) ? focusedControl_ : passwordEdit_);
      }
      return 0;
    case kGetDpiScaledSizeMessage: {
      // The suggested rectangle of WM_DPICHANGED gets the size of the layout at the new DPI,
      // rather than the old size stretched.
      *reinterpret_cast<SIZE*>(lParam) = FrameSize(LOWORD(wParam));
      return TRUE;
    }
    case WM_DPICHANGED: {
      dpi_ = LOWORD(wParam);
      ScaleToDpi(faceName_);
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE:
      // While a flow runs the module must not end under it: it ends when the flow has done.
      if (!handlerRunning_) DestroyWindow(window_);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      return HandleSessionMessage(message, wParam);
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

LRESULT PasswordWindow::HandleSessionMessage(UINT message, WPARAM wParam) {
  // The module never holds up the end of the session. The system may end the process as soon as
  // every window has answered WM_ENDSESSION, so the document is dealt with before the answer.
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (wParam && form_) Guarded([&] { form_->EndSession(); });
  return 0;
}

LRESULT CALLBACK PasswordWindow::ApplicationProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<PasswordWindow*>(data);
  switch (message) {
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      return self->HandleSessionMessage(message, wParam);
    case WM_CLOSE:
      // Closing the taskbar button closes the dialog, on the dialog's terms.
      if (self->window_) SendMessageW(self->window_, WM_CLOSE, 0, 0);
      return 0;
    default:
      return DefSubclassProc(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK PasswordWindow::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<PasswordWindow*>(data);
  // Enter must reach the password box as a character rather than be taken by the dialog
  // manager.
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* pending = reinterpret_cast<const MSG*>(lParam);
    if ((pending->message == WM_KEYDOWN || pending->message == WM_CHAR) &&
        pending->wParam == VK_RETURN)
      return DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTALLKEYS;
  }
  if (message == WM_CHAR) {
    char key = wParam < 128 ? static_cast<char>(wParam) : '\0';
    if (key == '\r') self->UserEvent([&] { self->form_->PasswordLabeledEditKeyPress(key); });
    // The key is not consumed: the box handles it as usual afterwards.
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, EditProc, 0);
  return DefSubclassProc(window, message, wParam, lParam);
}

std::string PasswordWindow::PasswordText() {
  int length = GetWindowTextLengthW(passwordEdit_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = GetWindowTextW(passwordEdit_, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  // Compared with the stored password, which is code page 936 whatever the system's code page.
  return CodePage936FromUtf8(Utf8FromWide(text));
}

void PasswordWindow::ShowError(const std::string& text) {
  MessageBoxW(window_, WideForDisplay(text).c_str(), WideForDisplay(texts::kMessageCaption).c_str(),
              MB_ICONERROR | OwnerStyles(window_));
}

void PasswordWindow::ShowNotice(const std::string& text) {
  MessageBoxW(window_, WideForDisplay(text).c_str(), WideForDisplay(texts::kMessageCaption).c_str(),
              MB_ICONINFORMATION | MB_OK | OwnerStyles(window_));
}

namespace {

// The notice that closes by itself, while it is shown; the module shows one at a time, on its one
// thread. The box is found as the system creates it, and asked about by a timer of the thread,
// whose messages the box's own modal loop dispatches.
struct SelfClosingNotice {
  std::function<bool()> shown;
  HWND box = nullptr;
  bool asking = false;
  bool closing = false;
  std::exception_ptr fault = nullptr;
};
SelfClosingNotice* theSelfClosingNotice = nullptr;

// The first dialog window that the thread creates while the hook is set is the message box.
LRESULT CALLBACK FindNoticeBox(int code, WPARAM wParam, LPARAM lParam) {
  SelfClosingNotice* notice = theSelfClosingNotice;
  if (code == HCBT_CREATEWND && notice && !notice->box) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[8] = {};
    if (GetClassNameW(window, className, 8) > 0 && std::wcscmp(className, L"#32770") == 0)
      notice->box = window;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A fault never passes through the system's call of the timer: it closes the box and is raised
// once the box has returned. The question is not asked again while it is being answered (its
// work handles the waiting messages, this timer's among them).
void CALLBACK AskNoticeShown(HWND, UINT, UINT_PTR, DWORD) {
  SelfClosingNotice* notice = theSelfClosingNotice;
  if (!notice || !notice->box || notice->asking || notice->closing) return;
  notice->asking = true;
  try {
    notice->closing = !notice->shown();
  } catch (...) {
    notice->fault = std::current_exception();
    notice->closing = true;
  }
  notice->asking = false;
  if (notice->closing && IsWindow(notice->box)) EndDialog(notice->box, IDOK);
}

}  // namespace

void PasswordWindow::ShowNoticeWhile(const std::string& text, std::function<bool()> shown) {
  SelfClosingNotice notice{std::move(shown)};
  SelfClosingNotice* const outer = std::exchange(theSelfClosingNotice, &notice);
  const HHOOK hook = SetWindowsHookExW(WH_CBT, FindNoticeBox, nullptr, GetCurrentThreadId());
  const UINT_PTR timer = SetTimer(nullptr, 0, kNoticeAskMilliseconds, AskNoticeShown);
  ShowNotice(text);
  if (timer) KillTimer(nullptr, timer);
  if (hook) UnhookWindowsHookEx(hook);
  theSelfClosingNotice = outer;
  if (notice.fault) std::rethrow_exception(notice.fault);
}

bool PasswordWindow::AskWarning(const std::string& text) {
  return MessageBoxW(window_, WideForDisplay(text).c_str(),
                     WideForDisplay(texts::kMessageCaption).c_str(),
                     MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2 | OwnerStyles(window_)) == IDYES;
}

void PasswordWindow::ShowFault(const std::string& text) {
  selko::ShowFault(window_, text);
}

void PasswordWindow::FocusPassword() {
  SetFocus(passwordEdit_);
}

void PasswordWindow::Hide() {
  ShowWindow(window_, SW_HIDE);
  EnableWindow(window_, FALSE);
}

void PasswordWindow::EnableControls(bool enable) {
  for (HWND control : {passwordEdit_, okButton_, cancelButton_}) EnableWindow(control, enable);
}

// Long work of a flow: the controls are disabled meanwhile, every report of progress lets the
// windows handle their messages (they paint and answer), and after a second the taskbar button
// shows how far the work has got.
class PasswordWindow::Work final : public Progress {
 public:
  explicit Work(PasswordWindow& window)
      : window_(window), focus_(GetFocus()), start_(GetTickCount()) {
    window_.EnableControls(false);
  }
  ~Work() override {
    if (showing_) window_.taskbar_->SetProgressState(window_.applicationWindow_, TBPF_NOPROGRESS);
    window_.EnableControls(true);
    // Disabling the focused control took the focus away; a dialog still in use gets it back.
    if (focus_ && IsWindowVisible(window_.window_) && IsChild(window_.window_, focus_))
      SetFocus(focus_);
  }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  void Advance(int64_t done, int64_t total) override {
    if (!showing_ && window_.taskbar_ && GetTickCount() - start_ >= kProgressDelayMilliseconds)
      showing_ = true;
    if (showing_)
      window_.taskbar_->SetProgressValue(window_.applicationWindow_, static_cast<ULONGLONG>(done),
                                         static_cast<ULONGLONG>(total));
    HandleWaitingMessages(window_.window_);
  }

 private:
  PasswordWindow& window_;
  HWND focus_;
  DWORD start_;
  bool showing_ = false;
};

std::unique_ptr<Progress> PasswordWindow::BeginWork() {
  return std::make_unique<Work>(*this);
}

void PasswordWindow::Close() {
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

void PasswordWindow::Terminate() {
  terminating_ = true;
  PostQuitMessage(0);
}

void PasswordWindow::ProcessMessages() {
  HandleWaitingMessages(window_);
}

// The application starts in the document's folder, as one started from an open command does.
std::unique_ptr<StartedProcess> PasswordWindow::OpenWithShell(const std::string& document) {
  // A name that is not UTF-8 names no document: the shell is not asked, as for a name that it
  // refuses.
  const auto file = WideFromUtf8(document);
  const auto folder = WideFromUtf8(DirectoryOf(document));
  if (!file || !folder) return nullptr;
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS;
  execute.hwnd = window_;
  execute.lpFile = file->c_str();
  execute.lpDirectory = folder->empty() ? nullptr : folder->c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) return nullptr;
  return OwnStartedProcess(execute.hProcess);
}

void PasswordWindow::SetFontName(const std::string& name) {
  ApplyFont(WideForDisplay(name));
}

}  // namespace selko

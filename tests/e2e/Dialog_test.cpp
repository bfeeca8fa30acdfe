// The password dialog of the module started without an argument, driven through its windows:
// layout, texts, focus, keys, and the ways of closing it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "driver/UiDriver.h"
#include "support/Expectations.h"
#include "support/ModuleCopy.h"
#include "support/RegistryKey.h"

namespace selko::e2e {
namespace {

constexpr int kDesignedClientWidth = 366;
constexpr int kDesignedClientHeight = 135;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    process_.emplace(module_.Start());
    dialog_ = WaitForDialog(*process_);
    ASSERT_NE(dialog_, nullptr) << "the password dialog did not appear";
  }

  HWND ControlOf(int id) const {
    HWND control = Control(dialog_, id);
    EXPECT_NE(control, nullptr) << "no control with identifier " << id;
    return control;
  }

  // The release failure of the bare module: it carries no protected program behind itself.
  std::string ReleaseFailureText() const {
    return "错误！Selko释放加密文件失败，“" + Utf8(module_.ExePath()) + "”可能已被损坏。";
  }

  // Moves the focus from `from` to the next control with Tab and waits for it there. Input is
  // handled in order, so once the focus has moved, everything posted before has been handled.
  void TabFrom(HWND from, HWND expectedNext) const {
    PressKey(from, VK_TAB);
    ASSERT_TRUE(GetsFocus(expectedNext)) << "after Tab on " << Describe(from);
  }

  ModuleCopy module_;
  std::optional<Process> process_;
  HWND dialog_ = nullptr;
};

TEST_F(DialogTest, CaptionIsPasswordConfirmationAndTaskbarEntryIsApplicationTitle) {
  EXPECT_EQ(Utf8(WindowText(dialog_)), kDialogCaption);
  HWND application = GetWindow(dialog_, GW_OWNER);
  ASSERT_NE(application, nullptr) << "the dialog has no owner window";
  EXPECT_EQ(Utf8(WindowText(application)), kApplicationTitle);
}

TEST_F(DialogTest, HasFixedDialogBorderWithCloseBoxOnly) {
  const LONG_PTR style = Style(dialog_);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the dialog can be resized";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(ExtendedStyle(dialog_) & WS_EX_DLGMODALFRAME) << "the caption shows an icon";
}

// Wine shows one monitor, whose work area is the whole screen: the choice of the monitor is
// proved by the native tests of the placement's arithmetic.
TEST_F(DialogTest, IsCentredOnTheWorkAreaOfItsMonitor) {
  RECT window{};
  ASSERT_TRUE(GetWindowRect(dialog_, &window));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog_, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& area = monitor.rcWork;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  EXPECT_NEAR(window.left, area.left + (area.right - area.left - width) / 2, 1);
  EXPECT_NEAR(window.top, area.top + (area.bottom - area.top - height) / 2, 1);
}

// The layout is designed at 96 dots per inch for a font whose characters are 12 pixels high;
// at another screen resolution the module scales the dialog and its controls by the screen's
// dots per inch over 96. At the designed resolution every rectangle must match to the pixel,
// otherwise to within the pixel that rounding may cost.
constexpr int kDesignedDpi = 96;

struct Layout {
  double scaleX = 1;
  double scaleY = 1;
  bool designed = true;
};

Layout LayoutAt(int dpi) {
  Layout layout;
  layout.scaleX = layout.scaleY = static_cast<double>(dpi) / kDesignedDpi;
  layout.designed = dpi == kDesignedDpi;
  return layout;
}

Layout ScreenLayout() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return LayoutAt(dpi);
}

TEST_F(DialogTest, ClientAreaHasDesignedSizeAtDesignedMetrics) {
  const RECT client = ClientRect(dialog_);
  const Layout layout = ScreenLayout();
  EXPECT_EQ(client.right, std::lround(kDesignedClientWidth * layout.scaleX));
  EXPECT_EQ(client.bottom, std::lround(kDesignedClientHeight * layout.scaleY));
  RecordProperty("ClientArea", std::to_string(client.right) + "x" + std::to_string(client.bottom));
}

// The labels take the size of their text in the dialog's font: the designed sizes below are
// those of the designed font, "宋体" at 12 pixels. Systems from Windows Vista on show the dialog
// in "微软雅黑", whose text is larger; the password box's label then grows upwards, keeping its
// spacing of 3 pixels above the box.
enum class Sizing { Fixed, ToText };
enum class Placement { AtTop, AbovePasswordBox };

struct ControlCase {
  const char* name;
  int id;
  const wchar_t* className;
  int left, top, width, height;
  std::string_view text;
  Sizing sizing = Sizing::Fixed;
  Placement placement = Placement::AtTop;
};

const ControlCase kControls[] = {
    {"Image1", kImage1Id, L"Static", 16, 16, 32, 32, ""},
    {"Label1", kLabel1Id, L"Static", 64, 16, 120, 12, "此文件被设置了密码。", Sizing::ToText},
    {"password label", kPasswordLabelId, L"Static", 64, 37, 72, 12, "请输入密码：", Sizing::ToText,
     Placement::AbovePasswordBox},
    {"PasswordLabeledEdit", kPasswordEditId, L"Edit", 64, 52, 269, 20, ""},
    {"OKButton", kOKButtonId, L"Button", 172, 98, 75, 25, "确定"},
    {"CancelButton", kCancelButtonId, L"Button", 258, 98, 75, 25, "取消"},
};

constexpr int kDesignedFontHeight = 12;
constexpr int kLabelSpacing = 3;

// The extent of `text` in the font that the dialog uses on this system, at the given scale.
SIZE TextExtentInDialogFont(std::string_view text, double scale) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  const bool vistaOrLater = GetVersionExW(&version) && version.dwMajorVersion > 5;
  const std::wstring face = Wide(vistaOrLater ? "微软雅黑" : "宋体");
  // The font is deleted after the screen's context gave it back.
  struct ScreenFont {
    ScopedFont font;
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous;
    explicit ScreenFont(HFONT created) : font(created), previous(SelectObject(dc, created)) {}
    ~ScreenFont() {
      SelectObject(dc, previous);
      ReleaseDC(nullptr, dc);
    }
  } screen(CreateFontW(-static_cast<int>(std::lround(kDesignedFontHeight * scale)), 0, 0, 0,
                       FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str()));
  const std::wstring wide = Wide(text);
  SIZE extent{};
  GetTextExtentPoint32W(screen.dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  return extent;
}

void ExpectControlsAtDesignedRectangles(HWND dialog, const Layout& layout) {
  const int tolerance = layout.designed ? 0 : 1;
  const RECT passwordBox = ChildRect(Control(dialog, kPasswordEditId));
  for (const auto& control : kControls) {
    SCOPED_TRACE(control.name);
    HWND window = Control(dialog, control.id);
    EXPECT_NE(window, nullptr) << "no control with identifier " << control.id;
    if (window == nullptr) continue;
    const RECT rect = ChildRect(window);
    long width = std::lround(control.width * layout.scaleX);
    long height = std::lround(control.height * layout.scaleY);
    if (control.sizing == Sizing::ToText) {
      const SIZE text = TextExtentInDialogFont(control.text, layout.scaleY);
      width = text.cx;
      height = text.cy;
    }
    long top = std::lround(control.top * layout.scaleY);
    if (control.placement == Placement::AbovePasswordBox) {
      top = passwordBox.top - std::lround(kLabelSpacing * layout.scaleY) - height;
    }
    EXPECT_NEAR(rect.left, std::lround(control.left * layout.scaleX), tolerance);
    EXPECT_NEAR(rect.top, top, tolerance);
    EXPECT_NEAR(rect.right - rect.left, width, tolerance);
    EXPECT_NEAR(rect.bottom - rect.top, height, tolerance);
  }
}

TEST_F(DialogTest, ControlsSitAtDesignedRectangles) {
  ExpectControlsAtDesignedRectangles(dialog_, ScreenLayout());
}

TEST_F(DialogTest, ControlsAreOfTheirKindAndCarryTheirTexts) {
  for (const auto& control : kControls) {
    SCOPED_TRACE(control.name);
    HWND window = ControlOf(control.id);
    if (window == nullptr) continue;
    EXPECT_EQ(ClassName(window), control.className);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Utf8(WindowText(window)), control.text);
  }
  EXPECT_EQ(Style(ControlOf(kImage1Id)) & SS_TYPEMASK, SS_ICON);
  // Neither button is the default button: Enter in the password box is the box's own.
  EXPECT_EQ(Style(ControlOf(kOKButtonId)) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_EQ(Style(ControlOf(kCancelButtonId)) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(DialogTest, PasswordBoxStartsEmptyAndShowsAsterisks) {
  HWND edit = ControlOf(kPasswordEditId);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(Style(edit) & ES_PASSWORD);
  EXPECT_EQ(Query(edit, WM_GETTEXTLENGTH), LRESULT{0});
  EXPECT_EQ(Query(edit, EM_GETPASSWORDCHAR), LRESULT{L'*'});
}

TEST_F(DialogTest, FocusStartsInPasswordBox) {
  EXPECT_TRUE(GetsFocus(ControlOf(kPasswordEditId)));
}

TEST_F(DialogTest, TabMovesThroughPasswordBoxOKAndCancelInTurn) {
  HWND edit = ControlOf(kPasswordEditId);
  HWND ok = ControlOf(kOKButtonId);
  HWND cancel = ControlOf(kCancelButtonId);
  ASSERT_TRUE(GetsFocus(edit));
  TabFrom(edit, ok);
  TabFrom(ok, cancel);
  TabFrom(cancel, edit);
}

TEST_F(DialogTest, EscapeLeavesDialogOpen) {
  HWND edit = ControlOf(kPasswordEditId);
  ASSERT_TRUE(GetsFocus(edit));
  PressKey(edit, VK_ESCAPE);
  TabFrom(edit, ControlOf(kOKButtonId));
  EXPECT_TRUE(process_->IsRunning());
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_FALSE(FindMessageBox(process_->Id()).has_value());
}

// Both ways of confirming reach the unlock; the bare module has nothing to release.
enum class Confirm { EnterInPasswordBox, OKButton };

const char* NameOf(Confirm confirm) {
  return confirm == Confirm::EnterInPasswordBox ? "EnterInPasswordBox" : "OKButton";
}

void PrintTo(Confirm confirm, std::ostream* out) {
  *out << NameOf(confirm);
}

class ConfirmTest : public DialogTest, public ::testing::WithParamInterface<Confirm> {};

TEST_P(ConfirmTest, ReachesUnlockWhichReportsReleaseFailureOnce) {
  HWND edit = ControlOf(kPasswordEditId);
  HWND ok = ControlOf(kOKButtonId);
  ASSERT_TRUE(GetsFocus(edit));
  TypeText(edit, L"secret");
  HWND confirmedFrom = edit;
  if (GetParam() == Confirm::EnterInPasswordBox) {
    PressKey(edit, VK_RETURN);
  } else {
    Click(ok);
    confirmedFrom = ok;
  }

  const auto box = WaitForMessageBox(process_->Id());
  ASSERT_TRUE(box.has_value()) << "no message box appeared";
  EXPECT_EQ(Utf8(box->caption), kMessageCaption);
  EXPECT_EQ(Utf8(box->text), ReleaseFailureText());
  EXPECT_EQ(GetWindow(box->window, GW_OWNER), dialog_) << "the box is not owned by the dialog";
  ASSERT_TRUE(DismissMessageBox(box->window));

  // The dialog stays for another attempt, with the focus where it was.
  EXPECT_TRUE(process_->IsRunning());
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_TRUE(GetsFocus(confirmedFrom));

  // One confirmation gave one attempt. Input is handled in order: once a Tab posted now has
  // moved the focus, a second attempt queued by the same confirmation would have shown its box.
  HWND focus = FocusedWindow(dialog_);
  PressKey(focus != nullptr ? focus : dialog_, VK_TAB);
  WaitUntil([&] {
    return FocusedWindow(dialog_) != focus || FindMessageBox(process_->Id()).has_value();
  });
  EXPECT_FALSE(FindMessageBox(process_->Id()).has_value()) << "a second attempt was made";
  EXPECT_NE(FocusedWindow(dialog_), focus) << "Tab did not move the focus from " << Describe(focus);
}

INSTANTIATE_TEST_SUITE_P(Confirm, ConfirmTest,
                         ::testing::Values(Confirm::EnterInPasswordBox, Confirm::OKButton),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// Every way of closing the dialog ends the module with exit code 0.
struct CloseCase {
  const char* name;
  void (*close)(HWND dialog);
};

void ClickCancel(HWND dialog) {
  Click(Control(dialog, kCancelButtonId));
}

// A focused button is pressed by Enter or the space bar: Tab twice reaches Cancel.
void PressOnFocusedCancel(HWND dialog, UINT key) {
  HWND edit = Control(dialog, kPasswordEditId);
  HWND ok = Control(dialog, kOKButtonId);
  HWND cancel = Control(dialog, kCancelButtonId);
  ASSERT_TRUE(GetsFocus(edit));
  PressKey(edit, VK_TAB);
  ASSERT_TRUE(GetsFocus(ok));
  PressKey(ok, VK_TAB);
  ASSERT_TRUE(GetsFocus(cancel));
  PressKey(cancel, key);
}

void PrintTo(const CloseCase& closeCase, std::ostream* out) {
  *out << closeCase.name;
}

const CloseCase kCloseCases[] = {
    {"CancelButton", ClickCancel},
    {"SpaceOnFocusedCancel", [](HWND dialog) { PressOnFocusedCancel(dialog, VK_SPACE); }},
    {"EnterOnFocusedCancel", [](HWND dialog) { PressOnFocusedCancel(dialog, VK_RETURN); }},
    {"CloseBox", [](HWND dialog) { PostSystemCommand(dialog, SC_CLOSE); }},
    {"CloseRequest", [](HWND dialog) { PostClose(dialog); }},
};

class CloseTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EndsModuleWithExitCodeZero) {
  GetParam().close(dialog_);
  const auto exitCode = process_->WaitForExit();
  ASSERT_TRUE(exitCode.has_value()) << "the module is still running";
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Close, CloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialog at other resolutions. Wine gives every program the DPI of the user's LogPixels
// setting as it starts, and has one monitor at that DPI: the module is started after the setting
// was changed, and the setting is restored afterwards. The test reads the module's windows at
// their own DPI, which is why its thread is made aware of the DPI of each monitor meanwhile; an
// unaware reader would see them scaled to 96 dots per inch.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi)
      : key_(RegistryKey::Open(HKEY_CURRENT_USER, L"Control Panel\\Desktop",
                               KEY_QUERY_VALUE | KEY_SET_VALUE, true)) {
    if (!key_) return;
    previous_ = key_->ReadDword(kLogPixels);
    set_ = key_->WriteDword(kLogPixels, dpi);
  }
  ~ScreenDpi() {
    if (!key_) return;
    if (previous_) {
      key_->WriteDword(kLogPixels, *previous_);
    } else {
      key_->DeleteValue(kLogPixels);
    }
  }
  ScreenDpi(const ScreenDpi&) = delete;
  ScreenDpi& operator=(const ScreenDpi&) = delete;

  bool IsSet() const { return set_; }

 private:
  static constexpr std::wstring_view kLogPixels = L"LogPixels";
  std::optional<RegistryKey> key_;
  std::optional<DWORD> previous_;
  bool set_ = false;
};

class PerMonitorAwareThread {
 public:
  // Version 2 where the system knows it, else version 1 (Wine 8 knows only that).
  PerMonitorAwareThread() {
    for (auto context :
         {DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE}) {
      if (set_ && !previous_) previous_ = set_(context);
    }
  }
  ~PerMonitorAwareThread() {
    if (set_ && previous_) set_(previous_);
  }
  PerMonitorAwareThread(const PerMonitorAwareThread&) = delete;
  PerMonitorAwareThread& operator=(const PerMonitorAwareThread&) = delete;

  bool IsAware() const { return previous_ != nullptr; }

 private:
  using SetFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
  SetFunction set_ = reinterpret_cast<SetFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

struct DpiCase {
  int dpi;
  LONG clientWidth;
  LONG clientHeight;
};

void PrintTo(const DpiCase& dpiCase, std::ostream* out) {
  *out << dpiCase.dpi << " dpi";
}

class DialogDpiTest : public ::testing::TestWithParam<DpiCase> {};

// A control's text, in the dialog's font, fits inside the control's client area.
void ExpectTextFits(HWND control, std::string_view text, double scale) {
  SCOPED_TRACE(Describe(control));
  const SIZE extent = TextExtentInDialogFont(text.empty() ? "密" : text, scale);
  const RECT client = ClientRect(control);
  EXPECT_LE(extent.cx, client.right);
  EXPECT_LE(extent.cy, client.bottom);
}

TEST_P(DialogDpiTest, LaysOutClientAreaControlsAndFontsAtTheScreensDpi) {
  const DpiCase& dpiCase = GetParam();
  const ScreenDpi screenDpi(static_cast<DWORD>(dpiCase.dpi));
  ASSERT_TRUE(screenDpi.IsSet()) << "cannot set the user's LogPixels";
  const PerMonitorAwareThread aware;
  ASSERT_TRUE(aware.IsAware()) << "the test cannot read windows at their own DPI";
  ModuleCopy module;
  Process process = module.Start();
  HWND dialog = WaitForDialog(process);
  ASSERT_NE(dialog, nullptr) << "the password dialog did not appear";

  const RECT client = ClientRect(dialog);
  EXPECT_EQ(client.right, dpiCase.clientWidth);
  EXPECT_EQ(client.bottom, dpiCase.clientHeight);
  RecordProperty("ClientArea", std::to_string(client.right) + "x" + std::to_string(client.bottom));
  const Layout layout = LayoutAt(dpiCase.dpi);
  ExpectControlsAtDesignedRectangles(dialog, layout);
  // The labels took the size of their texts above; the buttons and the password box hold
  // theirs.
  ExpectTextFits(Control(dialog, kOKButtonId), "确定", layout.scaleY);
  ExpectTextFits(Control(dialog, kCancelButtonId), "取消", layout.scaleY);
  ExpectTextFits(Control(dialog, kPasswordEditId), "", layout.scaleY);
  PostClose(dialog);
  EXPECT_TRUE(process.WaitForExit().has_value());
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogDpiTest,
                         ::testing::Values(DpiCase{96, 366, 135}, DpiCase{144, 549, 203},
                                           DpiCase{192, 732, 270}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

}  // namespace
}  // namespace selko::e2e

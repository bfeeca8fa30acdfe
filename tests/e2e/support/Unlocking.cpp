/*
 * Drives the password dialog and the message boxes from the test's side, through window messages
 * to another process. Typing is posted without waiting for an answer, whereas reading a text waits
 * for one.
 */
#include "support/Unlocking.h"

#include "support/ModuleCopy.h"

namespace selko::e2e {

void EnterPassword(HWND dialog, std::wstring_view password, Confirmation confirmation) {
  HWND edit = Control(dialog, kPasswordEditId);
  // Input is posted and handled in order: the selection is made before the characters arrive.
  PostMessageW(edit, EM_SETSEL, 0, -1);
  // Clearing separately empties the box even when `password` is empty and no character would
  // replace the selection.
  PostMessageW(edit, WM_CLEAR, 0, 0);
  TypeText(edit, password);
  if (confirmation == Confirmation::Enter) {
    PressKey(edit, VK_RETURN);
  } else {
    Click(Control(dialog, kOKButtonId));
  }
}

std::optional<std::wstring> EditText(HWND edit) {
  const auto length = Query(edit, WM_GETTEXTLENGTH);
  if (!length) return std::nullopt;
  // WM_GETTEXT counts the terminating zero in the buffer's size but not in its answer, so the
  // resize below drops the extra character.
  std::wstring text(static_cast<size_t>(*length) + 1, L'\0');
  const auto copied = Query(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  if (!copied) return std::nullopt;
  text.resize(static_cast<size_t>(*copied));
  return text;
}

std::optional<ShownMessage> DismissNextMessage(DWORD processId, milliseconds timeout) {
  const auto box = WaitForMessageBox(processId, timeout);
  if (!box) return std::nullopt;
  // The owner is asked for before the box is dismissed, because its window handle is of no use
  // afterwards.
  ShownMessage shown{Utf8(box->caption), Utf8(box->text), GetWindow(box->window, GW_OWNER)};
  if (!DismissMessageBox(box->window)) return std::nullopt;
  return shown;
}

}  // namespace selko::e2e

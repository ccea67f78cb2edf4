// The calls on a dialog's items: finding them by id, their texts and numbers, check states,
// messages to them, and the conversion of dialog units.
#include <algorithm>
#include <string>

#include "platform/dialogs/dialog_internal.h"
#include "platform/windows/window_internal.h"

using namespace platform::dialogs;

// Answers the Win32 dialog-item calls by searching the window list for a child with the wanted id
// and passing it ordinary messages or text calls. GetDlgItem does that search for the others:
// direct children only, windows being destroyed left out, the first in list order when ids repeat.
// A call on one missing item gives null, 0, FALSE or BST_UNCHECKED, while CheckRadioButton passes
// over gaps in its range. MapDialogRect works from the dialog's record instead.
HWND GetDlgItem(HWND dialog, int id) {
  if (!IsWindow(dialog)) return nullptr;
  for (const auto& w : platform::win::all_windows()) {
    if (w->destroying || GetParent(w->handle) != dialog || !(GetWindowLongPtrW(w->handle, GWL_STYLE) & WS_CHILD)) continue;
    if (static_cast<int>(GetWindowLongPtrW(w->handle, GWLP_ID)) == id) return w->handle;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtrW(control, GWLP_ID)); }

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity) {
  const HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, buffer, capacity));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
  // not.
  const std::string digits = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  // Cleared first so that each early return below reports failure; a result of 0 alone cannot tell
  // the text "0" from text that is no number.
  if (translated) *translated = FALSE;
  WCHAR text[64]{};
  GetDlgItemTextW(dialog, id, text, 64);
  const WCHAR* at = text;
  while (*at == u' ' || *at == u'\t') ++at;
  const bool negative = is_signed && *at == u'-';
  if (negative) ++at;
  if (*at < u'0' || *at > u'9') return 0;
  unsigned long long value = 0;
  for (; *at >= u'0' && *at <= u'9'; ++at) {
    value = value * 10 + (*at - u'0');
    // Checked after each digit, so the 64-bit value cannot overflow. The signed limit is a
    // magnitude: 0x80000000 has to pass here for "-2147483648".
    if (value > (is_signed ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  // The digits must run to the end of the text, so "12a" fails. Without a minus sign the signed
  // range ends one lower, and "2147483648" is refused here.
  if (*at != 0 || (is_signed && !negative && value > 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (const HWND item = GetDlgItem(dialog, id)) SendMessageW(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const DialogRecord* record = DialogOf(dialog);
  if (!record || !rect) return FALSE;
  const SIZE units = record->base_units;
  // Horizontal units are quarters of cx, vertical ones eighths of cy; per / 2 rounds a positive
  // value to the nearest pixel. With cx = 7, 50 units give (350 + 2) / 4 = 88.
  auto scale = [](LONG v, LONG unit, LONG per) { return static_cast<LONG>((static_cast<long long>(v) * unit + per / 2) / per); };
  *rect = RECT{scale(rect->left, units.cx, 4), scale(rect->top, units.cy, 8), scale(rect->right, units.cx, 4),
               scale(rect->bottom, units.cy, 8)};
  return TRUE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  RegisterControlClasses();
  return TRUE;
}

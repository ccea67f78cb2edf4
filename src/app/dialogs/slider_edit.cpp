// A track bar and a number field showing one value.
#include "app/dialogs/slider_edit.h"

#include <algorithm>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"

namespace tovrane::shell {

bool SyncSliderEdit(HWND dialog, int trackbar_id, int edit_id, std::int32_t& field, int value, int maximum) {
  // The inner max keeps the bounds in order, which std::clamp requires: a negative maximum gives
  // 0.
  value = std::clamp(value, 0, std::max(maximum, 0));
  const HWND trackbar = GetDlgItem(dialog, trackbar_id);
  if (!trackbar) return false;
  if (SendMessageW(trackbar, TBM_GETPOS, 0, 0) != value) SendMessageW(trackbar, TBM_SETPOS, TRUE, value);
  BOOL shown = FALSE;
  const UINT number = GetDlgItemInt(dialog, edit_id, &shown, FALSE);
  // An empty or unreadable field leaves shown FALSE and is rewritten. A matching number is not,
  // since SetDlgItemInt makes the field send EN_CHANGE, and a handler that calls back here would
  // otherwise never settle.
  const bool shows_value = shown && static_cast<int>(number) == value;
  if (value == 0 || !shows_value) {
    if (!shows_value) SetDlgItemInt(dialog, edit_id, static_cast<UINT>(value), FALSE);
    SendDlgItemMessageW(dialog, edit_id, EM_SETSEL, 0, -1);
    if (value != 0) SendDlgItemMessageW(dialog, edit_id, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  }
  const bool changed = field != value;
  field = value;
  return changed;
}

}  // namespace tovrane::shell

// The dialog manager's keyboard interface: Tab and Shift+Tab walk the tab stops (into child
// dialogs that are control parents), Enter presses the default button (or the focused push
// button), Escape gives IDCANCEL. Controls that want a key (WM_GETDLGCODE) get it instead.
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window_internal.h"

using namespace platform::dialogs;

namespace {
// Turns a dialog's key messages into focus moves and WM_COMMAND messages. A message loop offers
// its messages to IsDialogMessageW, which asks the target window what keys it wants and then
// either handles Tab, Enter and Escape itself or dispatches the message as usual. Tab goes through
// GetNextDlgTabItem, which gathers the stops afresh on each call, so windows hidden or disabled
// meanwhile drop out; Enter goes through PressDefault. After a TRUE answer the message is used up,
// and the caller must not dispatch it again.
bool Usable(HWND window) {
  return IsWindowVisible(window) && IsWindowEnabled(window);
}

// The tab stops under a window in creation order, descending into control parents.
void CollectTabStops(HWND parent, std::vector<HWND>& stops) {
  for (const auto& w : platform::win::all_windows()) {
    const HWND child = w->handle;
    if (w->destroying || GetParent(child) != parent || !(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD)) continue;
    // Leaving out a hidden or disabled control parent leaves out everything inside it too.
    if (!Usable(child)) continue;
    if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      CollectTabStops(child, stops);
      continue;
    }
    if (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) stops.push_back(child);
  }
}

bool IsPushButton(HWND window) {
  WCHAR name[16]{};
  GetClassNameW(window, name, 16);
  const DWORD kind = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
  return std::u16string_view(name) == WC_BUTTON && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

void PressDefault(HWND dialog) {
  const HWND focus = GetFocus();
  const int id = (focus && IsChild(dialog, focus) && IsPushButton(focus)) ? GetDlgCtrlID(focus) : DefaultButtonId(dialog);
  const int pressed = id ? id : IDOK;
  HWND button = GetDlgItem(dialog, pressed);
  // GetDlgItem sees only direct children, so a focused button inside a child dialog is picked up
  // here.
  if (!button && focus && GetDlgCtrlID(focus) == pressed) button = focus;
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(pressed), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}
}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  CollectTabStops(dialog, stops);
  if (stops.empty()) return nullptr;
  std::size_t at = stops.size();
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == control) at = i;
  if (at == stops.size()) return previous ? stops.back() : stops.front();
  const std::size_t n = stops.size();
  // Wraps at both ends; adding n first keeps the unsigned index from dropping below 0. With 3
  // stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
  return stops[previous ? (at + n - 1) % n : (at + 1) % n];
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
  const LRESULT code =
      key && msg->hwnd ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
    switch (msg->wParam) {
      case VK_TAB:
        // Leaves the switch, not the function: the key goes on to the normal dispatch below.
        if (code & DLGC_WANTTAB) break;
        if (const HWND next = GetNextDlgTabItem(dialog, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0))
          FocusControl(dialog, next);
        return TRUE;
      case VK_RETURN: PressDefault(dialog); return TRUE;
      case VK_ESCAPE:
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
      default: break;
    }
  }
  // A Tab, Enter or Escape character is swallowed unless the control asked for characters or all
  // keys, so it does not arrive as typed text.
  if (msg->message == WM_CHAR && !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS)) &&
      (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B))
    return TRUE;
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// Screen-mode error dialog 130: switching between window and full screen failed; the player
// resumes without switching or quits.
#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_timer.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/format.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
// Runs a modal dialog after a failed switch between window and full screen. The LPARAM given to
// ShowScreenModeErrorDialog reaches WM_INITDIALOG unchanged and decides which of the template's
// texts stay: nonzero keeps the window-mode failure, zero keeps the full-screen failure with its
// hint. The result is 1 to resume, 2 when cancelled and IDNO to quit. The dialog timer started at
// the end of initialization is stopped on WM_DESTROY.
constexpr int kWindowFailed = 1311, kFullScreenFailed = 1272, kHint = 1312, kResume = 1434, kQuit = 1435;


void InitializeScreenModeError(HWND dialog, LPARAM window_mode_failed) {
  LocalizeShellDialog(dialog, 130);
  if (window_mode_failed) {
    DestroyWindow(GetDlgItem(dialog, kFullScreenFailed));
    DestroyWindow(GetDlgItem(dialog, kHint));
  } else {
    DestroyWindow(GetDlgItem(dialog, kWindowFailed));
    // A document's pattern that reads other arguments gives way to the built-in one.
    const WCHAR* hint = GetLocalizedFormatAt(SystemTexts(), 157, "W");
    // With no usable pattern, or an empty formatted text, the hint control keeps the text it
    // already has.
    if (hint && *hint) {
      const std::u16string text = platform::Format(hint, GetLocalizedTextAt(SystemTexts(), 93));
      if (!text.empty()) SetDlgItemTextW(dialog, kHint, text.c_str());
    }
  }
  SetWindowTextW(dialog, GetProductInfoString().c_str());
  StartDialogTimer(dialog);
}
}  // namespace

INT_PTR ScreenModeErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeScreenModeError(dialog, lParam); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // The dialog's own buttons share results with the standard ids: IDOK also gives 1, and
        // IDNO also gives IDNO, so the caller has three outcomes to tell apart.
        case kResume:
        case IDOK: EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case kQuit:
        case IDNO: EndDialog(dialog, IDNO); return TRUE;
        default: return FALSE;
      }
    case WM_DPICHANGED: ShellDialogFont(130).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY:
      StopDialogTimer(dialog);
      ShellDialogFont(130).detach();
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR ShowScreenModeErrorDialog(HWND owner, LPARAM window_mode_failed) {
  return DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(130), owner, ScreenModeErrorDialogProc,
                         window_mode_failed);
}

}  // namespace tovrane::shell

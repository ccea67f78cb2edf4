// Text input dialog 136: the story engine's text-input requests, shown by the main window.
#include "app/dialogs/dialog_font.h"
#include "app/input/text_input.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/window/screen_mode.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
// Runs one text request as a modal dialog and writes the answer back into it. OnTextInputRequest
// holds the request and opens the box, the dialog procedure fills the controls from it, and
// Confirm stores the typed text. The request's state goes from 1 before the box, to 2 once it is
// filled, to 3 after it closes; done tells a confirmed answer from a cancelled one.
constexpr int kPrompt = 1357, kEdit = 1298;


// The window holds a plain pointer, valid because OnTextInputRequest owns a share of the request
// until the modal call returns.
INPUTTEXTINFO* RequestOf(HWND dialog) {
  return reinterpret_cast<INPUTTEXTINFO*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Centres the dialog over the main window's client area (position only).
void CentreOverMainWindow(HWND dialog) {
  const HWND main = ShellGlobals().MainWindow;
  RECT client{}, own{};
  if (!main || !GetClientRect(main, &client) || !GetWindowRect(dialog, &own)) return;
  // With a 1280x720 client area the centre is (640, 360) before it becomes screen coordinates; a
  // 400x200 dialog then starts 200 left of and 100 above that point.
  POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(main, &centre);
  const int width = own.right - own.left, height = own.bottom - own.top;
  SetWindowPos(dialog, nullptr, centre.x - width / 2, centre.y - height / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void InitializeTextInput(HWND dialog, INPUTTEXTINFO* request) {
  LocalizeShellDialog(dialog, 136);
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(request));
  SetWindowTextW(dialog, GetProductInfoString().c_str());
  SetDlgItemTextW(dialog, kPrompt, request->prompt.c_str());
  SetDlgItemTextW(dialog, kEdit, request->text.c_str());
  // The limit binds what the player types, not the text set above. A max_length of 0 leaves the
  // edit control's own limit in place.
  if (request->max_length != 0) SendDlgItemMessageW(dialog, kEdit, EM_LIMITTEXT, request->max_length, 0);
  // Cleared here and set only by Confirm, so a cancelled dialog leaves done false and the
  // request's text as it was.
  request->done = false;
  request->state = 2;
  CentreOverMainWindow(dialog);
}

void Confirm(HWND dialog) {
  const HWND edit = GetDlgItem(dialog, kEdit);
  if (!edit) {
    MessageBeep(MB_ICONERROR);
    return;
  }
  INPUTTEXTINFO* request = RequestOf(dialog);
  // One extra place takes the terminator: for "abc" the buffer has 4 places, 3 are reported as
  // copied, and the resize cuts the string to those 3.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
  text.resize(GetWindowTextW(edit, text.data(), static_cast<int>(text.size())));
  request->text = std::move(text);
  request->done = true;
  EndDialog(dialog, IDOK);
}
}  // namespace

INT_PTR TextInputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeTextInput(dialog, reinterpret_cast<INPUTTEXTINFO*>(lParam)); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Confirm(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DPICHANGED: ShellDialogFont(136).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY: ShellDialogFont(136).detach(); return FALSE;
    default: return FALSE;
  }
}

void OnTextInputRequest(HWND window, LPARAM lParam) {
  auto* holder = reinterpret_cast<std::shared_ptr<INPUTTEXTINFO>*>(lParam);
  if (!holder || !*holder) return;
  const std::shared_ptr<INPUTTEXTINFO> request = *holder;  // kept while the dialog runs
  request->state = 1;
  SwitchDialogBoxMode(true);
  DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(136), window, TextInputDialogProc,
                  reinterpret_cast<LPARAM>(request.get()));
  SwitchDialogBoxMode(false);
  request->state = 3;
}

}  // namespace tovrane::shell

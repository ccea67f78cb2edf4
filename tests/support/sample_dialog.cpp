// The sample dialog of the dialog-layer tests.
#include "support/sample_dialog.h"

#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace test_support {
namespace {
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order matters: it is the tab order, and the label stands just before the name field so that
// its mnemonic leads there.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, kSampleLabel, u"&Name:", kChild | SS_LEFT, 7, 9, 30, 8},
    {WC_EDIT, kSampleName, u"", kChild | WS_TABSTOP | ES_AUTOHSCROLL, 40, 7, 110, 12},
    {WC_BUTTON, kSampleRemember, u"&Remember me", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 24, 90, 10},
    {WC_COMBOBOX, kSampleColour, nullptr, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 7, 38, 90, 60},
    {WC_LISTBOX, kSampleSizes, nullptr, kChild | WS_TABSTOP | LBS_NOTIFY, 104, 24, 46, 40},
    {WC_TABCONTROL, kSampleTabs, nullptr, kChild | WS_TABSTOP, 157, 5, 96, 60},
    {WC_LINK, kSampleLink, u"See the <a href=\"https://example.org/manual\" id=\"manual\">manual</a>", kChild | WS_TABSTOP, 7, 56, 90, 9},
    {WC_EDIT, kSampleHelp, u"Read-only help text\r\nwith two lines.", kChild | ES_MULTILINE | ES_READONLY, 7, 70, 246, 22},
    {WC_BUTTON, IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 149, 97, 50, 14},
    {WC_BUTTON, IDCANCEL, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 203, 97, 50, 14},
};
const DialogTemplate kDialog{kSampleDialogId, u"Sample", u"DejaVu Sans", 9,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                             0, 0, 260, 118, kItems};

// Valid only once WM_INITDIALOG has stored the pointer.
SampleDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<SampleDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Gives the lists a known start, so that a test which changes nothing reads colour 0 (Red) and
// size 1 (Medium).
void Fill(HWND dialog, SampleDialogState& state) {
  for (const char16_t* colour : {u"Red", u"Green", u"Blue"}) SendDlgItemMessageW(dialog, kSampleColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
  SendDlgItemMessageW(dialog, kSampleColour, CB_SETCURSEL, 0, 0);
  for (const char16_t* size : {u"Small", u"Medium", u"Large"}) SendDlgItemMessageW(dialog, kSampleSizes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
  SendDlgItemMessageW(dialog, kSampleSizes, LB_SETCURSEL, 1, 0);
  // One structure serves both tabs; only its text changes, and the index in wParam sets the
  // position.
  TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(u"General"), 0, 0, 0};
  SendDlgItemMessageW(dialog, kSampleTabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tab));
  tab.pszText = const_cast<LPWSTR>(u"Sound");
  SendDlgItemMessageW(dialog, kSampleTabs, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&tab));
  // OK starts disabled, and timer 7 enables it after about 60 ms, so a test can watch a control
  // change while the dialog is open.
  if (state.enable_ok_later) {
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    SetTimer(dialog, 7, 60, nullptr);
  }
}
}  // namespace

const DialogTemplate& SampleDialog() { return kDialog; }

// The creator passes a SampleDialogState as the init parameter and keeps ownership; it must
// outlive the dialog, since later messages write their records into it.
INT_PTR SampleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<SampleDialogState*>(lParam);
      // Stored before filling, so that a notification sent while the controls are being filled
      // finds the state.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      Fill(dialog, *state);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == 7) {
        ++StateOf(dialog)->timer_ticks;
        // A window timer repeats until it is killed; stopping it at the first tick makes this a
        // one-time event.
        KillTimer(dialog, 7);
        EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
      }
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      SampleDialogState* state = StateOf(dialog);
      // Codes are kept in order of arrival, from whichever control sent them.
      state->notifications.push_back(header->code);
      if (header->code == NM_CLICK) state->clicked_link = reinterpret_cast<const NMLINK*>(lParam)->item.szID;
      return TRUE;
    }
    case WM_COMMAND: {
      // The high word of wParam is the notification code: button clicks go to `clicks`, other
      // codes, such as a new list selection, to `changes`. OK and Cancel are recorded too, before
      // they close the dialog.
      SampleDialogState* state = StateOf(dialog);
      (HIWORD(wParam) == BN_CLICKED ? state->clicks : state->changes).push_back(LOWORD(wParam));
      if (LOWORD(wParam) == IDOK) {
        // Holds 63 characters and the terminator; a longer name is cut.
        WCHAR name[64]{};
        GetDlgItemTextW(dialog, kSampleName, name, 64);
        state->name = name;
        state->remember = IsDlgButtonChecked(dialog, kSampleRemember) == BST_CHECKED;
        // The index of the chosen entry, or -1 when nothing is selected; the size below works
        // alike.
        state->colour = static_cast<int>(SendDlgItemMessageW(dialog, kSampleColour, CB_GETCURSEL, 0, 0));
        state->size = static_cast<int>(SendDlgItemMessageW(dialog, kSampleSizes, LB_GETCURSEL, 0, 0));
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        // Cancel leaves the name, remember, colour and size fields of the state as they were.
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace test_support

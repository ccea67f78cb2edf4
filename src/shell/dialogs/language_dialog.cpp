// Language dialog 235: the player chooses the language the game is played in; the choice is
// stored as "Language" and takes effect at the next start.
#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_tool_tip.h"
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/localize.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
// Combo box of the dialog; its item data holds the langid that Choose reads back.
constexpr int kLanguageList = 1439;

// Set at WM_INITDIALOG, the one message that carries the mode, and kept here until Choose needs
// it.
BYTE first_start = 0;

// Fills the list; false when it stays empty.
bool FillLanguages(HWND dialog) {
  const INTERNATIONAL::LocalizeInfoEx& info = get_localize_info();
  // Index 0 stays selected when the current langid is not among the listed languages.
  int selection = 0;
  for (const INTERNATIONAL::LanguageChoice& language : info.languages) {
    const LRESULT index =
        SendDlgItemMessageW(dialog, kLanguageList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language.caption.c_str()));
    // CB_ADDSTRING answers a negative value on failure. A skipped caption shifts later positions
    // away from those in info.languages, so the langid is kept as item data.
    if (index < 0) continue;
    SendDlgItemMessageW(dialog, kLanguageList, CB_SETITEMDATA, index, language.langid);
    if (language.langid == info.langid) selection = static_cast<int>(index);
  }
  SendDlgItemMessageW(dialog, kLanguageList, CB_SETCURSEL, selection, 0);
  return !info.languages.empty() && SendDlgItemMessageW(dialog, kLanguageList, CB_GETCOUNT, 0, 0) > 0;
}

// The result -2 differs from 1 (stored), 2 (cancelled or unchanged) and the -1 with which
// DialogBoxParamW reports its own failure.
void Fail(HWND dialog) {
  MessageBeep(MB_ICONHAND);
  EndDialog(dialog, -2);
}

void InitializeLanguageDialog(HWND dialog, LPARAM mode) {
  LocalizeShellDialog(dialog, 235);
  first_start = mode != 0 ? 1 : 0;
  if (!FillLanguages(dialog)) {
    Fail(dialog);
    return;
  }
  AttachToolTip(GetDlgItem(dialog, IDOK), SystemText(249));
  AttachToolTip(GetDlgItem(dialog, IDCANCEL), SystemText(248));
  AttachToolTip(GetDlgItem(dialog, kLanguageList), SystemText(247));
  if (first_start) {
    SetWindowTextW(dialog, GetProductInfoString().c_str());
  } else {
    SetDlgItemTextW(dialog, IDOK, SystemText(130));
    SetDlgItemTextW(dialog, IDCANCEL, SystemText(129));
  }
}

// A missing selection and missing item data both become CB_ERR, which counts as result 0 and ends
// the dialog through Fail.
void Choose(HWND dialog) {
  const LRESULT index = SendDlgItemMessageW(dialog, kLanguageList, CB_GETCURSEL, 0, 0);
  const LRESULT language = index < 0 ? CB_ERR : SendDlgItemMessageW(dialog, kLanguageList, CB_GETITEMDATA, index, 0);
  const int result = language == CB_ERR ? 0 : StoreLanguage(static_cast<std::uint32_t>(language), first_start != 0);
  if (result == 0) {
    Fail(dialog);
    return;
  }
  EndDialog(dialog, result);
}
}  // namespace

// Answers 0 on failure, 1 when the language was written and 2 when it was already the stored one.
// Just the low 16 bits count: 0x10409 becomes 0x0409, and 0x10000 becomes 0 and is refused.
int StoreLanguage(std::uint32_t language, bool first_start_mode) {
  const std::int32_t id = static_cast<std::int32_t>(language & 0xFFFF);
  if (id == 0) return 0;
  const SettingEntry& stored = *FindSetting(u"Language");
  // The default is put in before the read so that no older value in the record can pass for the
  // stored one. At a first start the comparison is skipped, so the choice is written even if it
  // equals the present language.
  if (!first_start_mode) {
    stored.value() = stored.default_value;
    if (ReadSetting(stored) && Settings().Language == id) return 2;
  }
  return WriteSetting(stored, id) ? 1 : 0;
}

INT_PTR LanguageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeLanguageDialog(dialog, lParam); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Choose(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Cancelling gives the same 2 as an unchanged language, so a caller that tests for 1 does
        // nothing in either case.
        EndDialog(dialog, 2);
        return TRUE;
      }
      return FALSE;
    case WM_DPICHANGED: ShellDialogFont(235).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY: ShellDialogFont(235).detach(); return FALSE;
    default: return FALSE;
  }
}

// The mode travels as the dialog's creation parameter; nonzero means first start.
INT_PTR ShowLanguageDialog(HWND owner, BYTE mode) {
  return DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(235), owner, LanguageDialogProc, mode);
}

}  // namespace tovrane::shell

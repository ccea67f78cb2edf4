// Launcher dialog 144: two tabs (the information page and the settings page), a start button
// enabled once every archive index is read, and the manual link. Start checks that a display
// mode exists and that a stored account logs in, then ends with 1; Cancel, Escape and the close
// box end with 2.
#include <vector>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/login_params.h"
#include "app/settings/settings_values.h"
#include "app/dialogs/dialog_timer.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/web_browser.h"
#include "platform/kernel/sync.h"
#include "platform/windows/message_box.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/launcher/network_group.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/display/display_settings.h"
#include "shell/settings/account_store.h"
#include "shell/web/server_roots.h"
#include "tlib/files/archive.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
constexpr int kTabs = 1270, kLauncherManual = 41028;
constexpr UINT_PTR kLoadingTimer = 2;

struct LauncherState {
  int current_tab = 0;
  HWND page = nullptr;
  int result_command = 0;
  scaled_font_t font;
};
LauncherState& Launcher() {
  static LauncherState state;
  return state;
}

// The page of the selected tab replaces the current one (which wrote its settings as it went).
void ShowTabPage(HWND dialog) {
  LauncherState& state = Launcher();
  if (state.page) DestroyWindow(state.page);
  const HWND tabs = GetDlgItem(dialog, kTabs);
  state.current_tab = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  state.page = CreateLauncherPage(tabs, state.current_tab, 0);
}

void InsertTabs(HWND dialog) {
  for (const int index : {0, 1}) {
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<LPWSTR>(SystemText(index == 0 ? 50 : 51));
    SendDlgItemMessageW(dialog, kTabs, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&tab));
  }
  SendDlgItemMessageW(dialog, kTabs, TCM_SETCURSEL, 0, 0);
  Launcher().page = nullptr;
  ShowTabPage(dialog);
}

void InitializeLauncher(HWND dialog) {
  LauncherState& state = Launcher();
  FontDescription description{};
  LocalizeDialog(description, dialog, "144");
  state.font.attach(dialog, description, true);
  SendMessageW(dialog, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadIconW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kProgramIconId))));
  SetWindowTextW(dialog, GetProductInfoString().c_str());
  InsertTabs(dialog);
  state.result_command = 0;
  RefreshDisplayPage(nullptr);
  SetDlgItemTextW(dialog, IDOK, SystemText(88));
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  SetTimer(dialog, kLoadingTimer, 100, nullptr);
  StartDialogTimer(dialog);
  PostMessageW(dialog, WM_APP, 0, 0);
}

bool ArchivesLoaded() {
  const std::vector<HANDLE> events = GetArchiveEvents();
  return events.empty() ||
         WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), TRUE, 0) != WAIT_TIMEOUT;
}

// The game starts at the chosen resolution: the client size is the back buffer's.
void TakeChosenSize() {
  const D3DApplication* app = GetD3DApplication();
  if (!app) return;
  const D3DPRESENT_PARAMETERS& p = app->present_parameters;
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) return;
  ShellState().client_width = static_cast<int>(p.BackBufferWidth);
  ShellState().client_height = static_cast<int>(p.BackBufferHeight);
}

constexpr DWORD kRunningTestWait = 1000, kLoginWait = 5000;

bool Ask(HWND dialog, const int text, const int caption) {
  return MessageBoxW(dialog, SystemText(text), SystemText(caption), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Without any display mode the game would hardly run: the settings tab shows why.
bool DisplayModeChecked(HWND dialog) {
  if (!DisplayLists().resolutions.empty()) return true;
  if (Launcher().current_tab != 1) {
    SendDlgItemMessageW(dialog, kTabs, TCM_SETCURSEL, 1, 0);
    ShowTabPage(dialog);
  }
  return Ask(dialog, 197, 236);
}

// A stored account logs in before the game starts; the player may start without.
bool LoginChecked(HWND dialog) {
  // The player's own test may still run: it gets a moment, and still running skips the check.
  if (ConnectionTestRunning() && !WaitForConnectionTest(kRunningTestWait)) return true;
  if (Settings().ConnectNetwork == 0 || AccountBytes().empty() || InfoServerRoot().empty()) return true;
  if (!StartConnectionTest(nullptr)) return true;
  WaitForConnectionTest(kLoginWait);
  return LoggedIn() || Ask(dialog, 171, 235);
}

void Start(HWND dialog) {
  if (!DisplayModeChecked(dialog) || !LoginChecked(dialog)) return;
  StopConnectionTest();  // a test still running ends before the game starts
  TakeChosenSize();
  EndDialog(dialog, IDOK);
}

void OnNotify(HWND dialog, const NMHDR& header) {
  if (header.idFrom == kTabs && header.code == TCN_SELCHANGE) {
    ShowTabPage(dialog);
  } else if (header.idFrom == kLauncherManual && header.code == NM_CLICK) {
    if (const std::u16string manual = DocumentPath(u"manual.pdf"); !manual.empty())
      ShellExecuteW(dialog, nullptr, manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}
}  // namespace

INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeLauncher(dialog); return TRUE;
    case WM_APP: SetFocus(GetDlgItem(dialog, kTabs)); return TRUE;
    case WM_TIMER:
      if (wParam != kLoadingTimer || !ArchivesLoaded()) return FALSE;
      SetDlgItemTextW(dialog, IDOK, SystemText(89));
      EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
      KillTimer(dialog, kLoadingTimer);
      return TRUE;
    case WM_NOTIFY: OnNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam)); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      Launcher().result_command = LOWORD(wParam);
      if (LOWORD(wParam) == IDOK) Start(dialog);
      else EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    case WM_DPICHANGED: {
      const bool changed = Launcher().font.rescale(wParam, TRUE, false);
      if (Launcher().page) PostMessageW(Launcher().page, kPageRescaleMessage, wParam, changed ? 1 : 0);
      return TRUE;
    }
    case WM_DESTROY:
      AtlAxWinTerm();
      Launcher().page = nullptr;  // it goes with the dialog
      StopConnectionTest();
      StopDialogTimer(dialog);
      Launcher().font.detach();
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR ShowLauncher() {
  AtlAxWinInit();
  return DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(144), nullptr, LauncherDialogProc, 0);
}

}  // namespace tovrane::shell

// The settings dialog: its tabs, the page of the current tab, closing, DPI changes, and opening
// it over the main window.
#include "shell/dialogs/settings/settings_dialog.h"

#include <array>
#include <string>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_timer.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/window.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/window/screen_mode.h"
#include "shell/window_proc/main_window_proc.h"

namespace tovrane::shell {
namespace {

// The tabs from left to right: the command that opens on it, its caption ("system" text) and
// its page.
struct Tab {
  UINT command;
  std::uint32_t caption;
  WORD page;
  DLGPROC procedure;
};
// A row's position is its index in the tab control, so state.tab and TCM_GETCURSEL index this
// array directly; the commands are not in numeric order and are found by search.
constexpr std::array<Tab, 5> kSettingsTabs{{
    {41012, 15, kVolumePageId, VolumePageProc},
    {41013, 16, kMessagePageId, MessagePageProc},
    {41015, 17, kVoicePageId, VoicePageProc},
    {41014, 18, kGameOptionsPageId, GameOptionsPageProc},
    {41011, 19, kSystemInfoPageId, SystemInfoPageProc},
}};

struct DialogState {
  int tab = 0;
  HWND page = nullptr;
};
DialogState& State() {
  static DialogState state;
  return state;
}

void InitializeSettingsDialog(HWND dialog, LPARAM command) {
  LocalizeShellDialog(dialog, kSettingsDialogId);
  DialogState& state = State();
  // The state is static and outlives each dialog; without this, a command that matches no row
  // would open the tab left from last time instead of tab 0.
  state = DialogState{};
  const HWND tabs = GetDlgItem(dialog, kSettingsTabControl);
  for (int i = 0; i < static_cast<int>(kSettingsTabs.size()); ++i) {
    std::u16string caption = SystemText(kSettingsTabs[static_cast<std::size_t>(i)].caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    // Command 41014 matches at i = 3; with no match the tab stays 0.
    if (kSettingsTabs[static_cast<std::size_t>(i)].command == static_cast<UINT>(command)) state.tab = i;
  }
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so ChangeTab does not run and the first page has to be
  // created here.
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(state.tab), 0);
  state.page = CreateSettingsPage(tabs, kSettingsTabs[static_cast<std::size_t>(state.tab)].command);
  StartDialogTimer(dialog);
}

// The old page writes its values as it goes, before the new one reads them.
void ChangeTab(HWND dialog) {
  DialogState& state = State();
  if (state.page) DestroyWindow(state.page);
  // Cleared before the early return below, so that a later DPI change is not posted to a destroyed
  // window.
  state.page = nullptr;
  const HWND tabs = GetDlgItem(dialog, kSettingsTabControl);
  const auto selected = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  if (selected < 0 || selected >= static_cast<int>(kSettingsTabs.size())) return;
  state.tab = selected;
  state.page = CreateSettingsPage(tabs, kSettingsTabs[static_cast<std::size_t>(selected)].command);
}

// EndDialog only marks the dialog for closing; the window lives until the procedure returns, so
// the timer can still be stopped on it.
void End(HWND dialog) {
  EndDialog(dialog, 0);
  StopDialogTimer(dialog);
}

}  // namespace

HWND CreateSettingsPage(HWND parent, UINT command) {
  for (const Tab& tab : kSettingsTabs)
    if (tab.command == command)
      return CreateDialogParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(tab.page), parent, tab.procedure, 0);
  return nullptr;
}

INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeSettingsDialog(dialog, lParam); return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == kSettingsTabControl && header->code == TCN_SELCHANGE) ChangeTab(dialog);
      return TRUE;
    }
    // The control id is not looked at: any command that reaches the dialog ends it, Esc (IDCANCEL)
    // included. Controls on a page send theirs to the page's own procedure.
    case WM_COMMAND:
    case WM_CLOSE: End(dialog); return TRUE;
    case WM_DPICHANGED: {
      const bool changed = ShellDialogFont(kSettingsDialogId).rescale(wParam, TRUE, false);
      // Posted, so the page rescales after this handler is done; when the dialog's font changed,
      // the 1 forces the page to follow.
      if (State().page) PostMessageW(State().page, kPageRescaleMessage, wParam, changed ? 1 : 0);
      return TRUE;
    }
    // A parent gets WM_DESTROY before its children, so the page still exists here and gets its own
    // WM_DESTROY afterwards.
    case WM_DESTROY:
      ShellDialogFont(kSettingsDialogId).detach();
      State().page = nullptr;  // it goes with the dialog
      return FALSE;
    default: return FALSE;
  }
}

void OpenSettingsDialog(UINT command) {
  SwitchDialogBoxMode(true);
  // Blocks until the dialog and its page are gone, so the page has stored its values before the
  // main window is told.
  DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kSettingsDialogId), ShellGlobals().MainWindow,
                  SettingsDialogProc, static_cast<LPARAM>(command));
  SwitchDialogBoxMode(false);
  if (ShellGlobals().MainWindow) PostMessageW(ShellGlobals().MainWindow, kSettingsChangedMessage, 0, 0);
}

}  // namespace tovrane::shell

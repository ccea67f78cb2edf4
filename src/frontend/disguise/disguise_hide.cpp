// The notification-area disguise: the hidden window, its icon, the icon's clicks and its menu.
#include "frontend/disguise/disguise_hide.h"

#include <algorithm>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "frontend/disguise/disguise_resources.h"
#include "platform/windows/windows.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/sys/product_info.h"

namespace tovrane::frontend {
namespace {
constexpr UINT kTrayIconId = 1;

HWND MainWindowHandle() { return ShellGlobals().MainWindow; }
}  // namespace

TDISGUISE_HIDE::TDISGUISE_HIDE(bool full_screen) : TDISGUISE(nullptr, 0), full_screen_(full_screen) {
  // Hidden once this object is whole: the focus it loses asks its ShowCommand (SW_HIDE).
  if (const HWND main = MainWindowHandle()) ShowWindow(main, SW_HIDE);
}

TDISGUISE_HIDE::~TDISGUISE_HIDE() {
  filter_->alive = false;
  if (window_hidden_) {
    if (const HWND main = MainWindowHandle()) ShowWindow(main, IsIconic(main) ? SW_RESTORE : SW_SHOW);
  }
  RemoveTrayIcon();
}

bool TDISGUISE_HIDE::AddTrayIcon() {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = MainWindowHandle();
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = LoadIconW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kDisguiseIcon));
  const std::u16string& tip = GetProductInfoString();
  const std::size_t units = std::min<std::size_t>(tip.size(), std::size(data.szTip) - 1);
  std::copy_n(tip.begin(), units, data.szTip);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  icon_added_ = started_ = true;
  return true;
}

bool TDISGUISE_HIDE::RemoveTrayIcon() {
  if (!icon_added_) return true;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = MainWindowHandle();
  data.uID = kTrayIconId;
  const bool removed = Shell_NotifyIconA(NIM_DELETE, &data) != FALSE;
  icon_added_ = false;
  return removed;
}

bool TDISGUISE_HIDE::CanAsk() { return !(window_hidden_ && full_screen_); }

int TDISGUISE_HIDE::ShowCommand(int) { return SW_HIDE; }

LRESULT TDISGUISE_HIDE::FilterMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
  // Only the outermost call reacts: a question or a menu of the icon is open in the inner ones.
  const std::shared_ptr<filter_state_t> state = filter_;
  ++state->depth;
  struct Leave {
    filter_state_t& state;
    ~Leave() { --state.depth; }
  } leave{*state};
  if (state->depth != 1 || message != kTrayCallbackMessage) return 1;
  switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONUP:
      SendMessageW(MainWindowHandle(), WM_COMMAND, kDisguiseToggleCommand, 0);
      return 0;
    case WM_RBUTTONUP: return OnTrayMenu(*state);
    default: return 1;
  }
}

// The icon's menu: restore as the toggle does, or quit. Every step after a message loop first
// checks that the disguise still lives.
LRESULT TDISGUISE_HIDE::OnTrayMenu(const filter_state_t& state) {
  const UINT command = TrackTrayMenu();
  if (!state.alive) return 0;
  const HWND main = MainWindowHandle();
  if (command == kTrayRestore) {
    SendMessageW(main, WM_COMMAND, kDisguiseToggleCommand, 0);
    return 0;
  }
  if (command != kTrayExit) return 1;
  if (IsWindowVisible(main)) {
    PostMessageW(main, WM_CLOSE, 0, 0);
  } else {
    if (TDISGUISE::AskQuit(nullptr, nullptr, 0, false) == 1 || !state.alive) return 0;
    window_hidden_ = false;  // the program ends without showing the window again
    PostMessageW(main, kDisguiseQuitMessage, 0, 0);
  }
  RemoveTrayIcon();
  return 0;
}

UINT TrackTrayMenu() {
  const HWND main = MainWindowHandle();
  if (ShellState().windowed) SetForegroundWindow(main);
  POINT at{};
  GetCursorPos(&at);
  const HMENU menu = load_menu_text_resource(LoadTrayMenu(), "153");
  EnableDialogBox(true);
  const UINT command = static_cast<UINT>(
      TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, main, nullptr));
  EnableDialogBox(false);
  DestroyMenu(menu);
  return command;
}

}  // namespace tovrane::frontend

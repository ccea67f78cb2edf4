// Menu 151 at run time: the localised main menu with its site items, the full-screen popup
// menu, the item states before a submenu opens (WM_INITMENUPOPUP) and the help links.
#include <string>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "platform/kernel/format.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/resources/main_menu.h"
#include "shell/settings/account_store.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "shell/window_proc/main_window_proc.h"
#include "shell/window_proc/window_environment.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {

// Builds the main menu and its full-screen popup, brings their entries up to date just before a
// submenu opens, and answers the help links. OnInitMenuPopup finds the root for the current screen
// mode, ignores popups that do not belong to it, and sets texts and ticks. It then either greys
// nearly everything under a disguise or enables the submenu and narrows it down again, so the
// specific states must come after EnableAll. The conditions come from GetWindowEnvironment, and
// several are tested again when a command runs.
void SetItemText(HMENU menu, UINT command, const std::u16string& text) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<LPWSTR>(text.c_str());
  // FALSE makes the second argument a command identifier, so the entry is also found inside
  // submenus. The text is only read, which is why the const_cast above is harmless.
  SetMenuItemInfoW(menu, command, FALSE, &info);
}

bool ExclusiveFullScreen() {
  const D3DApplication* app = GetD3DApplication();
  // Both the shell's flag and the device's present parameters must say full screen. A full-screen
  // window whose device presents windowed does not count, and neither does a missing device.
  return !ShellState().windowed && app && !app->present_parameters.Windowed;
}

// The menu whose items WM_INITMENUPOPUP sets: the bar in windowed mode, else menu 151 under the
// full-screen popup.
HMENU RootMenu(HWND window) {
  if (ShellState().windowed) return GetMenu(window);
  // Null until OfferFullScreenMenu has built the popup; OnInitMenuPopup then does nothing.
  return WindowProc().full_screen_menu ? GetSubMenu(WindowProc().full_screen_menu, 0) : nullptr;
}

// Whether `submenu` hangs somewhere below `menu` (the window's own menus, as against a popup
// another part of the program opens with the window as its owner, such as a disguise's).
bool HangsBelow(HMENU menu, HMENU submenu) {
  // Depth-first search through all levels. For an invalid handle GetMenuItemCount returns -1, so
  // the loop does not run and the answer is false.
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
    if (const HMENU sub = GetSubMenu(menu, i); sub && (sub == submenu || HangsBelow(sub, submenu))) return true;
  return false;
}

// The conditions under which the story commands may run.
bool StoryIdle(const WindowEnvironment& e) {
  return TopProcessName() == "Script" && !e.top_level_menu_open() && (e.system_flags() & kFlagBusy) == 0;
}

// The first argument is true for an entry that may be used. It then gets the state `general`,
// which can itself be grey, so a true condition alone does not always enable an entry.
UINT Grayed(bool enabled, UINT general) { return enabled ? general : (MF_GRAYED | MF_DISABLED); }

// Entries are addressed by position, because those that open a submenu have no command of their
// own. The kPos constants must therefore follow the order of the first popup in menu 151.
void SetGameMenuStates(HMENU game, UINT general, const WindowEnvironment& e) {
  const std::uint32_t flags = e.system_flags();
  // An entry with nothing to open behind it stays greyed whatever the flags allow.
  const bool slots = e.slot_command != nullptr && !e.top_level_menu_open();
  // Each flag is one bit. With flags 0x5, bits 0 and 2 are set: loading and the return to the
  // title are allowed, saving is not.
  const bool load = (flags & kFlagLoadAllowed) && slots;
  const bool save = (flags & kFlagSaveAllowed) && slots;
  const bool title = (flags & kFlagReturnToTitle) && e.restart_confirmation != nullptr;
  EnableMenuItem(game, kPosLoad, MF_BYPOSITION | Grayed(load, general));
  // Quick load needs an existing quick save as well; that is looked up only when loading is
  // allowed at all.
  EnableMenuItem(game, kPosQuickLoad, MF_BYPOSITION | Grayed(load && e.quick_save_exists(), general));
  EnableMenuItem(game, kPosSave, MF_BYPOSITION | Grayed(save, general));
  EnableMenuItem(game, kPosQuickSave, MF_BYPOSITION | Grayed(save, general));
  EnableMenuItem(game, kPosReturnToTitle, MF_BYPOSITION | Grayed(title, general));
  // Exit is given MF_ENABLED instead of `general`, so an open system menu message box does not
  // grey it; only quit_refused does.
  EnableMenuItem(game, kPosExit, MF_BYPOSITION | Grayed(!e.quit_refused(), MF_ENABLED));
}

void SetCommandStates(HMENU root, UINT general, const WindowEnvironment& e) {
  const std::uint32_t flags = e.system_flags();
  const bool idle = StoryIdle(e);
  const bool backlog = idle && (flags & kFlagNoBacklog) == 0 && e.message_log_has_messages();
  // MF_BYCOMMAND is 0, so the bare state is enough here, and Windows looks for the command in the
  // submenus of root too.
  EnableMenuItem(root, kCmdBacklog, Grayed(backlog, MF_ENABLED));
  EnableMenuItem(root, kCmdSystemMenu, Grayed(e.system_menu_may_open(), MF_ENABLED));
  EnableMenuItem(root, kCmdSettings, general);
  const bool quiet = idle && !e.message_system_busy() && e.framed_menus_idle();
  // A running mode keeps its entry enabled, so that it can be switched off while the story is not
  // quiet.
  EnableMenuItem(root, kCmdAutoMode, Grayed((flags & kFlagAutoMode) || quiet, MF_ENABLED));
  // kFlagNoSkip only prevents starting: while skipping runs, the first condition already enables
  // the entry.
  EnableMenuItem(root, kCmdFastForward, Grayed(e.skip_mode_running() || (quiet && !(flags & kFlagNoSkip)), MF_ENABLED));
  EnableMenuItem(root, kCmdDisguise, Grayed(e.disguise_available(), MF_ENABLED));
  EnableMenuItem(root, kCmdScreenMode, ShellState().windowed ? MF_ENABLED : general);
  const bool posting = Settings().ConnectNetwork && !AccountBytes().empty() && e.allows_posting();
  EnableMenuItem(root, kCmdPostPicture, posting ? MF_ENABLED : general);
}

void EnableAll(HMENU menu, bool enable) {
  // Reaches the direct entries of this one menu, by position so that submenu entries are included.
  // Deeper menus get their turn when they open themselves.
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
    EnableMenuItem(menu, i, MF_BYPOSITION | (enable ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
}

}  // namespace

void PrepareSiteMenu(HMENU menu) {
  DeleteMenu(menu, kCmdMailOrderList, MF_BYCOMMAND);
  // Document texts are patterns: one that reads other arguments than ours gives way to the built-in text.
  const std::u16string home =
      platform::Format(GetLocalizedFormatAt(SystemTexts(), 230, "WW"), GetProductBrand().c_str(), u"(&O)");
  // ModifyMenuW replaces the whole entry, identifier included, so the command is given twice: once
  // to find the entry and once to keep its identifier.
  ModifyMenuW(menu, kCmdHomePage, MF_BYCOMMAND | MF_STRING, kCmdHomePage, home.c_str());
  const std::u16string product =
      platform::Format(GetLocalizedFormatAt(SystemTexts(), 231, "WW"), GetProductTitle().c_str(), u"(&P)");
  ModifyMenuW(menu, kCmdProductPage, MF_BYCOMMAND | MF_STRING, kCmdProductPage, product.c_str());
  // No append product exists for this game.
  DeleteMenu(menu, kCmdAppendPage, MF_BYCOMMAND);
}

HMENU LoadLocalizedMainMenu() {
  const HMENU menu = load_menu_text_resource(LoadMainMenu(), "151");
  PrepareSiteMenu(menu);
  return menu;
}

void OfferFullScreenMenu(HWND window, LPARAM) {
  WindowProcState& state = WindowProc();
  // Built once and kept in the procedure's state; later requests only post the command.
  if (!state.full_screen_menu) {
    const HMENU menu = load_menu_text_resource(LoadMainMenu(), "main");
    PrepareSiteMenu(menu);
    // The localised menu hangs as submenu 0 of this popup, which is where RootMenu and
    // ShowFullScreenMenu look for it.
    state.full_screen_menu = CreatePopupMenu();
    AppendMenuW(state.full_screen_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), u"Menu");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const std::u16string back = platform::Format(u"%s(&R)", SystemText(226));
    AppendMenuW(menu, MF_STRING, kCmdCloseFullScreenMenu, back.c_str());
  }
  // Posted, so the modal popup opens from a message of its own and not inside the one being
  // handled.
  PostMessageW(window, WM_COMMAND, kCmdFullScreenMenu, 0);
}

void OnInitMenuPopup(HWND window, HMENU submenu) {
  const HMENU root = RootMenu(window);
  // Other popups can have this window as their owner. Without this test EnableAll would overwrite
  // the states of their entries.
  if (!root || !submenu || (submenu != root && !HangsBelow(root, submenu))) return;
  const WindowEnvironment& e = GetWindowEnvironment();
  // The text follows the screen mode, so it is set at each opening; the tab puts the shortcut in
  // the right-hand column.
  SetItemText(root, kCmdScreenMode, platform::Format(u"%s\tAlt+Enter", SystemText(ShellState().windowed ? 123 : 122)));
  CheckMenuItem(root, kCmdFastForward, e.skip_mode_running() ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(root, kCmdAutoMode, (e.system_flags() & kFlagAutoMode) ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(root, kCmdDisguise, e.disguise_active() ? MF_CHECKED : MF_UNCHECKED);
  // These are the numbers SetCaptureFormat stores; with any other value none of the three is
  // ticked.
  const int format = Settings().CaptureFormat;
  CheckMenuItem(root, kCmdFormatJpeg, format == 1 ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(root, kCmdFormatPng, format == 3 ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(root, kCmdFormatBmp, format == 0 ? MF_CHECKED : MF_UNCHECKED);
  if (e.disguise_active()) {
    // Everything goes grey first, then the three kept commands come back; one that is not in this
    // submenu is simply not found. The return keeps SetCommandStates from enabling entries again.
    EnableAll(submenu, false);
    for (const UINT kept : {UINT{kCmdExit}, UINT{kCmdDisguise}, UINT{kCmdRestore}})
      EnableMenuItem(submenu, kept, MF_BYCOMMAND | MF_ENABLED);
    return;
  }
  EnableAll(submenu, true);
  // Shared by the entries that must wait while a message box of the system menu is open.
  const UINT general = e.system_menu_message_box_open() ? (MF_GRAYED | MF_DISABLED) : MF_ENABLED;
  const HMENU game = GetSubMenu(root, 0);
  if (submenu == game) SetGameMenuStates(game, general, e);
  // The slot entries are refreshed just before they are shown, and only when the load or save
  // submenu itself opens.
  if (game && (submenu == GetSubMenu(game, kPosLoad) || submenu == GetSubMenu(game, kPosSave))) e.scan_save_slots(submenu);
  SetCommandStates(root, general, e);
}

bool ConfirmLeavingFullScreen(HWND window) {
  if (!ExclusiveFullScreen()) return true;
  SwitchDialogBoxMode(true);
  // MB_DEFBUTTON2 preselects No, so a stray Enter keeps full screen. Any answer but Yes, a failed
  // message box included, counts as declined.
  const int answer = MessageBoxW(window, SystemText(111), SystemText(236), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  SwitchDialogBoxMode(false);
  if (answer != IDYES) return false;
  SwitchScreenMode(kModeWindowed);
  return true;
}

bool OpenHelpLink(HWND window, UINT, UINT command) {
  const bool page = (command >= kCmdHomePage && command <= kCmdMailOrder) ||
                    (command >= kCmdMailOrderList && command <= kCmdOnlineShop);
  // The result says whether the command belongs here, not whether something opened. OnMenuCommand
  // goes on to its switch only after false.
  if (!page && command != kCmdManual) return false;
  if (GetWindowEnvironment().disguise_active()) return true;
  // The maker's pages: this build knows none, so those links open nothing.
  if (page) return true;
  const std::u16string manual = DocumentPath(u"manual.pdf");
  // The order matters: without a manual the user is not asked to leave full screen for nothing.
  if (manual.empty() || !ConfirmLeavingFullScreen(window)) return true;
  ShellExecuteW(window, nullptr, manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return true;
}

}  // namespace tovrane::shell

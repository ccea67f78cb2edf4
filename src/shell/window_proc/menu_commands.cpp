// The main window's menu commands (WM_COMMAND). Commands marked "blocked" do nothing but the
// default handling while a window disguise is active.
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "core/sound/sound_effect.h"
#include "platform/files/files.h"
#include "platform/kernel/codepage.h"
#include "platform/windows/windows.h"
#include "shell/cursor/fps_overlay.h"
#include "shell/resources/main_menu.h"
#include "shell/settings/account_store.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "shell/window_proc/main_window_proc.h"
#include "shell/window_proc/window_environment.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

// Carries out the main window's menu commands. OnMenuCommand tests each command in a fixed order:
// slot commands, commands blocked under a disguise, help links, then the switch, and what is left
// goes to DefWindowProcW. The helpers reach the rest of the program through the function pointers
// of GetWindowEnvironment; only slot_command and restart_confirmation are tested for null, so the
// others used here must be filled. SwitchDialogBoxMode(true) and (false) must stay paired around a
// modal dialog or popup menu.
int SlotDirection(WORD high) {
  // The result becomes the ask argument of slot_command: 1 asks, -1 never asks. A plain menu click
  // has a high word of 0 and so gets 0, which leaves the question to the slot.
  if (high == 0x7F00) return 1;
  if (high == 0x7F01) return -1;
  return 0;
}

bool IsSlotCommand(UINT command) {
  return (command >= kCmdLoadSlotFirst && command <= kCmdLoadSlotLast) ||
         (command >= kCmdSaveSlotFirst && command <= kCmdSaveSlotLast);
}

// Commands that do nothing while a disguise is active.
bool IsBlocked(UINT command) {
  // Single commands are listed here and whole ranges are tested under default. Exit, disguise and
  // restore are left out of the list because they must still work under a disguise;
  // OnInitMenuPopup keeps the same three enabled.
  switch (command) {
    case kCmdQuickLoad: case kCmdQuickSave: case kCmdReturnToTitle: case kCmdScreenMode: case kCmdPictureFolder:
    case kCmdFpsOverlay: case kCmdFastForward: case kCmdAutoMode: case kCmdBacklog: case kCmdSystemMenu:
    case kCmdVersion: case kCmdSettings: case kCmdSettingsOther:
    case kCmdSavePicture: case kCmdPostPicture:
      return true;
    default:
      return (command >= kCmdSettingsFirstPage && command <= kCmdSettingsLastPage) ||
             (command >= kCmdHomePage && command <= kCmdMailOrder) || command == kCmdManual ||
             (command >= kCmdMailOrderList && command <= kCmdOnlineShop);
  }
}

bool SaveScreenshot(std::u16string* path) {
  // The sound starts before the capture, so it is heard even when the capture fails.
  PlayShellSound(u"se005");
  return GetWindowEnvironment().capture_screenshot(path);
}

void SaveAndPostScreenshot() {
  std::u16string path;
  if (!SaveScreenshot(&path)) return;
  // The picture is already on disk here, so a missing network setting, account or permission only
  // skips the posting.
  if (!Settings().ConnectNetwork || AccountBytes().empty() || !GetWindowEnvironment().allows_posting()) return;
  // Four bytes are reserved for each UTF-16 unit plus one for the terminator: a path of 10 units
  // gets 41 bytes. With -1 as the source length the returned count includes the terminator, hence
  // length - 1 below; a failed conversion returns 0 and leaves an empty string.
  std::string narrow(path.size() * 4 + 1, '\0');
  const int length = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()),
                                         nullptr, nullptr);
  narrow.resize(length > 0 ? length - 1 : 0);
  SwitchDialogBoxMode(true);
  GetWindowEnvironment().open_posting_dialog(narrow);
  SwitchDialogBoxMode(false);
}

void SetCaptureFormat(int format) {
  // The value in memory changes first, so the next opening of the menu ticks the new format. The 3
  // passed as the default below is the PNG value.
  Settings().CaptureFormat = format;
  RegWriteDwordUnlessDefault(static_cast<DWORD>(format), 3, kMainSection, u"CaptureFormat");
}

void OpenPictureFolder(HWND window) {
  // The question comes first, so declining it neither creates nor opens the folder.
  if (!ConfirmLeavingFullScreen(window)) return;
  const std::u16string folder = CreateUserFileName(UserFileNames, 0, u"ss");
  if (folder.empty()) return;
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder.c_str(), nullptr);
  ShellExecuteW(window, u"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenSettings(UINT command) {
  GetWindowEnvironment().open_settings_dialog(command);
  // Keys and buttons may have changed while the dialog was open, so the input is read again once
  // it returns.
  RefreshInputState();
}

void OpenSettingsFromMenu(HWND window, WPARAM wParam, LPARAM lParam) {
  // When Enter chose the menu entry the key may still be down, which makes the result negative.
  // The command then posts itself again until the key is up.
  if (GetAsyncKeyState(VK_RETURN) < 0) {
    PostMessageW(window, WM_COMMAND, wParam, lParam);
    return;
  }
  // Key messages still queued for this thread are thrown away, so that the dialog does not receive
  // the Enter that opened it.
  MSG key{};
  while (PeekMessageW(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  OpenSettings(kCmdSettings);
}

void ToggleDisguise(HWND window) {
  const WindowEnvironment& environment = GetWindowEnvironment();
  if (environment.disguise_available()) environment.toggle_disguise();
  // The state is asked again because the toggle may have changed it: the pause is lifted and the
  // IME disabled only when no disguise is left.
  if (!environment.disguise_active()) {
    ShellState().pause = 0;
    DisableIme(window);
  }
  RefreshInputState();
}

void OpenSystemMenu() {
  if (!ShellState().system_menu_command) return;
  const WindowEnvironment& environment = GetWindowEnvironment();
  // open_system_menu runs only if the menu may open; a refusal by either call gives the other
  // sound.
  const bool opened = environment.system_menu_may_open() && environment.open_system_menu();
  PlayShellSound(opened ? u"se001" : u"se003");
}

void ShowFullScreenMenu(HWND window) {
  // OfferFullScreenMenu builds this menu and then posts the command that leads here; before that
  // it is null and nothing opens.
  const HMENU menu = WindowProc().full_screen_menu;
  if (!menu) return;
  PlayShellSound(u"se001");
  POINT at{};
  GetCursorPos(&at);
  SwitchDialogBoxMode(true);
  // Submenu 0 is the real menu, since the outer popup only wraps it. Without TPM_RETURNCMD the
  // choice arrives as a new WM_COMMAND at this window.
  TrackPopupMenuEx(GetSubMenu(menu, 0), TPM_CENTERALIGN | TPM_NOANIMATION, at.x, at.y, window, nullptr);
  SwitchDialogBoxMode(false);
}

void ToggleBattleUnitInformation(HWND window) {
  const std::int32_t value = Settings().BtlTextVisible ? 0 : 1;
  Settings().BtlTextVisible = value;
  // A 0 is written each time, but a 1 only when the registry already holds the value: switching
  // off stores 0, and switching on again replaces that 0. The name must exist in the settings
  // table, because the result of FindSetting is dereferenced unchecked.
  if (value != 1 || RegValueExists(kMainSection, u"BtlTextVisible")) WriteSetting(*FindSetting(u"BtlTextVisible"), value);
  // Posted, not sent, so the processes hear of the change after this command has returned.
  PostMessageW(window, kSettingsChangedMessage, 0, 0);
}

void ShowAbout(HWND window) {
  SwitchDialogBoxMode(true);
  GetWindowEnvironment().open_about_dialog(window);
  SwitchDialogBoxMode(false);
  RefreshInputState();
}

}  // namespace

void PlayShellSound(const char16_t* name) { PlaySoundEffect(name); }

LRESULT OnMenuCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  const WindowEnvironment& environment = GetWindowEnvironment();
  if (IsSlotCommand(command)) {
    if (environment.slot_command) environment.slot_command(command, SlotDirection(HIWORD(wParam)), 0);
    return 0;
  }
  if (IsBlocked(command) && environment.disguise_active()) return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  // True also means a help command that opened nothing, so such a command never reaches the
  // switch.
  if (OpenHelpLink(window, WM_COMMAND, command)) return 0;
  switch (command) {
    // Nothing happens while there is nothing to open (their entries are greyed then).
    case kCmdQuickLoad:
      // Quick load is the first load slot with the question forced (1) and no notice (-1). Quick
      // save below uses the first save slot and never asks.
      if (environment.slot_command) environment.slot_command(kCmdLoadSlotFirst, 1, -1);
      return 0;
    case kCmdQuickSave:
      if (environment.slot_command) environment.slot_command(kCmdSaveSlotFirst, -1, -1);
      return 0;
    case kCmdReturnToTitle:
      if (environment.restart_confirmation) environment.restart_confirmation();
      return 0;
    case kCmdExit:
      // SendMessageW runs the WM_CLOSE handling before it returns, so the flag must be set first
      // to be seen there.
      WindowProc().closing = true;
      SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case kCmdScreenMode:
      // The rectangle has to be stored while the window still has the position and size of the old
      // mode.
      SaveWindowRect();
      ToggleScreenMode();
      return 0;
    case kCmdSavePicture: {
      std::u16string path;
      SaveScreenshot(&path);
      return 0;
    }
    case kCmdPostPicture: SaveAndPostScreenshot(); return 0;
    case kCmdFormatJpeg: SetCaptureFormat(1); return 0;
    case kCmdFormatPng: SetCaptureFormat(3); return 0;
    case kCmdFormatBmp: SetCaptureFormat(0); return 0;
    case kCmdPictureFolder: OpenPictureFolder(window); return 0;
    case kCmdFpsOverlay: FpsOverlayEnabled() = !FpsOverlayEnabled(); return 0;
    case kCmdFastForward: environment.skip_mode_command(); return 0;
    case kCmdAutoMode: environment.auto_mode_command(); return 0;
    case kCmdBacklog: environment.backlog_command(); return 0;
    case kCmdSystemMenu: OpenSystemMenu(); return 0;
    case kCmdSupportMail:
      if (ConfirmLeavingFullScreen(window)) environment.send_support_mail(window);
      return 0;
    case kCmdDisguise: ToggleDisguise(window); return 0;
    case kCmdVersion: ShowAbout(window); return 0;
    case kCmdRestore:
      // Restore only ends a disguise; without one it falls through to the default handling instead
      // of starting one.
      if (!environment.disguise_active()) break;
      ToggleDisguise(window);
      return 0;
    case kCmdRestartStory: environment.restart_story(); return 0;
    case kCmdFullScreenMenu: ShowFullScreenMenu(window); return 0;
    case kCmdCloseFullScreenMenu: PlayShellSound(u"se002"); return 0;
    case kCmdSettings: OpenSettingsFromMenu(window, wParam, lParam); return 0;
    case kCmdSettingsOther: OpenSettings(command); return 0;
    case kCmdBattleUnitInfo: ToggleBattleUnitInformation(window); return 0;
    default:
      // The settings pages are a range, so they are tested here; the command itself tells the
      // dialog which page was asked for.
      if (command >= kCmdSettingsFirstPage && command <= kCmdSettingsLastPage) {
        OpenSettings(command);
        return 0;
      }
      break;
  }
  return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
}

}  // namespace tovrane::shell

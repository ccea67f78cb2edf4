// The launcher's settings page (146): the screen mode, the resolution, the rendering switches,
// the pad group, the language change and the page's reset. Each change is written to section
// "main" at once and the display settings are read again from there.
#include <algorithm>
#include <set>
#include <string>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_layout.h"
#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/folders.h"
#include "platform/kernel/format.h"
#include "platform/windows/menus.h"
#include "platform/windows/message_box.h"
#include "platform/windows/icons.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/window.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/launcher/network_group.h"
#include "shell/dialogs/launcher/pad_group.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/display/display_settings.h"
#include "shell/window/window_size.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/product_info.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

// The resolution list's own font: the console face at the language's console size.
scaled_font_t& ListFont() {
  // One font for the process: AttachListFont attaches it, Rescale follows the DPI with it, and
  // WM_DESTROY detaches it.
  static scaled_font_t font;
  return font;
}

bool VistaOrLater() { return (GetEnvironmentReport().os_flags & kOsVista) != 0; }
// The kOsVista flag is taken to be set on later systems too, so Vista or 7 is that flag without
// kOs8.
bool VistaOr7() { return VistaOrLater() && (GetEnvironmentReport().os_flags & kOs8) == 0; }

bool Checked(HWND page, const int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

// The result of FindSetting is dereferenced at once, so a name passed here must be in the settings
// table.
void Write(const WCHAR* name, const std::int32_t value) { WriteSetting(*FindSetting(name), value); }
// Removes the registry values alone. The settings record keeps what it held, which is why callers
// such as ResetPage also assign the fields themselves.
void Remove(std::initializer_list<const WCHAR*> names) {
  for (const WCHAR* name : names) RegRemoveValue(kMainSection, name);
}

// The size of a window, as a stored size.
void TakeWindowSize() {
  const SIZE size = ChooseWindowSize();
  Settings().ScreenWidth = size.cx;
  Settings().ScreenHeight = size.cy;
  UpdateScreenAspect();
}

// Before Windows Vista the colour depth follows the chosen mode's.
void StoreFullColourOf(const D3DFORMAT format) {
  // On Vista and later nothing is written. Before that, a format of 32 bits stores 1 and one of 16
  // bits stores 0; a format whose depth stays unreported keeps bits at 0 and also stores 0.
  if (VistaOrLater()) return;
  int bits = 0;
  D3D_GetFormatName(format, &bits);
  Write(u"Fullcolor", bits > 16 ? 1 : 0);
}

// Size, rate and adapter describe one mode and are written together, so that no part of an earlier
// mode stays behind. The aspect is updated once both dimensions are written.
void StoreMode(const std::uint32_t width, const std::uint32_t height, const std::uint32_t rate,
               const std::uint32_t adapter) {
  Write(u"ScreenWidth", static_cast<std::int32_t>(width));
  Write(u"ScreenHeight", static_cast<std::int32_t>(height));
  Write(u"RefreshRate", static_cast<std::int32_t>(rate));
  Write(u"DisplayAdapter", static_cast<std::int32_t>(adapter));
  UpdateScreenAspect();
}

// The combo box position is used directly as an index into DisplayLists().resolutions, so the box
// must be filled in the order of that list.
void ChooseResolution(HWND page) {
  const LRESULT item = SendDlgItemMessageW(page, kResolutionList, CB_GETCURSEL, 0, 0);
  const std::vector<DisplayMode>& list = DisplayLists().resolutions;
  // CB_ERR is negative and must be caught before the cast, which would turn it into a huge index.
  if (item < 0 || static_cast<std::size_t>(item) >= list.size()) return;
  const DisplayMode& m = list[static_cast<std::size_t>(item)];
  // The mode's values are handed over before the refresh, since m refers into the shared list and
  // is not used after it.
  StoreMode(m.width, m.height, m.refresh_rate, m.ordinal);
  RefreshDisplayPage(page);
}

// Full screen at the best mode of an adapter (its last full-screen mode), else at its desktop.
void UseBestResolution(HWND page, const UINT adapter) {
  const std::vector<DisplayMode>& list = DisplayLists().full_screen;
  // The search runs from the end, so the adapter's last entry wins. With 1280x720 and then
  // 1920x1080 listed for adapter 0, it finds 1920x1080, even if modes of adapter 1 follow.
  const auto best = std::find_if(list.rbegin(), list.rend(), [&](const DisplayMode& m) { return m.ordinal == adapter; });
  DisplayMode mode{};
  if (best != list.rend()) {
    // A copy, so the format can still be read after StoreMode whatever happens to the list.
    mode = *best;
  } else {
    D3DDISPLAYMODE desktop{};
    if (const D3DApplication* app = GetD3DApplication(); app && app->Direct3D)
      app->Direct3D->GetAdapterDisplayMode(adapter, &desktop);
    mode = DisplayMode{desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format, adapter};
  }
  Write(u"Fullscreen", 1);
  // The adapter comes from the argument, which is the same for a listed mode and for the desktop
  // fallback.
  StoreMode(mode.width, mode.height, mode.refresh_rate, adapter);
  StoreFullColourOf(mode.format);
  RefreshDisplayPage(page);
}

// Leaves full screen and writes the window size explicitly, with rate 0 and adapter 0.
// RestoreResolution takes the same size but removes the stored values instead.
void UseStandardSize(HWND page) {
  const SIZE size = ChooseWindowSize();
  DWORD stored = 0, bytes = 0;
  // The stored value is read first so that Fullscreen is overwritten with 0 just where one exists;
  // a setting that was never stored stays absent.
  if (RegReadValue(kMainSection, u"Fullscreen", &stored, sizeof stored, 0, &bytes)) Write(u"Fullscreen", 0);
  StoreMode(static_cast<std::uint32_t>(size.cx), static_cast<std::uint32_t>(size.cy), 0, 0);
  // In a window the colour depth is that of the desktop on adapter 0. The system check here spares
  // the query where StoreFullColourOf would return at once.
  if (const D3DApplication* app = GetD3DApplication(); app && app->Direct3D && !VistaOrLater()) {
    D3DDISPLAYMODE desktop{};
    app->Direct3D->GetAdapterDisplayMode(0, &desktop);
    StoreFullColourOf(desktop.Format);
  }
  RefreshDisplayPage(page);
}

void RestoreResolution(HWND page) {
  // The record gets the window size before the stored values go, so the size chosen in the list no
  // longer stands in either place when the page is refreshed.
  TakeWindowSize();
  Remove({u"ScreenWidth", u"ScreenHeight", u"RefreshRate", u"DisplayAdapter"});
  RefreshDisplayPage(page);
}

// Full screen switched: a window as large as the desktop goes back to the window size.
void SwitchFullScreen(HWND page) {
  SettingsRecord& s = Settings();
  // The record is set first because StoreMainSettings is given just the names of the settings, not
  // their values.
  s.Fullscreen = Checked(page, kFullScreenSwitch) ? 1 : 0;
  D3DDISPLAYMODE desktop{};
  if (const D3DApplication* app = GetD3DApplication(); app && app->Direct3D)
    app->Direct3D->GetAdapterDisplayMode(0, &desktop);
  // One dimension is enough. On a 1920x1080 desktop, a size of 1280x1080 falls back to the window
  // size while 1280x720 is kept. Without a Direct3D object the desktop stays 0x0, so a size of
  // zero or more falls back too.
  if (s.Fullscreen == 0 && (s.ScreenWidth >= static_cast<std::int32_t>(desktop.Width) ||
                            s.ScreenHeight >= static_cast<std::int32_t>(desktop.Height))) {
    TakeWindowSize();
    Remove({u"ScreenWidth", u"ScreenHeight", u"DisplayAdapter"});
  }
  StoreMainSettings({u"Fullscreen"});
  RefreshDisplayPage(page);
}

// Any switch: all of them are stored (a default never stored stays unwritten), then full screen.
void StoreSwitches(HWND page) {
  SettingsRecord& s = Settings();
  s.Vsync = Checked(page, kVsyncSwitch) ? 1 : 0;
  s.HWCursor = Checked(page, kHardwareCursorSwitch) ? 1 : 0;
  ShellGlobals().ShaderEnable = Checked(page, kShaderSwitch) ? 1 : 0;
  s.WheelEnable = Checked(page, kWheelSwitch) ? 1 : 0;
  ShellGlobals().MipMapSetting = Checked(page, kMipMapSwitch) ? 1 : 0;
  s.MovieSkip = Checked(page, kMovieSkipSwitch) ? 1 : 0;
  // Off is stored as -1 and not 0, because 0 is the value ResetPage gives to an untouched setting.
  s.EvrMode2 = Checked(page, kNewMovieSwitch) ? 1 : -1;
  StoreMainSettings({u"Vsync", u"HWCursor", u"ShaderEnable", u"WheelEnable", u"MipMap", u"MovieSkip", u"EvrMode2"});
  // Written directly and just before Vista; on later systems this switch has no effect on the
  // settings.
  if (!VistaOrLater()) Write(u"Fullcolor", Checked(page, kFullColorSwitch) ? 1 : 0);
  if (VistaOr7()) {
    // The sense is inverted: a checked switch turns composition off and stores 0.
    s.DwmComposition = Checked(page, kDwmSwitch) ? 0 : 1;
    StoreMainSettings({u"DwmComposition"});
  }
  // Direct3D 9 on 12 does not exist here, so its switch is never stored.
  SwitchFullScreen(page);
}

// Works in three blocks, display, pad and network, and in each the stored values are changed
// before the controls are filled again. Nothing happens unless the user confirms.
void ResetPage(HWND page) {
  if (!ConfirmPageReset(page)) return;
  Remove({u"Fullscreen", u"Fullcolor", u"DepthFormat", u"FieldReduce", u"CharReduce", u"HWCursor", u"Vsync"});
  SettingsRecord& s = Settings();
  // These fields are assigned by hand because removing their registry values below leaves the
  // record and the shell globals as they were.
  ShellGlobals().ShaderEnable = 1;
  s.WheelEnable = 1;
  ShellGlobals().MipMapSetting = 1;
  s.DwmComposition = 1;
  s.D3D9On12 = 0;
  s.MovieSkip = 0;
  s.EvrMode2 = 0;
  Remove({u"ShaderEnable", u"WheelEnable", u"MipMap", u"DwmComposition", u"D3D9On12", u"MovieSkip", u"EvrMode2"});
  TakeWindowSize();
  Remove({u"ScreenWidth", u"ScreenHeight", u"RefreshRate", u"DisplayAdapter"});
  // HWCursor was removed above and comes back as 1 if its control is enabled; where the control is
  // disabled the value stays absent.
  if (IsWindowEnabled(GetDlgItem(page, kHardwareCursorSwitch))) {
    CheckDlgButton(page, kHardwareCursorSwitch, BST_CHECKED);
    Write(u"HWCursor", 1);
  }
  // DepthFormat, FieldReduce and CharReduce were removed above and now end up stored as an
  // explicit 0, as DrawMode does.
  for (const WCHAR* name : {u"DrawMode", u"DepthFormat", u"FieldReduce", u"CharReduce"}) Write(name, 0);
  RefreshDisplayPage(page);
  // The pad values must be gone before FillPadControls runs, so that the controls show the state
  // without them.
  Remove({u"PadEnable", u"PadState", u"PadIdentity"});
  FillPadControls(page);
  Write(u"ConnectNetwork", 1);
  Write(u"AutoUpdate", 1);
  RefreshNetworkControls(page);
}

// A new language takes effect at the next start: the program starts again and the launcher closes.
void ChangeLanguage(HWND page) {
  // Just 1 means that a new language was written. The unchanged or cancelled 2 and the failures
  // leave the program running.
  if (ShowLanguageDialog(page, 0) != 1) return;
  WCHAR program[1024] = {}, folder[1024] = {};
  GetModuleFileNameW(nullptr, program, 1024);
  GetCurrentDirectoryW(1024, folder);
  // The new instance starts in the current folder and without arguments. ShellExecuteW reports
  // success with a value above 32.
  const auto started = reinterpret_cast<INT_PTR>(ShellExecuteW(page, nullptr, program, nullptr, folder, SW_SHOWDEFAULT));
  // The close is posted, not sent, so that this handler returns before the launcher window and its
  // page are destroyed. If the start failed, the launcher stays open and shows a warning.
  if (started > 32)
    PostMessageW(GetAncestor(page, GA_ROOT), WM_CLOSE, 0, 0);
  else
    MessageBoxW(page, SystemText(245), GetProductInfoString().c_str(), MB_ICONWARNING);
}

// The best-resolution button's arrow: one entry per adapter, right-aligned under the button.
void ChooseMonitor(HWND page, const NMBCDROPDOWN& drop) {
  // A set, because an adapter appears once per mode in the list; it also puts the menu entries in
  // ascending order.
  std::set<UINT> adapters;
  for (const DisplayMode& m : DisplayLists().full_screen) adapters.insert(m.ordinal);
  const HMENU menu = CreatePopupMenu();
  const WCHAR* pattern = GetLocalizedFormatAt(SystemTexts(), 232, "i");
  for (const UINT adapter : adapters) {
    const std::u16string text = platform::Format(pattern, static_cast<int>(adapter) + 1);
    // The command id is the ordinal plus one, since TrackPopupMenuEx returns 0 when the menu is
    // dismissed and adapter 0 could not be told from that. Choosing the entry numbered 2 returns 2
    // and selects adapter 1.
    AppendMenuW(menu, MF_STRING, adapter + 1, text.c_str());
  }
  POINT at{drop.rcButton.right, drop.rcButton.bottom};
  // The notification gives the rectangle in the button's client coordinates, while the menu is
  // placed in screen coordinates.
  ClientToScreen(drop.hdr.hwndFrom, &at);
  const int chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTALIGN, at.x, at.y, page, nullptr);
  DestroyMenu(menu);
  if (chosen > 0) UseBestResolution(page, static_cast<UINT>(chosen - 1));
}

void AttachListFont(HWND page) {
  // A copy of the first console font, so changing the height leaves the shared font set as it is.
  FontDescription description = GetConsoleFontSet()->fonts[0];
  description.logfont.lfHeight = get_localize_info().consolesize;
  ListFont().attach(GetDlgItem(page, kResolutionList), description, false);
}

void InitializeDisplayPage(HWND page) {
  LocalizeShellDialog(page, kLauncherSettingsPageId);
  AttachListFont(page);
  MovePageOntoTab(page);
  SendMessageW(page, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadIconW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kProgramIconId))));
  SetWindowTextW(page, GetProductInfoString().c_str());
  // With fewer than two languages there is nothing to choose, so the button is disabled as well as
  // hidden and cannot be reached by the keyboard.
  if (get_localize_info().languages.size() < 2) {
    EnableWindow(GetDlgItem(page, kLanguageButton), FALSE);
    ShowWindow(GetDlgItem(page, kLanguageButton), SW_HIDE);
  }
  AttachPageToolTips(page, {{1272, 1},   {1273, 2},   {1274, 94},  {1275, 105}, {1277, 119}, {1276, 104},
                            {1278, 100}, {1280, 101}, {1279, 107}, {1283, 108}, {1349, 205}, {1343, 205},
                            {1284, 127}, {1285, 109}, {1286, 193}, {1281, 195}, {1282, 196}, {1296, 199},
                            {1287, 160}, {1288, 161}, {1290, 162}, {1292, 163}, {1294, 164}, {1293, 165},
                            {1295, 198}, {1439, 246}});
  RefreshDisplayPage(page);
  InitPadControls(page);
  RefreshNetworkControls(page);
  // Sent, not posted: Rescale runs at once, after the texts and controls are in place, because it
  // fits two switches to their texts.
  SendMessageW(page, kPageRescaleMessage, 0, 0);
  SetActiveWindow(GetAncestor(page, GA_ROOT));
}

// The page's own rescale comes first, and its result is passed on so that the list font follows a
// change made there. The two switches are fitted last, when the font that determines their text
// width is set.
void Rescale(HWND page, const WPARAM dpi_word, const LPARAM force) {
  const bool changed = RescaleSettingsPage(kLauncherSettingsPageId, dpi_word, force);
  ListFont().rescale(dpi_word, TRUE, changed);
  FitControlToText(GetDlgItem(page, kNetworkSwitch));
  FitControlToText(GetDlgItem(page, kPadSwitch));
}

void OnCommand(HWND page, const int control, const WORD code) {
  // The pad and network groups see each command first; a true answer means that the command was
  // theirs and ends the handling here.
  if (OnPadCommand(page, control, code) || OnNetworkCommand(page, control, code)) return;
  if (control == kResolutionList) {
    if (code == CBN_SELCHANGE) ChooseResolution(page);
    // Other notifications of the list end here and are not compared with the button code below.
    return;
  }
  if (code != BN_CLICKED) return;
  // The rendering switches share StoreSwitches, which stores them as a group. Full screen has its
  // own case, so clicking it writes none of the others.
  switch (control) {
    case kBestResolution: UseBestResolution(page, DisplayLists().best_adapter); break;
    case kStandardSize: UseStandardSize(page); break;
    case kResolutionBack: RestoreResolution(page); break;
    case kFullColorSwitch:
    case kVsyncSwitch:
    case kShaderSwitch:
    case kHardwareCursorSwitch:
    case kMipMapSwitch:
    case kDwmSwitch:
    case kWheelSwitch:
    case kMovieSkipSwitch:
    case kNewMovieSwitch:
    case kD3D9On12Switch: StoreSwitches(page); break;
    case kFullScreenSwitch: SwitchFullScreen(page); break;
    case kPageResetButton: ResetPage(page); break;
    case kLanguageButton: ChangeLanguage(page); break;
    default: break;
  }
}

}  // namespace

INT_PTR DisplayNetworkPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeDisplayPage(page); return FALSE;
    case WM_COMMAND: OnCommand(page, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The cast to the larger NMBCDROPDOWN is valid just for this notification code, so control
      // and code are checked first.
      if (header && header->idFrom == kBestResolution && header->code == BCN_DROPDOWN)
        ChooseMonitor(page, *reinterpret_cast<const NMBCDROPDOWN*>(lParam));
      return TRUE;
    }
    case kPageRescaleMessage: Rescale(page, wParam, lParam); return TRUE;
    case kConnectionTestEndMessage: ShowConnectionTestResult(page); return TRUE;
    case WM_DESTROY:
      EndSettingsPage(kLauncherSettingsPageId);
      // The list font belongs to this file and not to the page, so it is detached separately from
      // EndSettingsPage.
      ListFont().detach();
      return FALSE;
    default: return FALSE;
  }
}

// The page becomes a child of the tab control. Tab 0 is the information page and tab 1 the
// settings page; another index gives null, as does a failed creation.
HWND CreateLauncherPage(HWND tab_control, const int tab, const LPARAM creation) {
  if (tab == 0)
    return CreateDialogParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kInformationPageId), tab_control,
                              InfoPageProc, creation);
  if (tab != 1) return nullptr;
  return CreateDialogParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kLauncherSettingsPageId), tab_control,
                            DisplayNetworkPageProc, creation);
}

}  // namespace tovrane::shell

// The other-options page (133): the mouse cursor, the explanation balloons, the screen
// disguises of the F1 key, the texture filters of the 3D scenes (written and shown behind the
// dialog at once), the battle options and a few switches of the story scenes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/dialog_tool_tip.h"
#include "app/settings/settings_values.h"
#include "app/settings/texture_filters.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/format.h"
#include "platform/kernel/registry.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/cursor/cursor_table.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/frame/run_frame.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

// Fills the page from the settings record, follows the player's changes and stores them when the
// page is destroyed. Lists, sliders and the two check boxes that govern sliders update the record
// as they change; the other check boxes are read only in Close. The texture filters are the
// exception: ChangeFilter writes them to the registry and redraws the game at once. RefreshLabel
// keeps each slider's label and enabled state in step with the record, so it must run after the
// record changes.
constexpr UINT kRefreshLabel = WM_USER + 24;  // 0x418, wParam: the label
constexpr int kCursorMove = 1203, kCursorSpeedLabel = 1204, kCursorSpeedBar = 1205;
constexpr int kBalloons = 1206, kBalloonLabel = 1207, kBalloonBar = 1208;
constexpr int kWindowDisguise = 1209, kFullScreenDisguise = 1210, kCursorImage = 1211;
constexpr int kPause = 1212, kEffects = 1213, kImageCache = 1352, kLimitDifference = 1321;
constexpr int kFilterMin = 1214, kFilterMag = 1215;
constexpr int kSkip = 1336, kUnitText = 1337, kReopen = 1338, kExclamation = 1358, kSortMode = 1359;
constexpr int kResetButton = 1216;
// One slider step in BalloonTime's units, which the label divides by 1000. The slider runs from 0
// to 3, so the time it can set runs from 0 to 1500.
constexpr std::int32_t kBalloonStep = 500;

// The disguise texts in list order, and the sort modes' ("app" texts).
constexpr std::array<std::uint32_t, 4> kDisguiseTexts{158, 142, 143, 144};
constexpr std::uint32_t kSortTexts = 17;
constexpr int kSortModes = 4;
// The first of six consecutive texts, one for each filter number: 56 is point, 57 linear, and 58
// to 61 the anisotropic levels.
constexpr std::uint32_t kFilterTexts = 56;
constexpr DWORD kFilterLinear = 1;

bool Windowed() { return ShellState().windowed != 0; }
bool OptionChecked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

// Writes a value unless it equals its default while none is stored.
void Store(const WCHAR* name, std::int32_t value, std::int32_t default_value) {
  RegWriteDwordUnlessDefault(static_cast<DWORD>(value), static_cast<DWORD>(default_value), kMainSection, name);
}

// Adds consecutive texts, so the list index equals the offset from `first`: the sort modes use
// texts 17 to 20 for indices 0 to 3.
void AddTexts(HWND page, int list, const TextTableRef& table, std::uint32_t first, int count) {
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageW(page, list, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(GetLocalizedTextAt(table, first + static_cast<std::uint32_t>(i))));
}

// Selects the entry of the index; an index without an entry selects nothing.
void SelectIndex(HWND page, int list, std::int32_t index) {
  SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// In full screen the box is shown checked and disabled whatever the setting holds. The setting
// itself is not touched, and Close must not read the box back in that state.
void ShowPause(HWND page) {
  ShowCheck(page, kPause, Settings().PauseInactive != 0 || !Windowed());
  EnableWindow(GetDlgItem(page, kPause), Windowed() ? TRUE : FALSE);
}

void ShowSwitches(HWND page) {
  ShowPause(page);
  ShowCheck(page, kEffects, Settings().AdvEffectEnable != 0);
  ShowCheck(page, kImageCache, ShellGlobals().EnableImageCache != 0);
  // This control may be absent from the page, so it is looked up before use here and in Close.
  if (GetDlgItem(page, kLimitDifference)) ShowCheck(page, kLimitDifference, Settings().LimitDifferenceCG != 0);
}

void ShowCursorAndBalloons(HWND page) {
  const SettingsRecord& s = Settings();
  SelectIndex(page, kCursorImage, s.CursorImage);
  SelectIndex(page, kWindowDisguise, s.WindowDisguiseType);
  SelectIndex(page, kFullScreenDisguise, s.FullScreenDisguiseType);
  ShowCheck(page, kBalloons, s.BalloonEnable != 0);
  // The integer division maps the time to a slider step: 1500 gives 3, and a time between two
  // steps shows the lower one.
  SendDlgItemMessageW(page, kBalloonBar, TBM_SETPOS, TRUE, s.BalloonTime / kBalloonStep);
  SendMessageW(page, kRefreshLabel, kBalloonLabel, 0);
  ShowCheck(page, kCursorMove, s.CursorAutoMove != 0);
  // The slider runs opposite to the setting: speed 4 stands at position 1 and speed 1 at position
  // 4. OnScroll applies the same subtraction to get the speed back.
  SendDlgItemMessageW(page, kCursorSpeedBar, TBM_SETPOS, TRUE, 5 - s.CursorSpeed);
  SendMessageW(page, kRefreshLabel, kCursorSpeedLabel, 0);
}

void ShowBattle(HWND page) {
  const SettingsRecord& s = Settings();
  ShowCheck(page, kSkip, s.BtlSkipEnable != 0);
  ShowCheck(page, kUnitText, s.BtlTextVisible != 0);
  if (GetDlgItem(page, kReopen)) ShowCheck(page, kReopen, s.BtlReopen != 0);
  ShowCheck(page, kExclamation, s.BtlExclamation != 0);
  SelectIndex(page, kSortMode, s.BtlSortMode);
}

// The filters the device can do, point (0), linear (1) and anisotropic x2 to x16 (2 to 5).
void FillFilters(HWND page, int list, std::int32_t current, DWORD point, DWORD linear, DWORD anisotropic) {
  SendDlgItemMessageW(page, list, CB_RESETCONTENT, 0, 0);
  D3DCAPS9 caps{};
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // Without a device or its capabilities the list stays empty, and ChangeFilter then finds no
  // selection to act on.
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return;
  for (int k = 0; k <= 5; ++k) {
    // The shift gives the anisotropy each entry needs: k = 2 needs 2, k = 3 needs 4, k = 4 needs 8
    // and k = 5 needs 16. A device with a maximum of 8 is therefore offered nothing above k = 4.
    const bool offered = k == 0   ? (caps.TextureFilterCaps & point) != 0
                         : k == 1 ? (caps.TextureFilterCaps & linear) != 0
                                  : (caps.TextureFilterCaps & anisotropic) != 0 && caps.MaxAnisotropy >= (DWORD{1} << (k - 1));
    if (!offered) continue;
    const auto index = SendDlgItemMessageW(page, list, CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(SystemText(kFilterTexts + static_cast<std::uint32_t>(k))));
    // Skipped filters make the list index differ from the filter number, so the number is kept as
    // item data. If linear is missing, for example, k = 2 may stand at index 1. Code reading a
    // choice must use the data, not the index.
    SendDlgItemMessageW(page, list, CB_SETITEMDATA, static_cast<WPARAM>(index), k);
    if (k == current) SelectIndex(page, list, static_cast<std::int32_t>(index));
  }
}

// Each list selects the entry whose data is `filter`.
void SelectFilter(HWND page, int list, LPARAM filter) {
  const auto count = static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendDlgItemMessageW(page, list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == filter) SelectIndex(page, list, i);
}

void InitializeGameOptionsPage(HWND page) {
  BeginSettingsPage(page, kGameOptionsPageId);
  ShowSwitches(page);
  for (const CursorRecord& record : CursorTable())
    SendDlgItemMessageW(page, kCursorImage, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.display_name.c_str()));
  for (const std::uint32_t text : kDisguiseTexts)
    SendDlgItemMessageW(page, kWindowDisguise, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SystemText(text)));
  // The full-screen list leaves out the last disguise text. Because only the end is cut, an index
  // means the same disguise in both lists.
  for (std::size_t i = 0; i + 1 < kDisguiseTexts.size(); ++i)
    SendDlgItemMessageW(page, kFullScreenDisguise, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SystemText(kDisguiseTexts[i])));
  for (const int bar : {kBalloonBar, kCursorSpeedBar}) SendDlgItemMessageW(page, bar, TBM_SETTICFREQ, 1, 0);
  SendDlgItemMessageW(page, kBalloonBar, TBM_SETRANGE, TRUE, MAKELONG(0, 3));
  SendDlgItemMessageW(page, kCursorSpeedBar, TBM_SETRANGE, TRUE, MAKELONG(1, 4));
  // The cursor and disguise lists must be filled by now, since selecting an index in an empty list
  // selects nothing.
  ShowCursorAndBalloons(page);
  // The filters are read before the lists are built because FillFilters takes the current value as
  // an argument and selects its entry while adding it.
  ReadSetting(*FindSetting(u"TextureFilterMin"));
  ReadSetting(*FindSetting(u"TextureFilterMag"));
  FillFilters(page, kFilterMin, Settings().TextureFilterMin, D3DPTFILTERCAPS_MINFPOINT, D3DPTFILTERCAPS_MINFLINEAR,
              D3DPTFILTERCAPS_MINFANISOTROPIC);
  FillFilters(page, kFilterMag, Settings().TextureFilterMag, D3DPTFILTERCAPS_MAGFPOINT, D3DPTFILTERCAPS_MAGFLINEAR,
              D3DPTFILTERCAPS_MAGFANISOTROPIC);
  AddTexts(page, kSortMode, AppTexts(), kSortTexts, kSortModes);
  // This follows the filling of the sort list for the same reason: ShowBattle selects an entry in
  // it.
  ShowBattle(page);
  // These two controls are optional; where they exist they are both disabled and hidden.
  for (const int hidden : {1334, 1335})
    if (const HWND control = GetDlgItem(page, hidden)) {
      EnableWindow(control, FALSE);
      ShowWindow(control, SW_HIDE);
    }
  ShowWindow(GetDlgItem(page, 1318), SW_HIDE);
  for (const auto& [control, text] : {std::pair{kSkip, 10u}, {kUnitText, 11u}, {kReopen, 15u}, {kSortMode, 14u},
                                     {kExclamation, 16u}})
    if (const HWND window = GetDlgItem(page, control)) AttachToolTip(window, GetLocalizedTextAt(AppTexts(), text));
  AttachPageToolTips(page, {{kBalloons, 66}, {kBalloonBar, 67}, {kCursorMove, 68}, {kCursorSpeedBar, 69},
                            {kCursorImage, 74}, {kEffects, 73}, {kImageCache, 192}, {kFilterMin, 55}, {kFilterMag, 55},
                            {kLimitDifference, 106}, {kWindowDisguise, 140}, {kFullScreenDisguise, 141},
                            {kResetButton, 198}, {kPause, 194}, {IDCANCEL, 14}});
  // Sent last, when the labels have their texts, so that the page goes through the same rescaling
  // and fitting as on a later change of scale.
  SendMessageW(page, kPageRescaleMessage, 0, 0);
}

void RefreshLabel(HWND page, int label) {
  const SettingsRecord& s = Settings();
  if (label == kCursorSpeedLabel) {
    // Text 80 is the pattern and 81 to 84 name the speeds 1 to 4. The clamp keeps a setting
    // outside that range from picking an unrelated text; a speed of 9 shows text 84.
    const std::u16string text = platform::Format(GetLocalizedFormatAt(SystemTexts(), 80, "W"),
                                                 SystemText(80 + static_cast<std::uint32_t>(std::clamp(s.CursorSpeed, 1, 4))));
    SetDlgItemTextW(page, kCursorSpeedLabel, text.c_str());
    for (const int control : {kCursorSpeedLabel, kCursorSpeedBar})
      EnableWindow(GetDlgItem(page, control), s.CursorAutoMove != 0 ? TRUE : FALSE);
  } else if (label == kBalloonLabel) {
    // The time is split into whole thousands and one further digit without floating point: 1500
    // gives 1 and 5, 500 gives 0 and 5.
    const std::u16string text = platform::Format(GetLocalizedFormatAt(SystemTexts(), 65, "ii"), s.BalloonTime / 1000,
                                                 s.BalloonTime / 100 % 10);
    SetDlgItemTextW(page, kBalloonLabel, text.c_str());
    for (const int control : {kBalloonLabel, kBalloonBar})
      EnableWindow(GetDlgItem(page, control), s.BalloonEnable != 0 ? TRUE : FALSE);
  }
}

// Changes only the record and the label; the registry is written when the page closes.
void OnScroll(HWND page, HWND trackbar) {
  const int id = GetDlgCtrlID(trackbar);
  const auto position = static_cast<std::int32_t>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  if (id == kCursorSpeedBar) {
    Settings().CursorSpeed = 5 - position;
    RefreshLabel(page, kCursorSpeedLabel);
  } else if (id == kBalloonBar) {
    Settings().BalloonTime = position * kBalloonStep;
    RefreshLabel(page, kBalloonLabel);
  }
}

// A filter chosen: kept and written at once, and the game behind the dialog drawn with it.
void ChangeFilter(HWND page, int list) {
  const LRESULT selected = SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when nothing is selected, and there is then no item data
  // to read.
  if (selected < 0) return;
  const auto filter = static_cast<std::int32_t>(SendDlgItemMessageW(page, list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  const bool minification = list == kFilterMin;
  (minification ? Settings().TextureFilterMin : Settings().TextureFilterMag) = filter;
  // Linear is the default here, so choosing it while no value is stored writes nothing.
  Store(minification ? u"TextureFilterMin" : u"TextureFilterMag", filter, kFilterLinear);
  SetTextureFilters(Settings().TextureFilterMin, Settings().TextureFilterMag, 0);
  // The frame is run after the new filters are set, so the picture behind the dialog already shows
  // them.
  RunFrame(false);
}

void OnSelection(HWND page, int list) {
  const auto selected = static_cast<std::int32_t>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0));
  // The filter lists are handled apart because their values are in the item data. For the lists
  // below, the selected index is itself the setting.
  if (list == kFilterMin || list == kFilterMag) {
    ChangeFilter(page, list);
    return;
  }
  if (selected < 0) return;
  SettingsRecord& s = Settings();
  switch (list) {
    case kWindowDisguise: s.WindowDisguiseType = selected; break;
    case kFullScreenDisguise: s.FullScreenDisguiseType = selected; break;
    case kCursorImage: s.CursorImage = selected; break;
    case kSortMode: s.BtlSortMode = selected; break;
    default: break;
  }
}

void ResetGameOptionsPage(HWND page) {
  // Nothing has been changed yet, so declining leaves both the record and the registry as they
  // were.
  if (!ConfirmPageReset(page)) return;
  SettingsRecord& s = Settings();
  s.CursorAutoMove = 1;
  s.CursorSpeed = 4;
  // The default cursor comes from a function, not a constant, and Close compares with the same
  // function when it stores the choice.
  s.CursorImage = StartUpCursorImage();
  s.BalloonEnable = 1;
  s.BalloonTime = kBalloonStep;
  s.WindowDisguiseType = s.FullScreenDisguiseType = 2;
  // The controls are refreshed from the record, so the new values must be in it first. The labels
  // follow through the refresh message, which also enables both sliders again.
  ShowCursorAndBalloons(page);
  for (const int list : {kFilterMin, kFilterMag}) SelectFilter(page, list, kFilterLinear);
  // Only a filter that is already stored is overwritten with linear; where no value exists, none
  // is created.
  for (const WCHAR* name : {u"TextureFilterMin", u"TextureFilterMag"})
    if (RegValueExists(kMainSection, name)) RegWriteValue(kMainSection, name, REG_DWORD, &kFilterLinear, sizeof kFilterLinear);
  s.PauseInactive = 0;
  s.AdvEffectEnable = 1;
  ShellGlobals().EnableImageCache = DefaultImageCache();
  s.LimitDifferenceCG = 0;
  s.HSceneSkip = 1;
  // In full screen the pause box still shows checked after the reset, although the setting is now
  // 0.
  ShowSwitches(page);
  // Removing the values lets the defaults stand for them. For the image cache, for instance, Close
  // later finds the default with nothing stored and writes nothing.
  for (const WCHAR* name : {u"BalloonEnable", u"BalloonTime", u"AdvEffectEnable", u"EnableImageCache", u"ShadowEnable",
                            u"GlareEnable", u"BumpEnable", u"ReflectLevel", u"CursorAutoMove", u"CursorSpeed",
                            u"CursorImage", u"LimitDifferenceCG", u"HSceneSkip", u"WindowDisguiseType",
                            u"FullScreenDisguiseType", u"PauseInactive"})
    RegRemoveValue(kMainSection, name);
  s.BtlSkipEnable = 0;
  s.BtlTextVisible = 1;
  s.BtlReopen = 1;
  s.BtlExclamation = 1;
  s.BtlSortMode = 2;
  ShowBattle(page);
  for (const WCHAR* name : {u"BtlSkipEnable", u"BtlTextVisible", u"BtlReopen", u"BtlExclamation", u"BtlSortMode"})
    RegRemoveValue(kMainSection, name);
}

// Runs on WM_DESTROY, when the child controls still exist and their check marks can be read. The
// page has no path that discards changes: whatever the record and boxes hold at this point is
// kept.
void Close(HWND page) {
  SettingsRecord& s = Settings();
  s.BtlSkipEnable = OptionChecked(page, kSkip);
  s.BtlTextVisible = OptionChecked(page, kUnitText);
  // IsDlgButtonChecked returns 0 for a missing control, so without this test a page lacking the
  // box would switch the setting off. The same holds for kLimitDifference below.
  if (GetDlgItem(page, kReopen)) s.BtlReopen = OptionChecked(page, kReopen);
  s.BtlExclamation = OptionChecked(page, kExclamation);
  // The sort mode is not read from its list here because OnSelection has already put it into the
  // record.
  StoreMainSettings({u"BtlSkipEnable", u"BtlTextVisible", u"BtlReopen", u"BtlExclamation", u"BtlSortMode"});
  s.AdvEffectEnable = OptionChecked(page, kEffects);
  ShellGlobals().EnableImageCache = OptionChecked(page, kImageCache);
  if (GetDlgItem(page, kLimitDifference)) s.LimitDifferenceCG = OptionChecked(page, kLimitDifference);
  // In full screen the box shows a forced check mark; copying it would turn the setting on without
  // the player's choice.
  if (Windowed()) s.PauseInactive = OptionChecked(page, kPause);
  StoreMainSettings({u"BalloonEnable", u"BalloonTime", u"AdvEffectEnable"});
  Store(u"EnableImageCache", ShellGlobals().EnableImageCache, DefaultImageCache());
  StoreMainSettings({u"ShadowEnable", u"GlareEnable", u"BumpEnable", u"ReflectLevel", u"CursorAutoMove", u"CursorSpeed"});
  Store(u"CursorImage", s.CursorImage, StartUpCursorImage());
  StoreMainSettings({u"LimitDifferenceCG", u"HSceneSkip", u"WindowDisguiseType", u"FullScreenDisguiseType"});
  if (Windowed()) StoreMainSettings({u"PauseInactive"});
  // Once caching is off the images already kept are dropped as well.
  if (ShellGlobals().EnableImageCache == 0) ClearImageBytesCache();
  EndSettingsPage(kGameOptionsPageId);
}

}  // namespace

INT_PTR GameOptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // FALSE tells the system not to set the keyboard focus itself.
    case WM_INITDIALOG: InitializeGameOptionsPage(page); return FALSE;
    case kRefreshLabel: RefreshLabel(page, static_cast<int>(wParam)); return TRUE;
    case WM_HSCROLL:
      // A trackbar sends its window handle in lParam; it is null when the message comes from a
      // window's own scroll bar.
      if (lParam) OnScroll(page, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int control = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      if (code == CBN_SELCHANGE) {
        OnSelection(page, control);
      } else if (code == BN_CLICKED && control == kCursorMove) {
        // Taken at the click, not in Close, because RefreshLabel reads the record to enable or
        // disable the speed slider.
        Settings().CursorAutoMove = OptionChecked(page, kCursorMove);
        RefreshLabel(page, kCursorSpeedLabel);
      } else if (code == BN_CLICKED && control == kBalloons) {
        Settings().BalloonEnable = OptionChecked(page, kBalloons);
        RefreshLabel(page, kBalloonLabel);
      } else if (code == BN_CLICKED && control == kResetButton) {
        ResetGameOptionsPage(page);
      }
      return TRUE;
    }
    case kPageRescaleMessage:
      RescaleSettingsPage(kGameOptionsPageId, wParam, lParam);
      // The fitting follows the rescaling, since the width a check box needs depends on the size
      // its text is drawn at.
      FitControlToText(GetDlgItem(page, kCursorMove));
      FitControlToText(GetDlgItem(page, kBalloons));
      return TRUE;
    case WM_DESTROY: Close(page); return FALSE;
    default: return FALSE;
  }
}

}  // namespace tovrane::shell

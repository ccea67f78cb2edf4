// The message page (137): the density of the message window's background (seen at once behind
// the dialog), the text speed with a live sample typed at that speed, the message font, the
// fast-forward and automatic advance options, ruby and the colour of read messages.
#include "shell/dialogs/settings/message_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/slider_edit.h"
#include "app/settings/settings_values.h"
#include "app/settings/window_color.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/format.h"
#include "platform/kernel/registry.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "script/message/message_timing.h"
#include "script/message/window_fade.h"
#include "shell/dialogs/settings/auto_advance_presets.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/message_font.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/text/grapheme.h"

namespace tovrane::shell {
namespace {

constexpr int kRamp = 1360;
constexpr int kSpeedBar = 1253;
constexpr int kSample = 1255;
constexpr int kAutoBar = 1260;
constexpr int kAutoLabel = 1259;
constexpr int kMessageResetButton = 1265;
constexpr UINT_PTR kSampleTimer = 3;
constexpr UINT kSampleMilliseconds = 10;
constexpr std::uint32_t kSampleText = 182;
constexpr std::uint32_t kAutoLabelFormat = 20;
constexpr double kSamplePause = 0.5;
constexpr WindowColorRecord kDefaultColour{0, 0, 255, 153};
constexpr std::uint32_t kDefaultWindowColour = 0x99FFFFFF;

// The colour controls: a track bar and its number field per field of the colour record. This
// page's template has only the density pair.
struct ColourControl {
  int trackbar, edit;
  std::int32_t WindowColorRecord::*field;
  int maximum;
};
constexpr ColourControl kColourControls[] = {
    {1313, 1327, &WindowColorRecord::hue, 359},
    {1315, 1328, &WindowColorRecord::saturation, 255},
    {1314, 1329, &WindowColorRecord::brightness, 255},
    {1325, 1251, &WindowColorRecord::density, 255},
};

// The check boxes, read when the page goes.
struct CheckSetting {
  int control;
  std::int32_t SettingsRecord::*value;
};
constexpr CheckSetting kChecks[] = {
    {1257, &SettingsRecord::MsgSkipUnseen},        {1258, &SettingsRecord::MsgSkipLowCancel},
    {1262, &SettingsRecord::MsgUseRuby},           {1261, &SettingsRecord::MsgAutoNoVoiceToSkip},
    {1263, &SettingsRecord::MsgAlreadyColor},      {1264, &SettingsRecord::MsgBtnAutoHide},
};

// Stored when the page goes, with their defaults, in this order.
constexpr const WCHAR* kStoredValues[] = {u"MsgSkipUnseen",        u"MsgSkipLowCancel", u"MsgUseRuby",
                                          u"TextSpeed",            u"MsgAutoInterval",  u"MsgAutoUnit",
                                          u"MsgAutoNoVoiceToSkip", u"MsgAlreadyColor",  u"MsgBtnAutoHide",
                                          u"WndColor"};

// The sample (process-wide): clusters shown, time gathered, and the tick before (none yet).
struct SampleState {
  int shown = -1;
  double gathered = 0.0;
  bool ticked = false;
  DWORD previous_tick = 0;
};
SampleState& Sample() {
  static SampleState sample;
  return sample;
}

// The page's working copy of the colour record.
WindowColorRecord& Working() {
  static WindowColorRecord working;
  return working;
}

// A record read from the registry may hold anything: each field into its range.
WindowColorRecord Clamped(const WindowColorRecord& c) {
  return WindowColorRecord{std::clamp(c.hue, 0, 359), std::clamp(c.saturation, 0, 255),
                           std::clamp(c.brightness, 0, 255), std::clamp(c.density, 0, 255)};
}

void ApplyColour() {
  SettingsRecord& s = Settings();
  s.WndColorHSV = Working();
  s.WndColor = HsvToArgb(Working());
  script::ApplyMessageWindowColor();
  if (const HWND main = ShellGlobals().MainWindow) InvalidateRect(main, nullptr, FALSE);
}

// A colour control moved or typed into: both controls show the value, and a change reaches the
// message windows and the screen behind the dialog at once.
void ChangeColour(HWND page, const ColourControl& control, int value) {
  if (SyncSliderEdit(page, control.trackbar, control.edit, Working().*control.field, value, control.maximum))
    ApplyColour();
}

const ColourControl* ColourControlOf(int id) {
  for (const ColourControl& control : kColourControls)
    if (control.trackbar == id || control.edit == id) return &control;
  return nullptr;
}

void ShowColour(HWND page) {
  for (const ColourControl& control : kColourControls) {
    const HWND trackbar = GetDlgItem(page, control.trackbar);
    if (!trackbar) continue;
    SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELONG(0, control.maximum));
    SendDlgItemMessageW(page, control.edit, EM_LIMITTEXT, 3, 0);
    SyncSliderEdit(page, control.trackbar, control.edit, Working().*control.field, Working().*control.field,
                   control.maximum);
  }
}

// One step of the sample: the clusters typed by now at the speed of "TextSpeed", then a pause
// of half a second at the end before it starts again.
void TickSample(HWND page) {
  SampleState& sample = Sample();
  const DWORD now = timeGetTime();
  if (!sample.ticked) {
    sample.ticked = true;
    sample.previous_tick = now;
  }
  const double dt = static_cast<DWORD>(now - sample.previous_tick) / 1000.0;
  sample.previous_tick = now;
  const std::u16string text = SystemText(kSampleText);
  std::vector<std::int32_t> ends;
  GRAPHEME::CountGraphemes(text.c_str(), static_cast<int>(text.size()), [&ends](const GRAPHEME::SSEGMENT& segment) {
    ends.push_back(segment.end);
    return true;
  });
  const int total = static_cast<int>(ends.size());
  const double seconds = script::text_speed_seconds(std::min(Settings().TextSpeed, 12));
  if (seconds <= 0.0) {
    sample.shown = total;
  } else if (sample.shown < 0) {
    sample.shown = 0;
  } else {
    sample.gathered += dt;
    if (sample.shown >= total) {
      if (sample.gathered >= kSamplePause) {
        sample.shown = 0;
        sample.gathered -= kSamplePause;
      }
    } else {
      while (sample.gathered >= seconds && sample.shown < total) {
        ++sample.shown;
        sample.gathered -= seconds;
      }
    }
  }
  const int shown = std::clamp(sample.shown, 0, total);
  const std::size_t length = shown > 0 ? static_cast<std::size_t>(ends[static_cast<std::size_t>(shown - 1)]) : 0;
  SetDlgItemTextW(page, kSample, text.substr(0, length).c_str());
}

void ShowAutoAdvance(HWND page, int index) {
  SendDlgItemMessageW(page, kAutoBar, TBM_SETPOS, TRUE, index);
  const std::u16string label = platform::Format(GetLocalizedFormatAt(SystemTexts(), kAutoLabelFormat, "W"),
                                                SystemText(GetAutoAdvancePreset(index).label));
  SetDlgItemTextW(page, kAutoLabel, label.c_str());
}

void ShowChecks(HWND page) {
  for (const CheckSetting& check : kChecks) ShowCheck(page, check.control, Settings().*check.value != 0);
}

// The ramp above the density bar spans the bar, its height scaled alike.
void FitRamp(HWND page) {
  RECT ramp{}, bar{};
  const HWND ramp_window = GetDlgItem(page, kRamp);
  if (!ramp_window || !GetWindowRect(ramp_window, &ramp) || !GetWindowRect(GetDlgItem(page, 1325), &bar)) return;
  const LONG width = ramp.right - ramp.left, wanted = bar.right - bar.left;
  if (width == wanted || width <= 0) return;
  const auto height = static_cast<int>(std::lround(static_cast<double>(ramp.bottom - ramp.top) * wanted / width));
  SetWindowPos(ramp_window, nullptr, 0, 0, wanted, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitializeMessagePage(HWND page) {
  BeginSettingsPage(page, kMessagePageId);
  Working() = Clamped(Settings().WndColorHSV);
  ShowColour(page);
  ShowChecks(page);
  SendDlgItemMessageW(page, kSpeedBar, TBM_SETTICFREQ, 1, 0);
  SendDlgItemMessageW(page, kSpeedBar, TBM_SETRANGE, TRUE, MAKELONG(0, 12));
  SendDlgItemMessageW(page, kSpeedBar, TBM_SETPOS, TRUE, Settings().TextSpeed);
  Sample().shown = -1;
  Sample().gathered = 0.0;
  TickSample(page);
  SetTimer(page, kSampleTimer, kSampleMilliseconds, nullptr);
  SendDlgItemMessageW(page, kAutoBar, TBM_SETTICFREQ, 1, 0);
  SendDlgItemMessageW(page, kAutoBar, TBM_SETRANGE, TRUE, MAKELONG(0, static_cast<int>(AutoAdvancePresets().size()) - 1));
  ShowAutoAdvance(page, FindAutoAdvancePreset());
  ShowMessageFontFace(page);
  FitRamp(page);
  AttachPageToolTips(page, {{1257, 35}, {1258, 29}, {1262, 34}, {kSpeedBar, 181}, {kAutoBar, 33}, {1261, 36},
                            {1325, 28}, {1251, 28}, {kMessageResetButton, 198}, {1263, 183}, {1264, 180},
                            {kMessageFontButton, 203}, {IDCANCEL, 14}, {1313, 25}, {1327, 25}, {1315, 26},
                            {1328, 26}, {1314, 27}, {1329, 27}, {1347, 204}});
}

void OnMessageScroll(HWND page, HWND trackbar) {
  const int id = GetDlgCtrlID(trackbar);
  const auto position = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  if (id == kSpeedBar) {
    Settings().TextSpeed = position;
  } else if (id == kAutoBar) {
    const AutoAdvancePreset& preset = GetAutoAdvancePreset(position);
    Settings().MsgAutoUnit = preset.unit;
    Settings().MsgAutoInterval = preset.interval;
    ShowAutoAdvance(page, std::clamp(position, 0, static_cast<int>(AutoAdvancePresets().size()) - 1));
  } else if (const ColourControl* control = ColourControlOf(id)) {
    ChangeColour(page, *control, position);
  }
}

// The page back to its defaults. The check boxes and the speed bar follow the values too: the
// page reads its check boxes when it goes, and would otherwise put the old ticks back.
void ResetMessagePage(HWND page) {
  if (!ConfirmPageReset(page)) return;
  SettingsRecord& s = Settings();
  s.WndColor = kDefaultWindowColour;
  s.WndColorHSV = Working() = kDefaultColour;
  ShowColour(page);
  ApplyColour();
  s.MsgUseRuby = 1;
  s.MsgSkipUnseen = 0;
  s.MsgSkipLowCancel = 0;
  s.TextSpeed = 8;
  s.MsgAutoUnit = 60;
  s.MsgAutoInterval = 1000;
  ShowAutoAdvance(page, FindAutoAdvancePreset());
  s.MsgAutoNoVoiceToSkip = 0;
  s.MsgAlreadyColor = 0;
  s.MsgBtnAutoHide = 0;
  ShowChecks(page);
  SendDlgItemMessageW(page, kSpeedBar, TBM_SETPOS, TRUE, s.TextSpeed);
  RegRemoveValue(kMainSection, u"MessageFont");
  LoadMessageFont();
  ShowMessageFontFace(page);
  for (const WCHAR* name : kStoredValues) RegRemoveValue(kMainSection, name);
  RegRemoveValue(kMainSection, u"WndColorHSV");
}

// The colour record as stored: four little-endian 32-bit fields.
void StoreColourRecord() {
  const WindowColorRecord& c = Settings().WndColorHSV;
  const bool stored = RegValueExists(kMainSection, u"WndColorHSV") != 0;
  const bool changed = c.hue != kDefaultColour.hue || c.saturation != kDefaultColour.saturation ||
                       c.brightness != kDefaultColour.brightness || c.density != kDefaultColour.density;
  if (!stored && !changed) return;
  BYTE bytes[16];
  const std::int32_t fields[4] = {c.hue, c.saturation, c.brightness, c.density};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<BYTE>(static_cast<std::uint32_t>(fields[i]) >> (8 * b));
  RegWriteValue(kMainSection, u"WndColorHSV", REG_BINARY, bytes, sizeof bytes);
}

void CloseMessagePage(HWND page) {
  KillTimer(page, kSampleTimer);
  for (const CheckSetting& check : kChecks)
    Settings().*check.value = IsDlgButtonChecked(page, check.control) == BST_CHECKED ? 1 : 0;
  for (const WCHAR* name : kStoredValues) StoreMainSettings({name});
  StoreColourRecord();
  EndSettingsPage(kMessagePageId);
}

}  // namespace

INT_PTR MessagePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeMessagePage(page); return FALSE;
    case WM_TIMER:
      if (wParam == kSampleTimer) TickSample(page);
      return TRUE;
    case WM_HSCROLL:
      if (lParam) OnMessageScroll(page, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int control = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      if (code == EN_UPDATE) {
        if (const ColourControl* colour = ColourControlOf(control); colour && colour->edit == control) {
          BOOL read = FALSE;
          const UINT value = GetDlgItemInt(page, control, &read, FALSE);
          if (read) ChangeColour(page, *colour, static_cast<int>(std::min<UINT>(value, 0x7FFFFFFF)));
        }
      } else if (code == BN_CLICKED && control == kMessageFontButton) {
        ChooseMessageFont(page);
      } else if (code == BN_CLICKED && control == kMessageResetButton) {
        ResetMessagePage(page);
      }
      return TRUE;
    }
    case kPageRescaleMessage: RescaleSettingsPage(kMessagePageId, wParam, lParam); return TRUE;
    case WM_DESTROY: CloseMessagePage(page); return FALSE;
    default: return FALSE;
  }
}

}  // namespace tovrane::shell

// The display page's check boxes and resolution list.
#include "shell/display/display_page_controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/dialogs/dialog_layout.h"
#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/format.h"
#include "platform/windows/window.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/sys/environment_report.h"

namespace tovrane::shell {
namespace {

// Puts display state that is already worked out onto the page's controls: one entry point ticks,
// greys and hides the check boxes, the other fills the resolution list and styles the
// best-resolution button. The values come from the settings record, the shell globals, the
// application's format flags and presentation parameters, and the mode lists; none of them is
// changed here. RefreshDisplayPage sets the switches once the presentation parameters are filled,
// then empties the list, rebuilds the modes and has the items added.
bool IsVistaOrLater() { return (GetEnvironmentReport().os_flags & kOsVista) != 0; }
// Windows Vista or 7, where desktop composition can be turned off.
bool IsVistaOr7() { return IsVistaOrLater() && (GetEnvironmentReport().os_flags & kOs8) == 0; }

void Check(HWND page, const int control, const bool on) {
  CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED);
}
void Enable(HWND page, const int control, const bool on) { EnableWindow(GetDlgItem(page, control), on ? TRUE : FALSE); }
void Show(HWND page, const int control, const bool on) { ShowWindow(GetDlgItem(page, control), on ? SW_SHOW : SW_HIDE); }

int BitsPerPixel(const D3DFORMAT format) {
  int bits = 0;
  D3D_GetFormatName(format, &bits);
  return bits;
}

// A suffix for a mode whose shape is not 16:9: wider (text 78) or taller (text 79).
std::u16string ShapeSuffix(const DisplayMode& m) {
  if (m.height == 0) return {};
  // 1366 x 768 differs from 16:9 by about 0.0009 and gets no suffix; 1920 x 1200 gives 1.6 - 1.778
  // = -0.178, so text 79.
  const double deviation = m.width / static_cast<double>(m.height) - 16.0 / 9.0;
  if (deviation > 0.01) return platform::Format(u" (%s)", SystemText(78));
  if (deviation < -0.01) return platform::Format(u" (%s)", SystemText(79));
  return {};
}

std::u16string ItemText(const DisplayModeLists& lists, const DisplayMode& m, const bool windowed) {
  const int w = static_cast<int>(m.width), h = static_cast<int>(m.height);
  std::u16string text;
  if (windowed) {
    text = platform::Format(u"%4d x %4d", w, h);
    // Text 93 marks a window size that adapter 0 does not also offer in full screen.
    const bool full_screen_size = std::any_of(lists.full_screen.begin(), lists.full_screen.end(), [&](const DisplayMode& f) {
      return f.ordinal == 0 && f.width == m.width && f.height == m.height;
    });
    if (!full_screen_size) text += platform::Format(u" (%s)", SystemText(93));
  } else if (SeveralAdapters(lists)) {
    // Ordinals count from 0 but are shown from 1, so adapter 0 reads "#1".
    text = platform::Format(u"#%d  %4d x %4d %dHz", static_cast<int>(m.ordinal) + 1, w, h,
                            static_cast<int>(m.refresh_rate));
  } else {
    text = platform::Format(u"%4d x %4d %dHz", w, h, static_cast<int>(m.refresh_rate));
  }
  text += ShapeSuffix(m);
  return text.substr(0, 1023);
}

}  // namespace

bool SeveralAdapters(const DisplayModeLists& lists) {
  // Comparing with the first mode is enough to find a second adapter. An empty list gives false
  // without front() being evaluated, since the lambda then never runs.
  return std::any_of(lists.full_screen.begin(), lists.full_screen.end(),
                     [&](const DisplayMode& m) { return m.ordinal != lists.full_screen.front().ordinal; });
}

void ShowDisplaySwitches(HWND page, const D3DApplication& app, const bool windowed) {
  const SettingsRecord& s = Settings();
  const bool windowed_rendering = (app.format_flags & D3DFormatWindowedDesktop) != 0;
  Check(page, 1272, !windowed);
  // Without windowed rendering the box is greyed, so the screen mode cannot be changed with it.
  Enable(page, 1272, windowed_rendering);
  // From Vista on the tick ignores the format, and the box is hidden below.
  Check(page, 1273, IsVistaOrLater() || BitsPerPixel(app.present_parameters.BackBufferFormat) > 16);
  Enable(page, 1273, !windowed && (app.format_flags & D3DFormatFullscreenX8R8G8B8) != 0);
  Check(page, 1278, app.presentation_interval != D3DPRESENT_INTERVAL_IMMEDIATE);
  Enable(page, 1278, true);
  Check(page, 1280, s.HWCursor != 0);
  Check(page, 1279, ShellGlobals().ShaderEnable != 0);
  Check(page, 1284, s.WheelEnable != 0);
  Check(page, 1281, ShellGlobals().MipMapSetting != 0);
  // The box is the inverse of the setting: a tick means DwmComposition is 0.
  Check(page, 1282, s.DwmComposition == 0 && IsVistaOr7());
  Show(page, 1282, IsVistaOr7());
  // Direct3D 9 on 12 does not exist here: its switch is never shown.
  Check(page, 1296, false);
  Show(page, 1296, false);
  Check(page, 1285, s.MovieSkip != 0);
  // A positive value ticks the box, a negative one clears it, and 0 follows the Windows version.
  // The state is set although the box is hidden.
  Check(page, 1286, s.EvrMode2 > 0 || (s.EvrMode2 == 0 && IsVistaOrLater()));
  Show(page, 1285, false);
  Show(page, 1286, false);
  if (IsVistaOrLater()) Show(page, 1273, false);
}

void ShowResolutions(HWND page, const DisplayModeLists& lists, const bool windowed, const int selected) {
  const HWND combo = GetDlgItem(page, kResolutionList);
  // Items go in by list order because `selected` is an index into lists.resolutions; the list must
  // be empty beforehand.
  for (const DisplayMode& m : lists.resolutions) {
    const std::u16string text = ItemText(lists, m, windowed);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  if (selected >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  FitComboDropWidth(combo);
  // This placeholder item has no record behind it in lists.resolutions.
  if (lists.resolutions.empty()) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SystemText(145)));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  SendDlgItemMessageW(page, kBestResolution, BM_SETSTYLE, SeveralAdapters(lists) ? BS_SPLITBUTTON : BS_PUSHBUTTON,
                      TRUE);
}

}  // namespace tovrane::shell

// The display settings: the mode lists of the settings page, the device's presentation
// parameters and, when the page is open, its display controls, all rebuilt from the registry.
#pragma once

#include <vector>

#include "platform/kernel/types.h"
#include "shell/display/display_modes.h"

namespace tovrane::shell {

// The display page's controls.
inline constexpr int kFullScreenSwitch = 1272, kFullColorSwitch = 1273, kResolutionList = 1274,
                     kResolutionBack = 1275, kBestResolution = 1276, kStandardSize = 1277, kVsyncSwitch = 1278,
                     kShaderSwitch = 1279, kHardwareCursorSwitch = 1280, kMipMapSwitch = 1281,
                     kDwmSwitch = 1282, kWheelSwitch = 1284, kMovieSkipSwitch = 1285, kNewMovieSwitch = 1286,
                     kD3D9On12Switch = 1296;

// The lists the page and the launcher share. `resolutions` are the items of the resolution
// list, item i = record i; `full_screen` every full-screen mode of every adapter in the
// display-mode order; `best_adapter` the adapter of the best full-screen mode.
struct DisplayModeLists {
  std::vector<DisplayMode> full_screen;
  std::vector<DisplayMode> resolutions;
  UINT best_adapter = 0;
};
DisplayModeLists& DisplayLists();

// Fills `list` with the offered modes of at least 800 x 600 in the back-buffer format, each with
// its adapter as ordinal. Windowed: adapter 0's sizes strictly below `limit`, each size once.
// Full screen: every adapter's modes that fit its monitor (adapter 0's all of them).
void EnumDisplayModes(SIZE limit, std::vector<DisplayMode>& list, bool windowed);

// Reads the display values of section "main" (a missing value is its default; a missing size the
// client size), rebuilds the mode lists and the presentation parameters (windowed flag, size,
// adapter, refresh rate, interval, formats) and, with the display page, sets its controls. The
// launcher passes null or its own window, which has none of them.
void RefreshDisplayPage(HWND page);

// ScreenWidth / ScreenHeight into the shell's aspect (16/9 for a height of 0).
void UpdateScreenAspect();

}  // namespace tovrane::shell

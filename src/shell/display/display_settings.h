// The display settings turned into the device's presentation parameters. The least of the
// display page's refresh: the page's controls and mode lists come with the display page.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

// Reads the display values of section "main" ("DevType", "Fullscreen", "Vsync", "HWCursor",
// "ShaderEnable", "WheelEnable", "DrawMode", "RefreshRate", "DisplayAdapter", "ScreenWidth",
// "ScreenHeight") and fills the presentation parameters: Windowed, the back-buffer size
// (the stored size, else the client size), the adapter and refresh rate (adapter 0 and no
// refresh rate in a window), the interval, then FillPresentParameters. Needs the Direct3D
// object. The window, when given, is the display page (not built yet: ignored).
void RefreshDisplayPage(HWND page);

}  // namespace tovrane::shell

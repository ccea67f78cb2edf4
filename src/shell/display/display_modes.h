// Helpers shared by the window code, start-up and the display page: the presentation
// parameters from the display settings, the order of display modes and an adapter's monitor.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/kernel/types.h"

namespace tovrane::shell {

// One offered display mode; `ordinal` is set by the builder of the list (the adapter).
struct DisplayMode {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refresh_rate;
  D3DFORMAT format;
  std::uint32_t ordinal;
};

// Fills the back-buffer format, multisampling, swap effect, depth format, full-screen refresh
// rate and presentation interval of the application's presentation parameters from the
// device and the settings ("Fullcolor" before Windows Vista only, "DepthFormat", "Vsync").
// The caller has set the size, the window, Windowed and EnableAutoDepthStencil.
void FillPresentParameters();

// The back-buffer format for an adapter under the presentation parameters' windowed flag: the
// desktop's in a window, else 32 bits when full colour is wanted and offered, 16 otherwise.
D3DFORMAT BackBufferFormatFor(UINT adapter);

// The order of offered modes: bits per pixel, then how well the logical screen fits, then
// width, height, refresh rate and ordinal. Modes equal in every key are not ordered.
bool DisplayModeLess(const DisplayMode& a, const DisplayMode& b);

// The monitor's rectangle in virtual-screen coordinates; the primary screen without a monitor
// or when the monitor cannot be asked.
RECT GetMonitorRect(HMONITOR monitor);

}  // namespace tovrane::shell

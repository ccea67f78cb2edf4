// The display mode helpers.
#include "shell/display/display_modes.h"

#include <algorithm>
#include <tuple>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/window.h"
#include "platform/windows/window_ansi.h"
#include "tlib/sys/environment_report.h"

namespace tovrane::shell {
namespace {

// Chooses Direct3D 9 present parameters from the settings and from what the adapter accepts, and
// gives display modes a sort order. FillPresentParameters works on the application's shared
// parameters in a fixed order: the depth format is matched to the back buffer's, and the
// multisample check reads the swap effect and both formats, so it comes last. Windowed must
// already be set, since it steers the adapter, format and refresh rate.
bool SystemIsVistaOrLater() { return (GetEnvironmentReport().os_flags & kOsVista) != 0; }

D3DFORMAT BackBufferFormat(const D3DApplication& app, const UINT adapter) {
  // The Fullcolor setting counts only before Vista, and a missing format flag forces 16 bits on
  // any system. In a window the desktop's format replaces this choice, unless it cannot be read.
  bool full_color = true;
  if (!SystemIsVistaOrLater()) full_color = Settings().Fullcolor != 0;
  if ((app.format_flags & D3DFormatFullscreenX8R8G8B8) == 0) full_color = false;
  D3DFORMAT format = full_color ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  if (app.present_parameters.Windowed) {
    D3DDISPLAYMODE desktop{};
    if (SUCCEEDED(app.Direct3D->GetAdapterDisplayMode(adapter, &desktop))) format = desktop.Format;
  }
  return format;
}

D3DFORMAT DepthFormat(const D3DApplication& app, const UINT adapter, const D3DFORMAT back_buffer) {
  const auto accepted = [&](const D3DFORMAT depth) {
    return SUCCEEDED(
        app.Direct3D->CheckDepthStencilMatch(adapter, app.device_type, back_buffer, back_buffer, depth));
  };
  // A stored value of 0 means no preference. A stored format the adapter refuses is passed over
  // for the fixed candidates, and D15S1 is returned without a check when both of those are
  // refused.
  const auto stored = static_cast<D3DFORMAT>(Settings().DepthFormat);
  if (stored != 0 && accepted(stored)) return stored;
  if (accepted(D3DFMT_D24S8)) return D3DFMT_D24S8;
  if (accepted(D3DFMT_D24X4S4)) return D3DFMT_D24X4S4;
  return D3DFMT_D15S1;
}

// Keeps the requested multisample type only when the surface and the depth buffer take it.
D3DMULTISAMPLE_TYPE MultiSample(const D3DApplication& app, const UINT adapter) {
  const D3DPRESENT_PARAMETERS& p = app.present_parameters;
  // Direct3D 9 allows multisampling only with the discard swap effect, so a device given the copy
  // effect gets none.
  if (p.SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DMULTISAMPLE_NONE;
  const auto accepts = [&](const D3DFORMAT format) {
    return SUCCEEDED(app.Direct3D->CheckDeviceMultiSampleType(adapter, app.device_type, format, p.Windowed,
                                                              p.MultiSampleType, nullptr));
  };
  if (accepts(p.BackBufferFormat) && accepts(p.AutoDepthStencilFormat)) return p.MultiSampleType;
  return D3DMULTISAMPLE_NONE;
}

}  // namespace

void FillPresentParameters() {
  D3DApplication* app = GetD3DApplication();
  if (!app || !app->Direct3D) return;
  D3DPRESENT_PARAMETERS& p = app->present_parameters;
  const UINT adapter = p.Windowed ? 0 : ShellGlobals().AdapterOrdinal;
  p.SwapEffect = (app->caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                               : D3DSWAPEFFECT_COPY;
  p.BackBufferFormat = BackBufferFormat(*app, adapter);
  if (p.EnableAutoDepthStencil) p.AutoDepthStencilFormat = DepthFormat(*app, adapter, p.BackBufferFormat);
  // Direct3D 9 requires a refresh rate of 0 in windowed mode.
  p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : static_cast<UINT>(Settings().RefreshRate);
  p.PresentationInterval = Settings().Vsync != 0 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  p.MultiSampleType = MultiSample(*app, adapter);
}

D3DFORMAT BackBufferFormatFor(const UINT adapter) {
  const D3DApplication* app = GetD3DApplication();
  return app && app->Direct3D ? BackBufferFormat(*app, adapter) : D3DFMT_X8R8G8B8;
}

bool DisplayModeLess(const DisplayMode& a, const DisplayMode& b) {
  const auto keys = [](const DisplayMode& m) {
    int bits = 0;
    D3D_GetFormatName(m.format, &bits);
    // The smaller ratio tells how far the logical screen can be scaled and still fit: 1.5 times
    // its width but 1.25 times its height gives 1.25, compared as 12500. Colour depth is compared
    // first, so a 16-bit mode sorts before any 32-bit one, and the ordinal settles modes that are
    // otherwise equal.
    const double fit = std::min(m.width / static_cast<double>(LogicalScreenWidth),
                                m.height / static_cast<double>(LogicalScreenHeight));
    return std::make_tuple(bits, static_cast<std::int64_t>(fit * 10000), m.width, m.height, m.refresh_rate,
                           m.ordinal);
  };
  return keys(a) < keys(b);
}

RECT GetMonitorRect(const HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoA(monitor, &info)) return info.rcMonitor;
  // With no monitor, or when the query fails, the primary screen's size at the origin stands in.
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace tovrane::shell

// The display settings and the presentation parameters.
#include "shell/display/display_settings.h"

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "shell/display/display_modes.h"

namespace tovrane::shell {
namespace {

void Read(const WCHAR* name) { ReadSetting(*FindSetting(name)); }

// Fullscreen, unless the device cannot render in a window (then full screen is forced).
bool FullScreenWanted(const D3DApplication& app, const bool device_usable) {
  Read(u"Fullscreen");
  if (device_usable && (app.format_flags & D3DFormatWindowedDesktop) == 0) return true;
  return Settings().Fullscreen != 0;
}

// The adapter and refresh rate: an adapter that no longer exists is adapter 0; in a window
// adapter 0 at no refresh rate; in full screen a rate of 0 is the desktop's.
void ChooseAdapter(D3DApplication& app, const bool windowed) {
  Read(u"RefreshRate");
  Read(u"DisplayAdapter");
  UINT& adapter = ShellGlobals().AdapterOrdinal;
  if (adapter >= app.Direct3D->GetAdapterCount()) {
    adapter = 0;
    Settings().RefreshRate = 0;
  }
  D3DDISPLAYMODE desktop{};
  app.Direct3D->GetAdapterDisplayMode(0, &desktop);
  if (windowed) {
    adapter = 0;
    Settings().RefreshRate = static_cast<std::int32_t>(desktop.RefreshRate);
  } else if (Settings().RefreshRate == 0) {
    Settings().RefreshRate = static_cast<std::int32_t>(desktop.RefreshRate);
  }
  app.adapter = adapter;
}

}  // namespace

void RefreshDisplayPage(HWND) {
  D3DApplication* app = GetD3DApplication();
  if (!app || !app->Direct3D) return;
  Read(u"DevType");
  app->format_flags = 0;
  const auto type = static_cast<D3DDEVTYPE>(Settings().DevType);
  const bool usable = SUCCEEDED(D3DApplication::CheckDevice(0, type));
  D3DPRESENT_PARAMETERS& p = app->present_parameters;
  p.Windowed = FullScreenWanted(*app, usable) ? FALSE : TRUE;
  Read(u"Vsync");
  app->presentation_interval =
      Settings().Vsync != 0 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  Read(u"HWCursor");
  Read(u"ShaderEnable");
  Read(u"WheelEnable");
  Read(u"DrawMode");
  Read(u"Fullcolor");
  Read(u"DepthFormat");
  ChooseAdapter(*app, p.Windowed != FALSE);
  Read(u"ScreenWidth");
  Read(u"ScreenHeight");
  const SettingsRecord& s = Settings();
  const bool stored_size = s.ScreenWidth > 0 && s.ScreenHeight > 0;
  p.BackBufferWidth = static_cast<UINT>(stored_size ? s.ScreenWidth : ShellState().client_width);
  p.BackBufferHeight = static_cast<UINT>(stored_size ? s.ScreenHeight : ShellState().client_height);
  p.hDeviceWindow = ShellGlobals().MainWindow;
  p.EnableAutoDepthStencil = TRUE;
  FillPresentParameters();
}

}  // namespace tovrane::shell

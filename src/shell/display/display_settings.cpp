// The display settings, the presentation parameters and the resolution list.
#include "shell/display/display_settings.h"

#include <algorithm>
#include <cmath>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "shell/display/display_page_controls.h"
#include "shell/window/window_size.h"

namespace tovrane::shell {
namespace {

// A missing value is its default: the registry alone decides.
void Read(const WCHAR* name) {
  const SettingEntry& entry = *FindSetting(name);
  if (!ReadSetting(entry)) entry.value() = entry.default_value;
}

// Fullscreen, unless the device cannot render in a window (then full screen is forced).
bool FullScreenWanted(const D3DApplication& app, const bool device_usable) {
  Read(u"Fullscreen");
  if (device_usable && (app.format_flags & D3DFormatWindowedDesktop) == 0) return true;
  return Settings().Fullscreen != 0;
}

D3DDISPLAYMODE Desktop(const D3DApplication& app, const UINT adapter) {
  D3DDISPLAYMODE desktop{};
  app.Direct3D->GetAdapterDisplayMode(adapter, &desktop);
  return desktop;
}

// The adapter and refresh rate: an adapter that no longer exists is adapter 0; in a window
// adapter 0 at its desktop rate; in full screen a rate of 0 is the desktop's.
void ChooseAdapter(D3DApplication& app, const bool windowed) {
  Read(u"RefreshRate");
  Read(u"DisplayAdapter");
  UINT& adapter = ShellGlobals().AdapterOrdinal;
  if (adapter >= app.Direct3D->GetAdapterCount()) {
    adapter = 0;
    Settings().RefreshRate = 0;
  }
  const D3DDISPLAYMODE desktop = Desktop(app, 0);
  if (windowed) {
    adapter = 0;
    Settings().RefreshRate = static_cast<std::int32_t>(desktop.RefreshRate);
  } else if (Settings().RefreshRate == 0) {
    Settings().RefreshRate = static_cast<std::int32_t>(desktop.RefreshRate);
  }
  app.adapter = adapter;
}

// The stored size; a missing one is the client size (the window size start-up chose).
void ReadScreenSize() {
  SettingsRecord& s = Settings();
  if (!ReadSetting(*FindSetting(u"ScreenWidth"))) s.ScreenWidth = ShellState().client_width;
  if (!ReadSetting(*FindSetting(u"ScreenHeight"))) s.ScreenHeight = ShellState().client_height;
}

bool SameSize(const DisplayMode& m, const std::uint32_t width, const std::uint32_t height) {
  return m.width == width && m.height == height;
}

DisplayMode Mode(const std::uint32_t width, const std::uint32_t height, const D3DFORMAT format) {
  return DisplayMode{width, height, 0, format, 0};
}

// The quality of a mode for the 1280 x 720 screen.
int Quality(const DisplayMode& m) {
  return static_cast<int>(std::min(m.width / 1280.0, m.height / 720.0) * 10000);
}

// The best full-screen mode: the highest quality, then the greater height, the greater width,
// the smaller adapter and the higher refresh rate.
void FindBestAdapter(DisplayModeLists& lists) {
  const auto better = [](const DisplayMode& a, const DisplayMode& b) {
    if (Quality(a) != Quality(b)) return Quality(a) > Quality(b);
    if (a.height != b.height) return a.height > b.height;
    if (a.width != b.width) return a.width > b.width;
    if (a.ordinal != b.ordinal) return a.ordinal < b.ordinal;
    return a.refresh_rate > b.refresh_rate;
  };
  const DisplayMode* best = nullptr;
  for (const DisplayMode& m : lists.full_screen)
    if (!best || better(m, *best)) best = &m;
  if (best) lists.best_adapter = best->ordinal;
}

// The window's sizes: those below the desktop, the 1280 x 720 screen where it fits (else
// 800 x 600, which then replaces a stored size too large for the desktop), and the window size.
void BuildWindowList(const D3DApplication& app, const bool device_usable, std::vector<DisplayMode>& list) {
  const D3DDISPLAYMODE desktop = Desktop(app, 0);
  EnumDisplayModes(SIZE{static_cast<LONG>(desktop.Width), static_cast<LONG>(desktop.Height)}, list, true);
  const D3DFORMAT format = app.present_parameters.BackBufferFormat;
  const auto listed = [&list](const std::uint32_t w, const std::uint32_t h) {
    return std::any_of(list.begin(), list.end(), [&](const DisplayMode& m) { return SameSize(m, w, h); });
  };
  if (device_usable || !list.empty()) {
    if (!listed(1280, 720)) {
      if (desktop.Width >= 1280 && desktop.Height >= 720) {
        list.push_back(Mode(1280, 720, format));
      } else {
        list.push_back(Mode(800, 600, format));
        SettingsRecord& s = Settings();
        if (s.ScreenWidth >= 1280 || s.ScreenHeight >= 720) {
          s.ScreenWidth = 800;
          s.ScreenHeight = 600;
          UpdateScreenAspect();
        }
      }
    }
    const SIZE window = ChooseWindowSize();
    if (!listed(static_cast<std::uint32_t>(window.cx), static_cast<std::uint32_t>(window.cy)))
      list.push_back(Mode(static_cast<std::uint32_t>(window.cx), static_cast<std::uint32_t>(window.cy), format));
  }
  std::stable_sort(list.begin(), list.end(), DisplayModeLess);
}

// A stored full-screen mode that is not offered gives way to the first offered mode that
// reaches the stored width and then the stored height (the desktop of adapter 0 when none).
void ChooseFullScreenMode(const D3DApplication& app, const std::vector<DisplayMode>& list) {
  SettingsRecord& s = Settings();
  const UINT adapter = ShellGlobals().AdapterOrdinal;
  const auto w = static_cast<std::uint32_t>(s.ScreenWidth), h = static_cast<std::uint32_t>(s.ScreenHeight);
  const auto rate = static_cast<std::uint32_t>(s.RefreshRate);
  if (std::any_of(list.begin(), list.end(), [&](const DisplayMode& m) {
        return SameSize(m, w, h) && m.refresh_rate == rate && m.ordinal == adapter;
      }))
    return;
  DisplayMode choice{0, 0, 0, D3DFMT_UNKNOWN, 0};
  for (const DisplayMode& m : list) {
    if (choice.width < w) {
      if (m.width > choice.width || m.width >= w) choice = m;
    } else if (choice.height < h && (m.height > choice.height || m.height >= h)) {
      choice = m;
    }
  }
  if (choice.width == 0 && choice.height == 0) {
    const D3DDISPLAYMODE desktop = Desktop(app, 0);
    choice = DisplayMode{desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format, 0};
  }
  s.ScreenWidth = static_cast<std::int32_t>(choice.width);
  s.ScreenHeight = static_cast<std::int32_t>(choice.height);
  s.RefreshRate = static_cast<std::int32_t>(choice.refresh_rate);
  ShellGlobals().AdapterOrdinal = choice.ordinal;
  UpdateScreenAspect();
}

// The item of the stored mode, or -1.
int FindStoredItem(const std::vector<DisplayMode>& list, const D3DFORMAT format, const bool windowed) {
  const SettingsRecord& s = Settings();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const DisplayMode& m = list[i];
    if (!SameSize(m, static_cast<std::uint32_t>(s.ScreenWidth), static_cast<std::uint32_t>(s.ScreenHeight)) ||
        m.format != format)
      continue;
    if (!windowed &&
        (m.refresh_rate != static_cast<std::uint32_t>(s.RefreshRate) || m.ordinal != ShellGlobals().AdapterOrdinal))
      continue;
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

DisplayModeLists& DisplayLists() {
  static DisplayModeLists lists;
  return lists;
}

void UpdateScreenAspect() {
  const SettingsRecord& s = Settings();
  ShellState().screen_aspect = s.ScreenHeight == 0 ? 16.0 / 9.0 : s.ScreenWidth / static_cast<double>(s.ScreenHeight);
}

void EnumDisplayModes(const SIZE limit, std::vector<DisplayMode>& list, const bool windowed) {
  list.clear();
  D3DApplication* app = GetD3DApplication();
  if (!app || !app->Direct3D) return;
  // The back-buffer format depends on the windowed flag: it holds the walk's for its length.
  BOOL& flag = app->present_parameters.Windowed;
  const BOOL saved = flag;
  flag = windowed ? TRUE : FALSE;
  const UINT adapters = windowed ? 1 : app->Direct3D->GetAdapterCount();
  for (UINT adapter = 0; adapter < adapters; ++adapter) {
    const bool unlimited = adapter == 0 || windowed;
    RECT bound{};
    if (!unlimited) bound = GetMonitorRect(app->Direct3D->GetAdapterMonitor(adapter));
    const D3DFORMAT back_buffer = BackBufferFormatFor(adapter);
    for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
      D3DDISPLAYMODE mode{};
      for (UINT n = 0; app->Direct3D->EnumAdapterModes(adapter, format, n, &mode) != D3DERR_INVALIDCALL; ++n) {
        if (mode.Width < 800 || mode.Height < 600 || mode.Format != back_buffer) continue;
        if (windowed) {
          if (mode.Width >= static_cast<UINT>(limit.cx) || mode.Height >= static_cast<UINT>(limit.cy)) continue;
          if (std::any_of(list.begin(), list.end(),
                          [&](const DisplayMode& m) { return SameSize(m, mode.Width, mode.Height); }))
            continue;
        } else if (!unlimited && (mode.Width > static_cast<UINT>(bound.right - bound.left) ||
                                  mode.Height > static_cast<UINT>(bound.bottom - bound.top))) {
          continue;
        }
        list.push_back(DisplayMode{mode.Width, mode.Height, mode.RefreshRate, mode.Format, adapter});
      }
    }
  }
  flag = saved;
}

void RefreshDisplayPage(HWND page) {
  D3DApplication* app = GetD3DApplication();
  if (!app || !app->Direct3D) return;
  // Direct3D 9 on 12 does not exist here: its switch counts as off and the object stays.
  Read(u"D3D9On12");
  Read(u"DevType");
  app->format_flags = 0;
  const auto type = static_cast<D3DDEVTYPE>(Settings().DevType);
  const bool usable = SUCCEEDED(D3DApplication::CheckDevice(0, type));
  D3DPRESENT_PARAMETERS& p = app->present_parameters;
  p.Windowed = FullScreenWanted(*app, usable) ? FALSE : TRUE;
  const bool windowed = p.Windowed != FALSE;
  Read(u"Vsync");
  app->presentation_interval =
      Settings().Vsync != 0 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  Read(u"HWCursor");
  Read(u"ShaderEnable");
  Read(u"WheelEnable");
  Read(u"Fullcolor");
  Read(u"DepthFormat");
  Read(u"DrawMode");
  p.hDeviceWindow = ShellGlobals().MainWindow;
  p.EnableAutoDepthStencil = TRUE;
  ChooseAdapter(*app, windowed);
  FillPresentParameters();
  if (page) ShowDisplaySwitches(page, *app, windowed);

  ReadScreenSize();
  UpdateScreenAspect();
  if (page) SendDlgItemMessageW(page, kResolutionList, CB_RESETCONTENT, 0, 0);

  DisplayModeLists& lists = DisplayLists();
  EnumDisplayModes(SIZE{0, 0}, lists.full_screen, false);
  std::stable_sort(lists.full_screen.begin(), lists.full_screen.end(), DisplayModeLess);
  FindBestAdapter(lists);
  if (windowed) {
    BuildWindowList(*app, usable, lists.resolutions);
  } else {
    lists.resolutions = lists.full_screen;
    ChooseFullScreenMode(*app, lists.resolutions);
  }

  // The presentation parameters take the stored mode, or the offered item that matches it.
  const SettingsRecord& s = Settings();
  p.BackBufferWidth = static_cast<UINT>(s.ScreenWidth);
  p.BackBufferHeight = static_cast<UINT>(s.ScreenHeight);
  p.FullScreen_RefreshRateInHz = windowed ? 0 : static_cast<UINT>(s.RefreshRate);
  const int selected = FindStoredItem(lists.resolutions, p.BackBufferFormat, windowed);
  if (selected >= 0) {
    const DisplayMode& m = lists.resolutions[static_cast<std::size_t>(selected)];
    p.BackBufferWidth = m.width;
    p.BackBufferHeight = m.height;
    p.FullScreen_RefreshRateInHz = windowed ? 0 : m.refresh_rate;
    ShellGlobals().AdapterOrdinal = windowed ? 0 : m.ordinal;
  }
  app->adapter = ShellGlobals().AdapterOrdinal;
  if (page) ShowResolutions(page, lists, windowed, selected);
}

}  // namespace tovrane::shell

// The screen around the windows: system metrics, monitors, display modes and DPI, read from
// SDL's displays when there is a display and from a configurable stand-in screen otherwise.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/windows/icons.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
struct Headless {
  platform::test::HeadlessScreen screen;
  std::vector<platform::test::HeadlessMonitor> others;
  int drag_width = 4, drag_height = 4;
  std::vector<platform::test::DisplayModeSpec> modes = default_modes();
  bool modes_set = false;  // a test gave the list: the Direct3D adapters offer it too

  static std::vector<platform::test::DisplayModeSpec> default_modes() {
    return {{1920, 1080, 60}, {1600, 900, 60}, {1280, 720, 60}, {1024, 768, 60}, {800, 600, 60}};
  }
};
Headless& headless() {
  static Headless value;
  return value;
}

struct Monitor {
  RECT bounds;
  RECT work;
  UINT dpi = 96;  // effective DPI; 0 with a display (the desktop's scale decides)
};

// The result has at least one entry, which the callers that read list[0] rely on.
std::vector<Monitor> monitors() {
  std::vector<Monitor> list;
  if (screen_available()) {
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
      SDL_Rect b{}, u{};
      if (SDL_GetDisplayBounds(i, &b) != 0) continue;
      // Without usable bounds the whole display counts as work area.
      if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
      // Turns position and size into exclusive edges: a display at x = 1920 that is 1280 wide
      // spans 1920 to 3200. The final 0 leaves the DPI to the desktop's scale.
      list.push_back({RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h}, 0});
    }
  }
  // Also taken when there is a display but SDL lists none with readable bounds.
  if (list.empty()) {
    std::lock_guard lock(window_mutex());
    const auto& s = headless().screen;
    list.push_back({RECT{0, 0, s.width, s.height}, RECT{0, 0, s.width, s.height}, s.dpi});
    for (const auto& m : headless().others) list.push_back({m.bounds, m.bounds, m.dpi});
  }
  return list;
}

// Shifted by one so that the first monitor does not get a null handle, which means "no monitor".
HMONITOR monitor_handle(std::size_t index) { return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(index + 1)); }

// Area shared by two rectangles; edges that only touch give 0. A window of 1900..2000 by 0..100 on
// a 1920 by 1080 monitor shares 20 * 100 = 2000.
long long overlap(const RECT& a, const RECT& b) {
  const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return (w > 0 && h > 0) ? w * h : 0;
}

// Squared distance to the nearest pixel inside, 0 for a point within. The + 1 is there because
// right and bottom are exclusive: with right = 1920, x = 1919 gives 0 and x = 1920 gives 1.
long long distance(const RECT& r, POINT p) {
  const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
  const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

// Picks the monitor with the largest shared area; the flags matter only when the rectangle touches
// none.
HMONITOR monitor_for(RECT rect, DWORD flags) {
  const auto list = monitors();
  // An empty or inverted rectangle becomes one pixel wide or high, as it would otherwise overlap
  // nothing.
  if (rect.right <= rect.left) rect.right = rect.left + 1;
  if (rect.bottom <= rect.top) rect.bottom = rect.top + 1;
  std::size_t best = 0;
  long long best_area = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const long long area = overlap(rect, list[i].bounds);
    // Strictly greater, so the earlier monitor wins a tie.
    if (area > best_area) {
      best_area = area;
      best = i;
    }
  }
  if (best_area > 0) return monitor_handle(best);
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return monitor_handle(0);
  // Nearest is measured from the centre: for monitors spanning 0..1920 and 3000..4000, a centre at
  // x = 2050 level with both is 131 from the first and 950 from the second, so the first is
  // chosen.
  const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  for (std::size_t i = 0; i < list.size(); ++i)
    if (distance(list[i].bounds, centre) < distance(list[best].bounds, centre)) best = i;
  return monitor_handle(best);
}

// Converts a device name to an index from 0: a name ending in DISPLAY2 gives 1, null or empty
// gives the first display. Another prefix, or a number below 1 or missing, gives -1.
int display_index(LPCWSTR device) {
  if (!device || !device[0]) return 0;
  const std::u16string name(device);
  const std::u16string prefix = u"\\\\.\\DISPLAY";
  if (name.compare(0, prefix.size(), prefix) != 0) return -1;
  const int n = std::atoi(to_utf8(name.substr(prefix.size())).c_str());
  return n >= 1 ? n - 1 : -1;
}

void fill_mode(DEVMODEW* mode, DWORD width, DWORD height, DWORD refresh, int display) {
  *mode = DEVMODEW{};
  const std::u16string name = u"\\\\.\\DISPLAY" + from_utf8(std::to_string(display + 1).c_str());
  // One place is kept free, so the zeroed structure ends the name even when it is cut.
  std::copy_n(name.data(), std::min<std::size_t>(name.size(), CCHDEVICENAME - 1), mode->dmDeviceName);
  mode->dmSpecVersion = 0x0401;
  mode->dmSize = sizeof(DEVMODEW);
  // Declares which fields count. Display flags and position are declared too and stay 0 from the
  // reset above.
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY | DM_POSITION;
  mode->dmBitsPerPel = 32;
  mode->dmPelsWidth = width;
  mode->dmPelsHeight = height;
  mode->dmDisplayFrequency = refresh;
}

UINT desktop_dpi() {
  // X11 and Wayland do not tell a scale SDL 2 can read; the desktop's scale setting does.
  const char* scale = std::getenv("GDK_SCALE");
  // The scale becomes a whole factor from 1 to 4: "2" gives 192 DPI, "10" is held to 4 and gives
  // 384, and text that is no number reads as 0 and is raised to 1, giving 96.
  const int factor = scale ? std::atoi(scale) : 1;
  return static_cast<UINT>(96 * std::clamp(factor, 1, 4));
}

UINT effective_dpi() {
  if (!screen_available()) {
    std::lock_guard lock(window_mutex());
    return headless().screen.dpi;
  }
  return desktop_dpi();
}

UINT monitor_dpi(const Monitor& m) { return m.dpi ? m.dpi : desktop_dpi(); }
}  // namespace

// Lists each adapter's monitor, desktop mode and available modes. Without SDL displays the result
// is empty unless a test has set a mode list.
std::vector<AdapterDisplay> display_adapters() {
  std::vector<AdapterDisplay> adapters;
  const auto list = monitors();
  if (screen_available() && SDL_GetNumVideoDisplays() >= static_cast<int>(list.size())) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const int display = static_cast<int>(i);
      SDL_DisplayMode m{};
      if (SDL_GetDesktopDisplayMode(display, &m) != 0) continue;
      AdapterDisplay adapter{monitor_handle(i), {static_cast<DWORD>(m.w), static_cast<DWORD>(m.h),
                                                 static_cast<DWORD>(m.refresh_rate)}, {}};
      const int count = SDL_GetNumDisplayModes(display);
      for (int n = 0; n < count; ++n)
        if (SDL_GetDisplayMode(display, n, &m) == 0)
          adapter.modes.push_back({static_cast<DWORD>(m.w), static_cast<DWORD>(m.h), static_cast<DWORD>(m.refresh_rate)});
      adapters.push_back(std::move(adapter));
    }
    return adapters;
  }
  std::lock_guard lock(window_mutex());
  if (!headless().modes_set) return adapters;
  // Every monitor of the stand-in screen offers the one mode list; its desktop is its size.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const RECT& b = list[i].bounds;
    adapters.push_back({monitor_handle(i), {static_cast<DWORD>(b.right - b.left), static_cast<DWORD>(b.bottom - b.top), 60},
                        headless().modes});
  }
  return adapters;
}

UINT dpi_at(const RECT& rect) {
  const auto list = monitors();
  // With this flag monitor_for does not answer null, so index - 1 cannot wrap below 0.
  const auto index = reinterpret_cast<ULONG_PTR>(monitor_for(rect, MONITOR_DEFAULTTONEAREST));
  return monitor_dpi(list[index - 1]);
}
}  // namespace platform::win

using namespace platform::win;

// Fixed values and those of the primary monitor return from the first switch; the virtual screen
// needs all monitors joined and is answered by the second. An unknown index gives 0.
int GetSystemMetrics(int index) {
  const auto list = monitors();
  switch (index) {
    case SM_CXSCREEN: return list[0].bounds.right - list[0].bounds.left;
    case SM_CYSCREEN: return list[0].bounds.bottom - list[0].bounds.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION:
    case SM_CYSMCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMONITORS: return static_cast<int>(list.size());
    case SM_CXMAXIMIZED: return list[0].work.right - list[0].work.left + 8;
    case SM_CYMAXIMIZED: return list[0].work.bottom - list[0].work.top + 8;
    case SM_REMOTESESSION: return 0;
    case SM_CXDRAG: return headless().drag_width;
    case SM_CYDRAG: return headless().drag_height;
    default: break;
  }
  // The smallest rectangle around all monitors, which can start below 0: monitors at 0..1920 and
  // -1280..0 give left = -1280 and a width of 3200.
  RECT all = list[0].bounds;
  for (const auto& m : list) {
    all.left = std::min(all.left, m.bounds.left);
    all.top = std::min(all.top, m.bounds.top);
    all.right = std::max(all.right, m.bounds.right);
    all.bottom = std::max(all.bottom, m.bounds.bottom);
  }
  switch (index) {
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    default: return 0;
  }
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  // Null is treated as the single pixel at the origin.
  return rect ? monitor_for(*rect, flags) : monitor_for(RECT{0, 0, 1, 1}, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  return monitor_for(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR MonitorFromWindow(HWND handle, DWORD flags) {
  RECT rect{};
  // Without a window rectangle there is nothing to measure from, so even a request for the nearest
  // monitor gets the primary one.
  if (!GetWindowRect(handle, &rect)) return flags == MONITOR_DEFAULTTONULL ? nullptr : monitor_handle(0);
  return monitor_for(rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  const auto list = monitors();
  const auto index = static_cast<std::size_t>(reinterpret_cast<ULONG_PTR>(monitor));
  // The null test comes first, since cbSize is read later in the same condition. The caller must
  // set cbSize beforehand; it tells which of the two structures was passed.
  if (!info || index == 0 || index > list.size() ||
      (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = list[index - 1].bounds;
  info->rcWork = list[index - 1].work;
  info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    // The cast relies on cbSize: only then is there room for the name behind the basic part.
    auto* ex = reinterpret_cast<MONITORINFOEXW*>(info);
    const std::u16string name = u"\\\\.\\DISPLAY" + from_utf8(std::to_string(index).c_str());
    std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), u'\0');
    std::copy_n(name.data(), std::min<std::size_t>(name.size(), CCHDEVICENAME - 1), ex->szDevice);
  }
  return TRUE;
}

// Mode numbers count from 0 and a number past the end gives FALSE, so a caller can list the modes
// by counting up until the call fails.
BOOL EnumDisplaySettingsExW(LPCWSTR device, DWORD mode_number, DEVMODEW* mode, DWORD) {
  const int display = display_index(device);
  if (!mode || display < 0) return FALSE;
  if (screen_available() && display < SDL_GetNumVideoDisplays()) {
    SDL_DisplayMode m{};
    const bool current = mode_number == ENUM_CURRENT_SETTINGS || mode_number == ENUM_REGISTRY_SETTINGS;
    // Both special numbers give the desktop's mode, not one that a full-screen window has switched
    // to.
    const int result = current ? SDL_GetDesktopDisplayMode(display, &m)
                       : (static_cast<int>(mode_number) < SDL_GetNumDisplayModes(display)
                              ? SDL_GetDisplayMode(display, static_cast<int>(mode_number), &m)
                              : -1);
    if (result != 0) return FALSE;
    fill_mode(mode, static_cast<DWORD>(m.w), static_cast<DWORD>(m.h), static_cast<DWORD>(m.refresh_rate), display);
    return TRUE;
  }
  if (display != 0) return FALSE;
  std::lock_guard lock(window_mutex());
  const auto& h = headless();
  if (mode_number == ENUM_CURRENT_SETTINGS || mode_number == ENUM_REGISTRY_SETTINGS) {
    fill_mode(mode, static_cast<DWORD>(h.screen.width), static_cast<DWORD>(h.screen.height), 60, 0);
    return TRUE;
  }
  if (mode_number >= h.modes.size()) return FALSE;
  const auto& m = h.modes[mode_number];
  fill_mode(mode, m.width, m.height, m.refresh, 0);
  return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR device, DWORD mode_number, DEVMODEW* mode) {
  return EnumDisplaySettingsExW(device, mode_number, mode, 0);
}

HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpi_x, UINT* dpi_y) {
  const auto index = reinterpret_cast<ULONG_PTR>(monitor);
  if (!dpi_x || !dpi_y || index == 0 || index > monitors().size()) return E_INVALIDARG;
  UINT dpi = monitor_dpi(monitors()[index - 1]);
  // For the other DPI types the display's measured value replaces the effective one, but only from
  // 24 to 1200. The horizontal value is rounded and used for both axes: 109.2 gives 109.
  if (type != MDT_EFFECTIVE_DPI && screen_available()) {
    float d = 0, h = 0, v = 0;
    if (SDL_GetDisplayDPI(static_cast<int>(index - 1), &d, &h, &v) == 0 && h >= 24 && h <= 1200)
      dpi = static_cast<UINT>(std::lround(h));
  }
  *dpi_x = *dpi_y = dpi;
  return S_OK;
}

UINT GetDpiForWindow(HWND window) {
  if (!IsWindow(window)) return 0;
  // These defaults remain if the monitor query fails.
  UINT x = 96, y = 96;
  GetDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y);
  return y;
}

UINT GetDpiForSystem() { return effective_dpi(); }

namespace platform::test {
void SetHeadlessScreen(const HeadlessScreen& screen) {
  std::lock_guard lock(window_mutex());
  headless().screen = screen;
}

// Replaces the monitors beyond the first, which stays the one from SetHeadlessScreen. The entries
// are copied, and a negative count acts as 0.
void SetHeadlessMonitors(const HeadlessMonitor* others, int count) {
  std::lock_guard lock(window_mutex());
  headless().others.assign(others, others + std::max(count, 0));
}

void SetHeadlessDisplayModes(const DisplayModeSpec* modes, int count) {
  std::lock_guard lock(window_mutex());
  headless().modes.assign(modes, modes + std::max(count, 0));
  headless().modes_set = true;
}

// The default modes still answer EnumDisplaySettingsExW, while display_adapters goes back to an
// empty list without a display.
void ResetHeadlessDisplayModes() {
  std::lock_guard lock(window_mutex());
  headless().modes = Headless::default_modes();
  headless().modes_set = false;
}
void SetDragRectangle(const int width, const int height) {
  std::lock_guard lock(window_mutex());
  headless().drag_width = width;
  headless().drag_height = height;
}
}  // namespace platform::test

// The action decides what data must point to: an int, a DWORD, a UINT or a RECT. A null pointer
// fails without setting an error code; an unknown action sets one.
BOOL SystemParametersInfoW(UINT action, UINT, LPVOID data, UINT) {
  if (!data) return FALSE;
  switch (action) {
    case SPI_GETKEYBOARDDELAY: *static_cast<int*>(data) = 1; return TRUE;
    case SPI_GETKEYBOARDSPEED: *static_cast<DWORD*>(data) = 31; return TRUE;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(data) = 3; return TRUE;
    case SPI_GETWORKAREA: *static_cast<RECT*>(data) = monitors()[0].work; return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

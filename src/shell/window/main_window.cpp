// The main window's creation and placement.
#include "shell/window/main_window.h"

#include <algorithm>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "frontend/frame_services.h"
#include "platform/kernel/registry.h"
#include "platform/windows/windows.h"
#include "shell/display/display_modes.h"
#include "shell/window_proc/main_window_proc.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product.h"
#include "tlib/sys/product_info.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::shell {
namespace {

// Creates the main window and places it for each screen mode. In windowed mode the outer size
// comes from the client size, menu and DPI, the corner from the stored rectangle or the centre,
// and the result is moved into a work area. ApplyWindowMode and the later placement calls take the
// window from ShellGlobals, so the handle CreateMainWindow returns must be stored there first.
// CreateMainWindow also records the monitor rectangle that borderless mode covers.
constexpr WCHAR kWindowRect[] = u"WindowRect";

bool ReadStoredWindowRect(RECT* rect) {
  RECT stored{};
  DWORD size = 0;
  // A value of another size is refused and leaves the caller's rectangle untouched.
  if (!RegReadValue(kMainSection, kWindowRect, stored, &size) || size != sizeof stored) return false;
  *rect = stored;
  return true;
}

void StoreWindowRect(const RECT& rect) { RegWriteValue(kMainSection, kWindowRect, REG_BINARY, &rect, sizeof rect); }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The client size as an outer rectangle at the origin, for the windowed style.
RECT OuterRect(const bool menu, const UINT dpi) {
  RECT rect{0, 0, ShellState().client_width, ShellState().client_height};
  AdjustWindowRectForDpi(&rect, kWindowedStyle, menu ? TRUE : FALSE, WS_EX_APPWINDOW, dpi);
  return rect;
}

UINT MonitorDpi(const HMONITOR monitor) {
  // 96 is the DPI of unscaled display, used when the monitor cannot be asked.
  UINT x = 96, y = 96;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) return 96;
  return y;
}

// The part of a monitor's desktop that windows may take (without panels and docks).
RECT WorkAreaOf(const HMONITOR monitor) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is set first.
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return work;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT PrimaryWorkArea() { return WorkAreaOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

// What the window shows of itself is its screen: the menu bar and the client area (its frame and
// caption are the desktop's). The distances of the screen's sides from the window rectangle's.
RECT ScreenInsets() {
  // An empty client area grows to the bare frame, whose left and top come out negative. A frame of
  // (-8, -31, 8, 8) gives the insets 8, 31, 8 and 8.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectForDpi(&frame, kWindowedStyle, FALSE, WS_EX_APPWINDOW,
                         MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  return RECT{-frame.left, -frame.top, frame.right, frame.bottom};
}

// One axis of a window span [at, at + size) in [low, high): the whole span where it fits; else
// its screen (`before` and `after` the frame's parts on either side), its start first.
int KeepOnAxis(const int at, const int size, const int before, const int after, const int low, const int high) {
  // With a size of 400 in [0, 1920), a start of 1800 becomes 1520.
  if (size <= high - low) return std::clamp(at, low, high - size);
  // The frame may leave the area here. With a size of 2000, 8 on either side and [0, 1920), a
  // start of 50 gives min(50, -72) = -72, then max(-8, -72) = -8, so the screen begins exactly at
  // 0.
  return std::max(low - before, std::min(at, high - (size - after)));
}

// The position of a window rectangle of this size inside the work area; a window larger than
// the work area keeps at least its screen inside (its top-left corner first, where the menu bar
// is).
POINT KeepScreenInside(const POINT p, const int width, const int height, const RECT& work) {
  const RECT in = ScreenInsets();
  return POINT{KeepOnAxis(p.x, width, in.left, in.right, work.left, work.right),
               KeepOnAxis(p.y, height, in.top, in.bottom, work.top, work.bottom)};
}

// Centred in the primary work area, unless a position is stored.
POINT PreferredPosition(const int width, const int height) {
  const RECT work = PrimaryWorkArea();
  // For a window larger than the work area the difference is negative and the corner lies outside;
  // the callers correct that afterwards.
  POINT p{work.left + (Width(work) - width) / 2, work.top + (Height(work) - height) / 2};
  // The stored size is ignored, because the callers bring their own width and height.
  if (RECT stored{}; ReadStoredWindowRect(&stored)) p = {stored.left, stored.top};
  return p;
}

// Keeps the screen of a window rectangle of this size in the work area of the monitor nearest
// to it.
POINT ClampOntoMonitor(const POINT p, const int width, const int height) {
  // The nearest monitor is sought for the whole rectangle, so a position stored for a monitor that
  // is now gone still ends up on a present one.
  const RECT wanted{p.x, p.y, p.x + width, p.y + height};
  return KeepScreenInside(p, width, height, WorkAreaOf(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST)));
}

RECT AdapterMonitorRect() {
  const D3DApplication* app = GetD3DApplication();
  const HMONITOR monitor =
      app && app->Direct3D ? app->Direct3D->GetAdapterMonitor(ShellGlobals().AdapterOrdinal) : nullptr;
  return GetMonitorRect(monitor);
}

bool PresentationWindowed() {
  const D3DApplication* app = GetD3DApplication();
  // Before the Direct3D application exists, the presentation counts as windowed.
  return !app || app->present_parameters.Windowed != FALSE;
}

bool RegisterMainClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Without this style the window gets no double-click messages.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = ShellGlobals().ModuleInstance;
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kProgramIconId));
  wc.lpszClassName = ProductIdentifier;
  WNDCLASSEXW existing{};
  // Registering a class twice fails, so an existing one counts as success and the window can be
  // created again.
  return GetClassInfoExW(wc.hInstance, ProductIdentifier, &existing) || RegisterClassExW(&wc) != 0;
}

// The windowed rectangle: centred or stored, kept inside the primary screen, and stored back.
RECT WindowedRect() {
  const HWND window = ShellGlobals().MainWindow;
  // The DPI is that of the window's present monitor, while the position below is kept in the
  // primary work area.
  const RECT outer = OuterRect(MainWindow().main_menu != nullptr,
                               MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)));
  const int width = Width(outer), height = Height(outer);
  const POINT p = KeepScreenInside(PreferredPosition(width, height), width, height, PrimaryWorkArea());
  const RECT rect{p.x, p.y, p.x + width, p.y + height};
  // From here on PreferredPosition finds this corner instead of centring.
  StoreWindowRect(rect);
  return rect;
}

// The windowed flag is tested before the mode, so an exclusive full-screen mode with a windowed
// presentation still gets the framed window's rectangle.
RECT ModeRect(const int mode, const bool windowed) {
  if (windowed) return WindowedRect();
  if (mode == kModeBorderless) return MainWindow().monitor_rect;
  const ShellStateRecord& s = ShellState();
  if (mode == kModeExclusiveFullScreen) {
    const RECT monitor = AdapterMonitorRect();
    // The client size serves as the window size here, since the full-screen case has no frame to
    // add.
    return RECT{monitor.left, monitor.top, monitor.left + s.client_width, monitor.top + s.client_height};
  }
  return RECT{0, 0, s.client_width, s.client_height};
}

void SetWindowRect(const HWND window, const RECT& r) {
  // A style changed with SetWindowLongPtrW takes effect on the frame once SWP_FRAMECHANGED is
  // passed.
  SetWindowPos(window, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_FRAMECHANGED);
}

}  // namespace

MainWindowState& MainWindow() {
  static MainWindowState state;
  return state;
}

SIZE FitClientToWorkArea(const SIZE client, const bool menu) {
  const UINT dpi = MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  RECT with_menu{0, 0, client.cx, client.cy}, without{0, 0, client.cx, client.cy};
  AdjustWindowRectForDpi(&with_menu, kWindowedStyle, menu ? TRUE : FALSE, WS_EX_APPWINDOW, dpi);
  AdjustWindowRectForDpi(&without, kWindowedStyle, FALSE, WS_EX_APPWINDOW, dpi);
  const RECT work = PrimaryWorkArea();
  // The two heights differ by the menu bar alone, which is taken off the room. Frame and caption
  // are not, as they may lie outside the work area.
  const int room_width = Width(work), room_height = Height(work) - (Height(with_menu) - Height(without));
  // An empty or negative size goes back unchanged, which also keeps the divisions below from
  // dividing by zero.
  if (client.cx <= 0 || client.cy <= 0 || (client.cx <= room_width && client.cy <= room_height)) return client;
  // The smaller ratio keeps the proportions and fits both sides: 3840 by 2000 in a room of 1920 by
  // 1040 gives 0.5 and 0.52, so the result is 1920 by 1000. Negative room counts as scale 0, and
  // each side stays at least 1.
  const double scale = std::max(0.0, std::min(room_width / static_cast<double>(client.cx),
                                               room_height / static_cast<double>(client.cy)));
  return SIZE{std::max(1, static_cast<int>(client.cx * scale)), std::max(1, static_cast<int>(client.cy * scale))};
}

// Both the window class and the title must match.
bool AnotherInstanceRuns() { return FindWindowW(ProductIdentifier, GetProductInfoString().c_str()) != nullptr; }

HWND CreateMainWindow() {
  if (AnotherInstanceRuns()) return nullptr;
  // The menu is loaded once and kept. The window is created without it, and ApplyWindowMode
  // attaches it.
  if (!MainWindow().main_menu) MainWindow().main_menu = LoadLocalizedMainMenu();
  if (!RegisterMainClass()) return nullptr;
  // No window exists yet to ask for its monitor, so the DPI is that of the monitor at the
  // desktop's origin.
  const RECT outer = OuterRect(false, MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST)));
  const int width = Width(outer), height = Height(outer);
  const POINT p = ClampOntoMonitor(PreferredPosition(width, height), width, height);
  const HWND window = CreateWindowExW(WS_EX_APPWINDOW, ProductIdentifier, u"", kWindowedStyle, p.x, p.y, width,
                                      height, nullptr, nullptr, ShellGlobals().ModuleInstance, nullptr);
  if (!window) {
    LogPrintfA("CreateMainWindow: %s", GetHResultText(HRESULT_FROM_WIN32(GetLastError())));
    return nullptr;
  }
  // The title is the single-instance key.
  SetWindowTextW(window, GetProductInfoString().c_str());
  MainWindow().monitor_rect = PresentationWindowed()
                                  ? GetMonitorRect(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST))
                                  : AdapterMonitorRect();
  ShowWindow(window, SW_SHOW);
  SetCursor(nullptr);
  return window;
}

void ApplyWindowMode(const int mode) {
  const HWND window = ShellGlobals().MainWindow;
  // Borderless mode counts as not windowed even when Direct3D presents in a window.
  const bool windowed = mode != kModeBorderless && PresentationWindowed();
  // RestoreWindowPosition, SaveWindowRect and ResizeForDpi rely on this flag and do nothing to the
  // window while it is 0.
  ShellState().windowed = windowed ? 1 : 0;
  SetWindowLongPtrW(window, GWL_STYLE, windowed ? kWindowedStyle : kFullScreenStyle);
  SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_APPWINDOW | (windowed ? 0 : WS_EX_TOPMOST));
  SetMenu(window, windowed ? MainWindow().main_menu : nullptr);
  const RECT rect = ModeRect(mode, windowed);
  // Setting the topmost style bit does not reorder windows by itself; this call moves the window
  // into or out of the topmost group.
  SetWindowPos(window, windowed ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  SetWindowRect(window, rect);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  FillPresentParameters();
  if (mode == kModeBorderless && !windowed) SetWindowRect(window, rect);
}

void RestoreWindowPosition() {
  if (!ShellState().windowed) return;
  const HWND window = ShellGlobals().MainWindow;
  RECT current{};
  GetWindowRect(window, &current);
  const int width = Width(current), height = Height(current);
  const POINT p = ClampOntoMonitor(PreferredPosition(width, height), width, height);
  // The zeros for width and height are ignored because of SWP_NOSIZE.
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_FRAMECHANGED);
}

void MoveToAdapterMonitor() {
  if (PresentationWindowed()) return;
  const HWND window = ShellGlobals().MainWindow;
  const RECT monitor = AdapterMonitorRect();
  RECT current{};
  GetWindowRect(window, &current);
  // The device is reset just when the window really has to move, and after it has moved.
  if (current.left != monitor.left || current.top != monitor.top) {
    SetWindowPos(window, nullptr, monitor.left, monitor.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOREDRAW);
    D3DApplication::Reset(nullptr);
  }
  // The menu bar repaints after being set to the other state and back.
  const HMENU menu = GetMenu(window);
  // In full screen the window normally has no menu, so the main menu is attached for a moment and
  // then removed again.
  SetMenu(window, menu ? nullptr : MainWindow().main_menu);
  DrawMenuBar(window);
  SetMenu(window, menu);
  DrawMenuBar(window);
}

void SaveWindowRect() {
  const HWND window = ShellGlobals().MainWindow;
  RECT rect{};
  // A minimised window reports a place off the screen, and a full-screen one covers the monitor;
  // storing either would lose the player's window position.
  if (!window || !ShellState().windowed || IsIconic(window) || !IsWindowVisible(window)) return;
  if (GetWindowRect(window, &rect)) StoreWindowRect(rect);
}

bool ResizeForDpi(UINT dpi) {
  const HWND window = ShellGlobals().MainWindow;
  if (!ShellState().windowed || !window) return false;
  // A DPI of 0 asks for that of the monitor the window is on.
  if (dpi == 0) dpi = MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
  // The menu attached at this moment counts, not the loaded one.
  const RECT wanted = OuterRect(GetMenu(window) != nullptr, dpi);
  RECT current{};
  GetWindowRect(window, &current);
  bool resized = false;
  if (Width(current) != Width(wanted) || Height(current) != Height(wanted)) {
    // The top-left corner stays where it is, and the window grows or shrinks to the right and
    // downwards.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, Width(wanted), Height(wanted), SWP_NOMOVE | SWP_FRAMECHANGED);
    resized = true;
  }
  // The disguise is laid out again even when the size was already right, since the DPI may have
  // changed.
  if (frontend::DisguiseActive()) frontend::RelayoutDisguise();
  return resized;
}

BOOL AdjustWindowRectForDpi(RECT* rect, const DWORD style, const BOOL menu, const DWORD ex_style, const UINT dpi) {
  // The DPI form always exists here.
  return AdjustWindowRectExForDpi(rect, style, menu, ex_style, dpi);
}

void DisableIme(const HWND window) {
  const HIMC context = ImmGetContext(window);
  // A window without an input context has nothing to close or release.
  if (!context) return;
  if (ImmGetOpenStatus(context)) ImmSetOpenStatus(context, FALSE);
  // Each context obtained must be released, whether or not the input method was open.
  ImmReleaseContext(window, context);
}

}  // namespace tovrane::shell

// Switching the screen mode.
#include "shell/window/screen_mode.h"

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/web/info_server.h"
#include "shell/web/update_check.h"
#include "shell/window/main_window.h"
#include "shell/window_proc/window_environment.h"

namespace tovrane::shell {
namespace {

// In exclusive full screen the menu bar goes (and the dialog-box level it held); a switch out
// of it needs the device's permission. False when the switch must not go on.
bool LeaveExclusiveFullScreen(const D3DApplication& app) {
  const HWND window = ShellGlobals().MainWindow;
  if (GetMenu(window)) {
    ShowHardwareCursor(true, true);
    SetMenu(window, nullptr);
    DrawMenuBar(window);
    SwitchDialogBoxMode(false);
  }
  return (app.mode_flags & D3DModeAllowExclusiveReset) != 0;
}

void SetBackBuffer(D3DPRESENT_PARAMETERS& p, const int mode) {
  p.Windowed = mode != kModeExclusiveFullScreen ? TRUE : FALSE;
  if (mode == kModeBorderless) {
    const RECT& monitor = MainWindow().monitor_rect;
    p.BackBufferWidth = static_cast<UINT>(monitor.right - monitor.left);
    p.BackBufferHeight = static_cast<UINT>(monitor.bottom - monitor.top);
  } else {
    p.BackBufferWidth = static_cast<UINT>(ShellState().client_width);
    p.BackBufferHeight = static_cast<UINT>(ShellState().client_height);
  }
}

void AfterSwitch() {
  // Leaving exclusive full screen, the device puts back the window's rectangle from before it;
  // the windowed client size comes back with the window's own frame.
  ResizeForDpi(0);
  RestoreWindowPosition();
  MoveToAdapterMonitor();
  // Entering and leaving one level puts the device back into the mode the nesting asks for.
  SwitchDialogBoxMode(true);
  SwitchDialogBoxMode(false);
  const HWND window = ShellGlobals().MainWindow;
  InvalidateRect(window, nullptr, TRUE);
  if (DIApplication::Instance()) PostMessageW(window, kReacquireInputMessage, 0, 0);
}

}  // namespace

std::uint8_t SwitchScreenMode(int mode) {
  D3DApplication* app = GetD3DApplication();
  if (!app || !app->device) return 0;
  D3DPRESENT_PARAMETERS& p = app->present_parameters;
  if (mode == kModeBorderless && p.Windowed) mode = kModeWindowed;
  if (!p.Windowed && !LeaveExclusiveFullScreen(*app)) return 0;
  if (app->device->TestCooperativeLevel() == D3DERR_DEVICELOST) return 0;
  if (DIApplication* input = DIApplication::Instance()) input->SetAcquire(7, false);
  const BOOL was_windowed = p.Windowed;
  SetBackBuffer(p, mode);
  ApplyWindowMode(mode);
  if (FAILED(D3DApplication::Reset(&app->present_parameters))) {
    app->present_parameters.Windowed = was_windowed;
    ShellState().failed_screen_mode_switch = mode == kModeWindowed ? -1 : +1;
    return 0;
  }
  AfterSwitch();
  return 1;
}

void ToggleScreenMode() { SwitchScreenMode(ShellState().windowed ? kModeExclusiveFullScreen : kModeWindowed); }

bool ScreenIsClient() { return ShellState().windowed == 0 && ShellGlobals().AdapterOrdinal == 0; }

void InstallShellCalls() {
  ShellCallTable calls;
  calls.set_cursor_shape = ApplyCursorShape;
  calls.get_cursor_shape = [] { return MouseCursor().requested_shape; };
  calls.enable_dialog_box = SwitchDialogBoxMode;
  calls.set_screen_mode = SwitchScreenMode;
  calls.request_info_server = RequestInfoServerForScript;
  calls.check_update = CheckUpdateForScript;
  calls.open_settings_dialog = [](const UINT command) {
    if (const auto open = GetWindowEnvironment().open_settings_dialog) open(command);
  };
  SetShellCalls(calls);
}

}  // namespace tovrane::shell

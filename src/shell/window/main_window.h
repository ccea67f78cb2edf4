// The main window: its creation (one instance per user), its placement and the stored
// "WindowRect", the styles of the three screen modes (0 windowed, 1 exclusive full screen,
// 2 borderless over the monitor), and its size at a monitor's DPI. Main thread only.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr int kModeWindowed = 0;
inline constexpr int kModeExclusiveFullScreen = 1;
inline constexpr int kModeBorderless = 2;

// WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, and WS_POPUP | WS_VISIBLE | WS_MAXIMIZE.
inline constexpr DWORD kWindowedStyle = 0x00CA0000;
inline constexpr DWORD kFullScreenStyle = 0x91000000;

struct MainWindowState {
  HMENU main_menu = nullptr;  // the menu bar of windowed mode (none until the menu exists)
  RECT monitor_rect{};        // the window's monitor (windowed) or the adapter's monitor
};
MainWindowState& MainWindow();

// The client size whose screen (the client area and, with `menu`, the menu bar above it) fits in
// the primary monitor's work area: the size itself where it fits, else the largest of its shape
// that does. The frame and the caption are the desktop's and may lie outside.
SIZE FitClientToWorkArea(SIZE client, bool menu);
// True when a main window of the class with the product title exists: the game already runs.
bool AnotherInstanceRuns();
// Registers the class, creates and shows the window; null when another window of the class
// with the product title exists, or when creation fails (the error is logged).
HWND CreateMainWindow();
// Style, z-order, menu and rectangle for the mode, then the presentation parameters.
void ApplyWindowMode(int mode);
// Windowed mode: back to the stored position, kept on the window's monitor.
void RestoreWindowPosition();
// Exclusive full screen: the window onto its adapter's monitor (a reset when it moved).
void MoveToAdapterMonitor();
// Stores the window rectangle as "WindowRect" while windowed, shown and not minimised.
void SaveWindowRect();
// Windowed mode: the outer size that holds the client size at the DPI (0: the monitor's).
// True when the window was resized.
bool ResizeForDpi(UINT dpi);
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi);
// Closes the window's input method when it is open.
void DisableIme(HWND window);

}  // namespace tovrane::shell

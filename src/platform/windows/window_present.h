// Showing rendered frames: the software Direct3D device hands its back buffer to the window's
// screen here. Without a screen nothing is shown and the call still succeeds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/types.h"

namespace platform {
// Shows width x height pixels of 32-bit X8R8G8B8 (pitch in bytes between rows) in the window,
// scaled to its client area (below the menu bar of a window with a menu); with `vsync` the frame is shown at the display's next vertical
// sync (the call waits for it), else at once. Answers false only for a bad window or bad
// arguments.
bool PresentWindowFrame(HWND window, const void* pixels, int width, int height, int pitch, bool vsync = false);
// Puts the window's screen into exclusive full screen at the display mode closest to width x
// height at `refresh` Hz (0: any rate), or back into a window.
bool SetWindowExclusiveFullscreen(HWND window, bool fullscreen, int width = 0, int height = 0, int refresh = 0);
}  // namespace platform

namespace platform::test {
// Reads back what the window's screen shows in its client area (A8R8G8B8, alpha 0xFF) at its
// client size; false when the window has no screen.
bool ReadWindowFrame(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height);
// The same for the whole screen: the menu bar strip above the client area included.
bool ReadWindowScreen(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height);
// Number of frames presented to the window (with or without a screen).
int PresentedFrameCount(HWND window);
// Whether the window's screen is in exclusive full screen, and whether its frames wait for the
// vertical sync; false without a screen.
bool WindowIsExclusiveFullscreen(HWND window);
bool WindowPresentsOnVsync(HWND window);
// The opacity the window's screen asks of the desktop (0 to 1); -1 without a screen.
float ScreenOpacity(HWND window);
}  // namespace platform::test

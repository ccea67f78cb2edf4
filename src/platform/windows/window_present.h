// Showing rendered frames: the software Direct3D device hands its back buffer to the window's
// screen here. Without a screen nothing is shown and the call still succeeds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/types.h"

namespace platform {
// Shows width x height pixels of 32-bit X8R8G8B8 (pitch in bytes between rows) in the window,
// scaled to its client area. Answers false only for a bad window or bad arguments.
bool PresentWindowFrame(HWND window, const void* pixels, int width, int height, int pitch);
// Puts the window's screen into (or out of) exclusive full screen at its client size.
bool SetWindowExclusiveFullscreen(HWND window, bool fullscreen);
}  // namespace platform

namespace platform::test {
// Reads back what the window's screen shows (A8R8G8B8, alpha 0xFF) at its client size; false
// when the window has no screen.
bool ReadWindowFrame(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height);
// Number of frames presented to the window (with or without a screen).
int PresentedFrameCount(HWND window);
}  // namespace platform::test

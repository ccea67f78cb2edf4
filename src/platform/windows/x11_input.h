// The few things the layer asks the X server itself, where SDL has no call or answers stale:
// the pointer over the whole screen, the keyboard focus, and a pointer grab while a menu is open.
// Every call is a no-op (or answers nothing) when the video driver is not X11. Video thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/windows/window.h"

namespace platform::win {
// Makes Xlib's fatal error on any of the process's X connections (a dead server) end the
// process through end_for_lost_display.
void x11_watch_connections();
// Remembers the X connection of an SDL window (a screen) once it exists.
void x11_note_screen(void* sdl_window);
// The pointer in root coordinates, asked of the X server.
std::optional<POINT> x11_pointer();
// Gives the X keyboard focus to the screen's X window (it reverts to its parent if that goes).
void x11_focus(void* sdl_window);
// Whether the screen's X window holds the X keyboard focus now.
bool x11_has_focus(void* sdl_window);
// Takes the pointer (every motion and press on the screen) for the menu loop until
// x11_ungrab_pointer; false when the server refused now (another client holds it, as while the
// button that opened the menu is down): it is asked again at each x11_take_grabbed_pointer.
bool x11_grab_pointer();
void x11_ungrab_pointer();
bool x11_pointer_grabbed();
// Whether SDL's pointer state is stale: while a grab is held, and after it ended until SDL
// reports the pointer crossing one of its windows (a crossing of `timestamp`, SDL's ticks).
bool x11_pointer_stale();
void x11_note_crossing(std::uint32_t timestamp);
// What the pointer did under the grab since the last call, in root coordinates (motions merged
// to the latest between presses).
struct GrabbedPointer {
  enum Kind { kMove, kPress, kRelease } kind;
  int button;  // X's numbering: 1 left, 2 middle, 3 right, 4 and 5 the wheel
  POINT at;
};
std::vector<GrabbedPointer> x11_take_grabbed_pointer();

// The menu loop's hold on the input: the owner keeps the keyboard, and the pointer anywhere on the
// screen reaches the loop (as WM_NCMOUSEMOVE and WM_NC*BUTTON* at screen points, to the capture).
void hold_input_for_menu(HWND owner);
// Gives the owner the X focus again when something else (SDL mapping a popup) took it.
void keep_focus_on(HWND owner);
// A never-activated popup got the X focus: it goes back to the nearest owner that takes it.
void return_focus_from(HWND popup);
void release_input_after_menu(HWND owner);
}  // namespace platform::win

namespace platform::test {
// The X window that shows a window's screen (0 when it has none or the driver is not X11), for tests
// that drive and watch the X server themselves.
unsigned long XWindowOf(HWND window);
// Whether the X server shows the window's screen (mapped with all its ancestors): what a display
// test waits for after ShowWindow. False when it has none or the driver is not X11.
bool XWindowViewable(HWND window);
}  // namespace platform::test

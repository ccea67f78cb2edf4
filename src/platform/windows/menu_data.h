// Inside the window layer: what the drawn menus (../dialogs/menu_*.cpp) read of a menu, and the
// hooks between the data, the screens and the menu loop. Not for engine code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/windows/menus.h"

namespace platform::win {

// One item as it is drawn: a copy, so that drawing holds no lock of the menu table.
struct MenuEntry {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  bool separator() const { return (type & MF_SEPARATOR) != 0; }
  bool grayed() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
};
std::vector<MenuEntry> menu_entries(HMENU menu);

// Counts every change of any menu (and of what a menu loop shows), so a screen knows when to
// draw its menu bar again.
std::uint64_t menu_generation();
void touch_menus();

// Takes the next scripted popup choice; false when none is waiting.
bool take_scripted_choice(UINT& choice);

// The menu bar's height, counted in the frame of every window with a menu.
inline constexpr int kMenuBarHeight = 20;

// Height of the menu bar strip above the client area (0 when the window shows none: no menu, a
// child, or exclusive full screen). Called under window_mutex().
struct Window;
int menu_bar_height(const Window& window);

// The menu bar's picture for a window: width x height A8R8G8B8 pixels (../dialogs/menu_paint.cpp).
std::vector<std::uint32_t> paint_menu_bar(HWND window, HMENU menu, int width, int height);
// Draws the window's screen again (bar and last frame) when it has one.
void redraw_screen(HWND window);

// The menu loop of a window's bar, started by SC_KEYMENU (key: 0 for Alt or F10, else the typed
// character) or SC_MOUSEMENU (screen point); nothing without a display (../dialogs/menu_loop.cpp).
void track_menu_bar_by_key(HWND window, char16_t key);
void track_menu_bar_by_mouse(HWND window, POINT screen_point);
// Whether menus are drawn and driven by the user on this thread (a display, the screen thread).
bool menus_drawn();
// TrackPopupMenuEx with a display: the chosen command, 0 for none.
UINT track_drawn_popup(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
bool menu_loop_running();
void clear_menu_actions();

// Whether the window menu's SC_CLOSE is enabled (true for a window without one).
bool system_close_enabled(HWND window);

// Alt pressed and released with nothing between opens the menu bar (sdl_events.cpp).
void note_alt_tap(bool tapped);
bool take_alt_tap();

}  // namespace platform::win

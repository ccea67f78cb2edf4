// The system menu: the in-game menu over any screen (save, load, window or full screen, settings,
// back to the title, quit, back). It opens the slot menus itself and hands the other entries to
// the main window as commands; every menu or box opened from it belongs to its family and closes
// with it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/menus/toplevel_menu.h"

namespace tovrane::frontend {

// Entry ids (the widget's item values).
inline constexpr int kEntryDisabled = 0;
inline constexpr int kEntrySave = 1;
inline constexpr int kEntryLoad = 2;
inline constexpr int kEntryBack = 3;
inline constexpr int kEntryScreenMode = 4;
inline constexpr int kEntrySettings = 5;
inline constexpr int kEntryTitle = 7;
inline constexpr int kEntryQuit = 8;

inline constexpr std::uint32_t kEntryFlags = 0x10000;
inline constexpr std::uint32_t kEntryColour = 0xFFFFFFFF;
inline constexpr std::uint32_t kDisabledEntryColour = 0xFF808080;

// Main window commands the menu posts or answers.
inline constexpr UINT kCommandTitle = 41002;
inline constexpr UINT kCommandScreenMode = 41004;
inline constexpr UINT kCommandSettings = 41050;
inline constexpr UINT kCommandSettingsAlternate = 41051;
// Posted after a screen mode switch: the screen-mode entry is labelled again.
inline constexpr UINT kRelabelScreenModeMessage = 0x455;

class system_menu_t : public toplevel_menu_ex {
 public:
  system_menu_t();

  void decide(menu2::CMenu2& menu, bool confirmed, const menu2::GridT<int, int>* position, bool alternate) override;
  bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void add_entries();
  void relabel_screen_mode();
  void open_slot_menu(toplevel_menu_ptr menu);
};

// The slot menus the save and load entries open (family, then the menus' own arguments). Null
// makers, or makers answering null, open nothing.
struct slot_menu_makers_t {
  toplevel_menu_ptr (*save_menu)(bool family, int mode, int slot) = nullptr;
  toplevel_menu_ptr (*load_menu)(bool family, int mode) = nullptr;
};
slot_menu_makers_t& slot_menu_makers();

// A system menu is on the stack.
bool system_menu_open();
// Builds and opens a system menu; false when one is open already.
bool open_system_menu();
// Whether the system menu may be opened or closed now: never while a slot menu is open; with a
// system menu open, unless a menu of its family is open in front of it; else unless system
// flag 7 blocks the system menu.
bool may_toggle_system_menu();
// Closes the system menu's family when a system menu is open; otherwise opens one when allowed.
bool toggle_system_menu();

// Fills the story engine's call record with the system menu's calls. Once at start-up.
void install_system_menu_calls();

}  // namespace tovrane::frontend

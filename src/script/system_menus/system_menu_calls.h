// Calls from the story engine up into the system menus and the save menus, which live above it
// (src/frontend): the frontend fills `system_menu_calls()`. Empty entries answer "closed" and
// "may not open" and do nothing. Whether a quick save exists is the slot table's answer
// (save/slot_menu.h).
#pragma once

namespace tovrane::script {

struct SystemMenuCalls {
  // A top-level menu is open.
  bool (*top_menu_open)() = nullptr;
  // The system menu may open now; open it, close it, toggle it.
  bool (*system_menu_may_open)() = nullptr;
  bool (*open_system_menu)() = nullptr;
  void (*close_system_menu)() = nullptr;
  void (*toggle_system_menu)() = nullptr;
  // The save and load menus, the quick save and the quick load; true when they ran.
  bool (*open_save_menu)() = nullptr;
  bool (*open_load_menu)() = nullptr;
  bool (*quick_save)() = nullptr;
  bool (*quick_load)() = nullptr;
  // The story reset's closings: the save and load menus opened outside the system menu (each
  // with final true), and every top-level menu.
  void (*close_standalone_save_load_menus)() = nullptr;
  void (*close_all_top_menus)() = nullptr;
};

SystemMenuCalls& system_menu_calls();

bool top_menu_open();
// The system menu is open: a "SystemMenu" process stands on the process stack.
bool system_menu_open();
bool system_menu_may_open();
bool open_system_menu();
void close_system_menu();
void toggle_system_menu();
bool open_save_menu();
bool open_load_menu();
bool run_quick_save();
bool run_quick_load();
void close_standalone_save_load_menus();
void close_all_top_menus();

}  // namespace tovrane::script

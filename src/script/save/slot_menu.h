// The save and load items of the main window's menu: one item per slot (save 40400 + slot, load
// 40200 + slot) showing the save's local date, time and title, or "(empty)". The newest manual
// and the newest automatic save are the menu's default items.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::script {

// Refreshes the slot table when stale and fills every slot's items in `menu` and its submenus
// (null: the menu given last). The shell passes the submenu that is opening.
void scan_save_slots(HMENU menu);
// Takes the default mark off every item of the menu and its submenus.
void clear_menu_defaults(HMENU menu);
// Sets the slot's save and load items in the remembered menu: text, enabled state and, for the
// newest slot of its group, the default mark.
void update_slot_menu_items(int slot, bool is_newest);
// Whether the quick save (slot 0) holds a save.
bool quick_save_exists();

}  // namespace tovrane::script

// The slot menu's input, deciding and per-frame step, and the switch to a menu of another kind.
// Until the menu reads keys, pad and mouse itself, every input is left to the toolkit's handling,
// decisions and the per-frame step do nothing, and no switch happens.
#include "frontend/menus/save_load_menu.h"

namespace tovrane::frontend {

void save_load_menu_t::decide(menu2::CMenu2&, bool, const menu2::GridT<int, int>*, bool) {}

menu2::Input_ID save_load_menu_t::on_slot_input(int, menu2::CMenu2&, menu2::Input_ID, bool, bool, bool) {
  return menu2::None;
}
menu2::Input_ID save_load_menu_t::on_tab_input(menu2::CMenu2&, menu2::Input_ID, bool, bool, bool) { return menu2::None; }
menu2::Input_ID save_load_menu_t::on_command_input(menu2::CMenu2&, menu2::Input_ID, bool, bool, bool) {
  return menu2::None;
}
menu2::Input_ID save_load_menu_t::on_edit_input(menu2::CMenu2&, menu2::Input_ID, bool, bool, bool) {
  return menu2::None;
}
menu2::Input_ID save_load_menu_t::on_common_input(menu2::CMenu2&, menu2::Input_ID, bool, bool) { return menu2::None; }

void save_load_menu_t::on_command_decide(menu2::CMenu2&, bool, const menu2::GridT<int, int>*, bool) {}
void save_load_menu_t::on_edit_decide(menu2::CMenu2&, bool, const menu2::GridT<int, int>*, bool) {}
void save_load_menu_t::on_slot_decide(int, menu2::CMenu2&, bool, const menu2::GridT<int, int>*, bool) {}
void save_load_menu_t::on_cancel() {}
void save_load_menu_t::on_tab_cursor_moved(menu2::CMenu2&, const menu2::GridT<int, int>&) {}
void save_load_menu_t::on_advance(menu2::CMenu2&, double) {}

bool save_load_menu_t::switch_kind(int) { return false; }

}  // namespace tovrane::frontend

// The save menu and the load menu: slot menus over this game's slot table that save into the
// chosen slot or load from it (SaveAndNotify, LoadAndNotify), and their makers, which build the
// menu without opening it; and the openers the scripts and the message window's buttons use.
#pragma once

#include <memory>

#include "frontend/menus/save_load_menu.h"

namespace tovrane::frontend {

// The slot information of both menus: the slot table's record.
class save_load_menu2_t : public save_load_menu_t {
 public:
  using save_load_menu_t::save_load_menu_t;
  bool get_slot_info(int slot, save_slot_info_t& info) override;
};

class save_menu_t : public save_load_menu2_t {
 public:
  using save_load_menu2_t::save_load_menu2_t;
  // Saves into the slot (-1: the menu closes).
  void execute(int slot) override;
  // Every ordinary slot.
  bool is_selectable(int slot, const save_slot_info_t& info) override;
};

class load_menu_t : public save_load_menu2_t {
 public:
  using save_load_menu2_t::save_load_menu2_t;
  // Loads the slot (-1: the menu closes).
  void execute(int slot) override;
  // A slot with data, up to the interrupt slot.
  bool is_selectable(int slot, const save_slot_info_t& info) override;
};

std::shared_ptr<save_menu_t> make_save_menu(bool family, bool carried, int initial_page, int last_ordinary_page,
                                            const menu2::GridT<int, int>* cursor, bool spare_flag);
std::shared_ptr<load_menu_t> make_load_menu(bool family, bool carried, int initial_page, int last_ordinary_page,
                                            const menu2::GridT<int, int>* cursor, bool spare_flag);
// A menu opening afresh: the page of the newest save, no cursor.
std::shared_ptr<save_menu_t> make_save_menu(bool family, bool carried, bool spare_flag);
std::shared_ptr<load_menu_t> make_load_menu(bool family, bool carried);

// Open a save or load menu, in the system menu's family unless `standalone`, unless a slot menu
// outside the family is open already; whether one opened.
bool open_save_menu(bool standalone, int spare);
bool open_load_menu(bool standalone);

// Fills the system menu's slot-menu makers, the story engine's save and load menu entries and the
// scripts' slot menu functions, and the import menu's questions to the import. Once at start-up.
void install_slot_menus();

}  // namespace tovrane::frontend

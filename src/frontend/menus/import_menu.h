// The transfer menus: slot menus over another game's saves. The import menu lists the import
// source's saves and gives the chosen slot (-1 when the player leaves) back to the scripts in the
// script variable "Result", written once every top-level menu has closed. Main thread only.
#pragma once

#include <memory>

#include "frontend/menus/save_load_menu.h"

namespace tovrane::frontend {

// The common base of the transfer menus.
class port_menu_t : public save_load_menu_t {
 public:
  using save_load_menu_t::save_load_menu_t;
};

// A menu that takes a save of the other game into this one.
class import_menu_t : public virtual port_menu_t {
 protected:
  import_menu_t() : port_menu_t(false, 0, false, kImportSource, false, -1, 0) {}
};

// A menu whose slots are the other game's saves (the save-source folder's files).
class fellow_menu_t : public virtual port_menu_t {
 public:
  bool get_slot_info(int slot, save_slot_info_t& info) override;

 protected:
  fellow_menu_t() : port_menu_t(false, 0, false, kImportSource, false, -1, 0) {}
};

class direct_import_menu_t : public import_menu_t, public fellow_menu_t {
 public:
  direct_import_menu_t(bool family, std::uint16_t code_page, bool carried, bool spare_flag, int initial_page,
                       int last_ordinary_page);
  ~direct_import_menu_t() override;

  void build(const menu2::GridT<int, int>* cursor) override;
  // Gives the slot (-1: none) to the scripts and closes the menu.
  void execute(int slot) override;
  // "Choose the data to take over from ...", with the import source's name.
  std::u16string default_prompt() override;
  bool is_selectable(int slot, const save_slot_info_t& info) override;

  std::shared_ptr<variable_writer_t> result;
};

// Opens the import menu outside the system menu's family, unless a slot menu outside the family
// is open already; whether it opened. `source` names the import source (0: the language's own).
bool direct_import_menu_factory(unsigned source);

}  // namespace tovrane::frontend

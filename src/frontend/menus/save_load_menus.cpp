// The save menu and the load menu, their makers and openers, and their start-up wiring.
#include "frontend/menus/save_load_menus.h"

#include "frontend/menus/import_menu.h"
#include "frontend/menus/import_services.h"
#include "frontend/menus/save_load_operations.h"
#include "frontend/menus/slot_menu_commands.h"
#include "frontend/menus/system_menu.h"
#include "script/bindings/script_module.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/system_menus/system_menu_calls.h"
#include "tlib/language/localize.h"

namespace tovrane::frontend {
namespace {

std::uint16_t LanguageCodePage() { return static_cast<std::uint16_t>(get_localize_info().codepage); }

// The answer of a save or load reaches the menu only while it lives: a story reset may close
// every menu while the load runs.
template <class Menu, class Respond>
saveload_callback_t WhileOpen(Menu& menu, Respond respond) {
  // The weak pointer lets the menu be destroyed while its question box is open; the answer then
  // does nothing. While respond runs, the locked pointer keeps the menu alive, so respond may
  // close it. shared_from_this needs a menu already owned by a shared_ptr, as Make provides.
  return [weak = std::weak_ptr<toplevel_menu_t>(menu.shared_from_this()), respond](const SAVELOAD_RESULT result) {
    if (const std::shared_ptr<toplevel_menu_t> held = weak.lock()) respond(static_cast<Menu&>(*held), result);
  };
}

template <class Menu>
std::shared_ptr<Menu> Make(const bool family, const bool carried, const int kind, const int initial_page,
                           const int last_ordinary_page, const menu2::GridT<int, int>* cursor, const bool spare_flag) {
  auto menu = std::make_shared<Menu>(family, LanguageCodePage(), carried, kind, spare_flag, initial_page,
                                     last_ordinary_page);
  // Building waits until the constructor has finished: inside the base constructor, virtual calls
  // could not reach the derived get_slot_info and is_selectable, and shared_from_this would not
  // work yet.
  menu->build(cursor);
  return menu;
}

toplevel_menu_ptr SystemSaveMenu(const bool family, const int carried, const int spare) {
  return make_save_menu(family, carried != 0, spare != 0);
}
toplevel_menu_ptr SystemLoadMenu(const bool family, const int carried) { return make_load_menu(family, carried != 0); }

// Passing false for standalone makes the menu part of the system menu's family, with carried set.
bool OpenSaveMenuForWindow() { return open_save_menu(false, 0); }
bool OpenLoadMenuForWindow() { return open_load_menu(false); }

}  // namespace

bool save_load_menu2_t::get_slot_info(const int slot, save_slot_info_t& info) {
  // An out-of-range slot also clears info, so a caller that reuses one record never sees the
  // previous slot's data.
  if (slot < 0 || slot >= script::kSlotCount) {
    info = save_slot_info_t{};
    return false;
  }
  script::refresh_slot_table(false);
  // This copies the record, so a later refresh of the table does not change what the caller holds.
  info = script::save_slots()[static_cast<std::size_t>(slot)];
  return info.used;
}

// The record is ignored, so an empty slot can be chosen as well as a used one.
bool save_menu_t::is_selectable(const int slot, const save_slot_info_t&) { return script::is_manual_slot(slot); }

bool load_menu_t::is_selectable(const int slot, const save_slot_info_t& info) {
  return info.used && slot >= 0 && slot <= script::kInterruptSlot;
}

void save_menu_t::execute(const int slot) {
  if (slot < 0) return close(false);
  // Set before the call because the answer can arrive inside it: for an unused slot SaveAndNotify
  // asks nothing and reports at once. Set afterwards, it would overwrite the -1 that a failed save
  // has just stored.
  pending_slot = slot;
  // Target 0 makes the request derive its command from the slot, so slot 3 becomes kSaveSlotId +
  // 3. Ask 0 still asks before overwriting a used ordinary slot, and notify 0 is enough for the
  // saved notice.
  SaveAndNotify(slot, 0, family, 0, 0, false, WhileOpen(*this, [](save_menu_t& menu, const SAVELOAD_RESULT result) {
                  // A declined question and a failed save both end here, and the menu stays open.
                  if (result != kSaveLoadDone) {
                    menu.pending_slot = -1;
                    return;
                  }
                  if (menu.family) close_system_family(false);
                  else menu.close(false);
                }));
}

void load_menu_t::execute(const int slot) {
  if (slot < 0) return close(false);
  pending_load = slot;
  // Unlike in a save, notify 0 suppresses the success notice, which needs at least 1; the failure
  // notice appears regardless. The code page is used to read the slot's record for the title in
  // the question.
  LoadAndNotify(
      slot, 0, family, 0, 0, false,
      WhileOpen(*this,
                [](load_menu_t& menu, const SAVELOAD_RESULT result) {
                  // A declined or failed load only clears the pending slot and does not close the
                  // menu.
                  if (result == kSaveLoadDone) close_system_family(true);
                  else menu.pending_load = -1;
                }),
      {static_cast<std::uint16_t>(code_page), false});
}

std::shared_ptr<save_menu_t> make_save_menu(const bool family, const bool carried, const int initial_page,
                                            const int last_ordinary_page, const menu2::GridT<int, int>* cursor,
                                            const bool spare_flag) {
  return Make<save_menu_t>(family, carried, save_load_menu_t::kSave, initial_page, last_ordinary_page, cursor,
                           spare_flag);
}

std::shared_ptr<load_menu_t> make_load_menu(const bool family, const bool carried, const int initial_page,
                                            const int last_ordinary_page, const menu2::GridT<int, int>* cursor,
                                            const bool spare_flag) {
  return Make<load_menu_t>(family, carried, save_load_menu_t::kLoad, initial_page, last_ordinary_page, cursor,
                           spare_flag);
}

std::shared_ptr<save_menu_t> make_save_menu(const bool family, const bool carried, const bool spare_flag) {
  // Page -1 selects the page of the newest save.
  return make_save_menu(family, carried, -1, 0, nullptr, spare_flag);
}

std::shared_ptr<load_menu_t> make_load_menu(const bool family, const bool carried) {
  return make_load_menu(family, carried, -1, 0, nullptr, false);
}

bool open_save_menu(const bool standalone, const int spare) {
  // Tested before the maker runs, so a refused call builds no widgets.
  if (standalone_save_load_menu_open()) return false;
  open_toplevel_menu(make_save_menu(!standalone, true, spare != 0));
  return true;
}

bool open_load_menu(const bool standalone) {
  if (standalone_save_load_menu_open()) return false;
  open_toplevel_menu(make_load_menu(!standalone, true));
  return true;
}

void install_slot_menus() {
  slot_menu_makers().save_menu = SystemSaveMenu;
  slot_menu_makers().load_menu = SystemLoadMenu;
  // install_save_load_calls fills the quick save and quick load entries of this same table; the
  // two functions set different entries, so either may run first.
  script::SystemMenuCalls& calls = script::system_menu_calls();
  calls.open_save_menu = OpenSaveMenuForWindow;
  calls.open_load_menu = OpenLoadMenuForWindow;
  script::add_binding_family(tolua_slot_menu_open);
  install_import_services();
}

}  // namespace tovrane::frontend

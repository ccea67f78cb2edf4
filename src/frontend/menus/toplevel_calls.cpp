// The top-level menus' entries of the story engine's call record.
#include "frontend/menus/toplevel_calls.h"

#include "frontend/menus/toplevel_menu.h"
#include "script/system_menus/system_menu_calls.h"

namespace tovrane::frontend {
namespace {

void CloseStandaloneSlotMenus() {
  // The local shared pointer keeps the menu alive while close() takes it off the stack. Final is
  // true, so the caller object is marked final as well when the menu is destroyed, and the
  // listeners hear it.
  if (const toplevel_menu_ptr menu = standalone_save_menu()) menu->close(true);
  if (const toplevel_menu_ptr menu = standalone_load_menu()) menu->close(true);
}

}  // namespace

void install_toplevel_menu_calls() {
  script::SystemMenuCalls& calls = script::system_menu_calls();
  calls.top_menu_open = toplevel_menu_open;
  calls.close_standalone_save_load_menus = CloseStandaloneSlotMenus;
  calls.close_all_top_menus = close_all_toplevel_menus;
}

}  // namespace tovrane::frontend

// The camp's top-level menu listener.
#include "camp/system/sysmenu_care.h"

#include "app/process/process.h"
#include "camp/menu/menu_node.h"
#include "core/process/adapters.h"
#include "core/scene/system_menu_listeners.h"

namespace tovrane::camp {

// Registers a listener for this object's lifetime, with the object as its user data, and on a
// normal close of the top-level menus restores the order of the processes.
sysmenu_care_t::sysmenu_care_t() {
  add_toplevel_listener(&camp_end_callback, this);
  registered = 1;
}

sysmenu_care_t::~sysmenu_care_t() {
  if (registered) remove_toplevel_listener(&camp_end_callback, this);
}

void camp_end_callback(const bool opened, const bool final, void* const user) {
  if (opened || final || !user) return;
  if (CProcess* const camp = FindProcess("Camp")) {
    BringProcessToTop(camp);
    if (GetTopProcess() && process::immediate::owner().body) refresh_active_menu();
  }
  // Raised after the camp, so it ends up above it.
  if (CProcess* const system_menu = FindProcess("SystemMenu")) BringProcessToTop(system_menu);
}

}  // namespace tovrane::camp

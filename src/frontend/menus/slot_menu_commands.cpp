// The scripts' slot menu functions.
#include "frontend/menus/slot_menu_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/menus/import_menu.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/toplevel_menu.h"

// Passes the scripts' slot menu calls on to the front end and hands back its answers.
bool slot_cmd_save_menu(const bool standalone) { return tovrane::frontend::open_save_menu(standalone, 0); }

bool slot_cmd_load_menu() { return tovrane::frontend::open_load_menu(false); }

bool slot_cmd_import_menu(const double source) {
  constexpr double kLargest = std::numeric_limits<unsigned>::max();
  // The range is settled before the cast, which is undefined for values unsigned cannot hold: 2.9
  // gives 2, 1e20 the largest unsigned, -1 and NaN give 0.
  const unsigned number = std::isfinite(source) && source >= 0.0 ? static_cast<unsigned>(std::min(source, kLargest)) : 0u;
  return tovrane::frontend::direct_import_menu_factory(number);
}

bool slot_cmd_menu_open() { return tovrane::frontend::toplevel_menu_open(); }

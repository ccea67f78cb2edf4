// The save and load slot menu, base of the save, load, import and export menus. Only what the
// top-level menu queries need is here: the class and its kind; the menu itself is built on it.
#pragma once

#include "frontend/menus/toplevel_menu.h"

namespace tovrane::frontend {

class save_load_menu_t : public toplevel_menu_t {
 public:
  static constexpr int kLoad = 0;
  static constexpr int kSave = 1;
  static constexpr int kImportSource = 2;
  static constexpr int kExportSource = 3;
  static constexpr int kExportDestination = 4;

  save_load_menu_t(int kind_, bool family_) : toplevel_menu_t(family_), kind(kind_) {}

  const int kind;
};

}  // namespace tovrane::frontend

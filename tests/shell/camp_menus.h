// The camp's live menus as the program tests look for them: the newest of a kind, the kind of the
// one on top, and where a row of one is drawn.
#pragma once

#include <memory>

#include "camp/menu/menu_node.h"
#include "gui/menu2/appearance/appearance.h"
#include "platform/kernel/types.h"

namespace camp_menus {

// The newest live camp menu of the kind with a widget, or null.
template <class Menu>
std::shared_ptr<Menu> NewestMenu() {
  const auto& stack = tovrane::camp::active_menu_stack();
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry)
    if (auto menu = std::dynamic_pointer_cast<Menu>(entry->lock()); menu && menu->widget) return menu;
  return nullptr;
}

// The newest live camp menu is a `Menu`.
template <class Menu>
bool CampMenuIs() {
  const auto& stack = tovrane::camp::active_menu_stack();
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry)
    if (const std::shared_ptr<tovrane::camp::menu_node_t> menu = entry->lock())
      return dynamic_cast<Menu*>(menu.get()) != nullptr;
  return false;
}

// The centre of a row of the newest menu of the kind ({-1, -1} without one).
template <class Menu>
POINT RowCentre(const int row) {
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  if (!menu || row < 0) return POINT{-1, -1};
  const menu2::rect_f r = menu->widget->control().GetCellRect({0, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

}  // namespace camp_menus

// The item helpers.
#include "gui/menu2/menu/menu_item_helpers.h"

#include <utility>

namespace menu2 {

CMenu2Item menu_item_construct(const std::uint32_t flags, std::u16string text, const std::uint32_t color,
                               any::CAny value) {
  CMenu2Item item(flags, std::move(text), std::move(value));
  item.color_active = color;
  item.color_inactive = color;
  item.color_unfocused = ((color >> 1) & 0x7F7F7F) | 0xFF000000;
  return item;
}

CMenu2Item* menu_current_item(CMenu2& menu) { return menu.GetCursorItem(); }

}  // namespace menu2

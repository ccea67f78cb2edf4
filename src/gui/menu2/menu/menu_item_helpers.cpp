// The item helpers.
#include "gui/menu2/menu/menu_item_helpers.h"

#include <utility>

namespace menu2 {

// Takes text and value by value and moves them on, so a caller handing over temporaries pays for
// no extra copy.
CMenu2Item menu_item_construct(const std::uint32_t flags, std::u16string text, const std::uint32_t color,
                               any::CAny value) {
  return CMenu2Item(flags, std::move(text), color, std::move(value));
}

CMenu2Item* menu_current_item(CMenu2& menu) { return menu.GetCursorItem(); }

}  // namespace menu2

// Two small helpers of the menus built on the menu control: an item made in one call with its
// colours, and the item under a menu's cursor.
#pragma once

#include <cstdint>
#include <string>

#include "gui/any/any.h"
#include "gui/menu2/menu/menu2.h"

namespace menu2 {

// An item with the text, the flags and the user value; the colour as its active and inactive
// colour and, at half brightness with its alpha kept, as its unfocused colour.
CMenu2Item menu_item_construct(std::uint32_t flags, std::u16string text, std::uint32_t color, any::CAny value);

// The item under the menu's cursor after its pending changes are applied, or null.
CMenu2Item* menu_current_item(CMenu2& menu);

}  // namespace menu2

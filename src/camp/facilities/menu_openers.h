// The start-up slot through which the shortcut board opens the shortcut list; an empty slot
// opens nothing (null).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

// Opens the shortcut list for the dungeon menu's slot at a screen position; the opened menu, or null.
using shortcut_list_opener_t = std::function<std::shared_ptr<menu_node_t>(system_t&, std::int32_t, menu_point_t)>;

void set_shortcut_list_opener(shortcut_list_opener_t opener);
const shortcut_list_opener_t& shortcut_list_opener();

}  // namespace tovrane::camp

// Temporary start-up slots through which the facilities open the command menu and the shortcut
// list until those menus are built beside them; an empty slot opens nothing (null).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

class command_facilitator_t;

// Opens the facility's command menu as a child of the camp system with the remembered cursor
// positions given; the opened menu, or null.
using command_menu_opener_t =
    std::function<std::shared_ptr<menu_node_t>(system_t&, command_facilitator_t&, const std::vector<menu_position_t>&)>;
// Opens the shortcut list for the dungeon menu's slot at a screen position; the opened menu, or null.
using shortcut_list_opener_t = std::function<std::shared_ptr<menu_node_t>(system_t&, std::int32_t, menu_point_t)>;

void set_command_menu_opener(command_menu_opener_t opener);
void set_shortcut_list_opener(shortcut_list_opener_t opener);
const command_menu_opener_t& command_menu_opener();
const shortcut_list_opener_t& shortcut_list_opener();

}  // namespace tovrane::camp

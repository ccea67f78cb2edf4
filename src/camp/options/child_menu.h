// Opening a sub-menu from a decided row of the options and key menus: the opener keeps its
// position for when it regains control, and the decided row shows the mark of a row whose
// sub-menu is open. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

// The caption colour of the options and key menus.
inline constexpr std::uint32_t kOptionsCaptionColour = 0xff00ffff;

// Makes the child; once it is attached to the camp's tree the opener keeps the position it had
// before, the input is taken, `row` is marked and "se001" plays (true). A child that was not
// made or not attached is dropped with "se003" (false).
bool open_child_menu(menu_node_t& opener, menu2::CMenu2Item* row, const inputter::state_t& state,
                     const std::function<std::shared_ptr<node_t>()>& make);

}  // namespace tovrane::camp

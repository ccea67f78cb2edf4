// Small helpers of the camp menus: where a list that places itself opens, how many rows a choice
// list beside a row shows, the close button that stands for a menu's closing row in the dungeon,
// the Control keys that make a choice take a whole stack or the most, and the completion record a
// menu's input hands to the data bridge's acts.
#pragma once

#include <cstdint>

#include "core/node/inputter.h"
#include "gui/widget/menu/widget_menu.h"
#include "data/bridge/io_records.h"

namespace tovrane::camp {

inline constexpr std::int32_t kListWindowTop = 133;

// x = (1280 - width) / 2 - 50, to the nearest integer with halves to even.
std::int32_t list_window_x(std::int32_t width);
// The rows a choice list of `entries` entries shows (quantities, refinement steps, levels to buy,
// a refusal): every entry, at most `most`, the rest scrolled to; a box as high as what it holds.
std::int32_t choice_list_rows(std::int64_t entries, std::int32_t most);
// Sets up the widget's close button: pressing it decides `payload` as a row would. Its input
// part joins `inputs`.
void add_close_button(widget::menu::menu_t& widget, inputter::container_t& inputs, std::int64_t payload);
// Whether either Control key is held down in the keyboard state.
bool control_key_held();
// The bridge's completion for a menu's input: the frame time of the state, available while the
// state still accepts input.
completion_ptr completion_from(const inputter::state_t& state);

}  // namespace tovrane::camp

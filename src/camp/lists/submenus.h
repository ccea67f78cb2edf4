// The small command menus that belong to one thing: the actions offered for a decided list row
// and the steps of a trade or a refinement. `itemlike_submenu_t` is the plain base;
// `itemlike_submenu_ex` carries a chosen command id out through `execute` and turns its answer
// into the menu base's result handling, showing the command's refusal when nothing handled it.
// Main thread only.
#pragma once

#include <cstdint>

#include "camp/menu/menu_node.h"
#include "data/bridge/io_interface.h"

namespace tovrane::camp {

using text_id = std::int32_t;

class itemlike_submenu_t : public menu_node_t {
 public:
  using menu_node_t::menu_node_t;
};

class itemlike_submenu_ex : public itemlike_submenu_t {
 public:
  using itemlike_submenu_t::itemlike_submenu_t;

  // The id is the row's integer payload (0 for any other payload). An answer of 0 or more marks
  // an automatic save as wanted; the answer goes to the result handling, and an answer it does
  // not handle shows the command's refusal.
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  // `describe_command` for the row's integer payload (0 for any other payload).
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  // Carries the chosen command out.
  virtual io_t::result_id execute(text_id id, const inputter::state_t& state, std::int32_t extra) = 0;
  // Appends the balloon requests for a command.
  virtual void describe_command(std::int32_t /*id*/, panel_list_t& /*requests*/) {}
};

// A steps or quantity list's own entries: the back entry (a flag payload) plays "se002" and
// closes the menu; an entry without a positive integer closes it silently. True when the entry
// was one of those (the input is then used).
bool close_on_back_entry(menu_node_t& menu, const any::CAny& data, const inputter::state_t& state);

// The throwing commands 86, 87 and 88: their throw modes 0, 1 and 2 and the skills whose ranges
// they show.
std::int32_t throw_mode(text_id id);
std::int32_t throw_range_skill(text_id id);

// The integer payload of a menu row, 0 for a missing or other payload.
std::int64_t integer_payload(const any::CAny* payload);
// The integer payload of the widget's row `item`, 0 when there is none.
std::int64_t row_integer(const menu_node_t& menu, menu2::CMenu2Item* item);

// The refusal of a command as a notice over the camp: variant 3 of its text entry (category 0,
// key |id|) when the entry has more than three texts. The text is shown as it stands; an entry
// without a refusal shows no box.
void show_refusal(system_t& system, text_id id);

}  // namespace tovrane::camp

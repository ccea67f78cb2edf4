// The floor's darkness after units went: a side's level lasts only while a unit of that side
// with the darkness passive (kind 131) stands on the floor; with neither side left the darkness
// record goes, and the screen is told the new level.
#pragma once

#include "battle/act/action.h"
#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

struct darkness_result_t {
  bool changed = false;
  float level = 0.0f;  // the larger of the two sides' levels
};

// Clears the level of a side none of whose units holds passive 131 any more; deletes the record
// when neither side has such a unit ({true, 0.0}). Without a record: {false, 0.0}.
darkness_result_t update_darkness(system_t& system);
// When the darkness changed: an `act::show_dark_t` {level, 1} for `source` (none: no unit), its
// flag word 256 when `single` (it starts at once), else 0.
void push_show_dark(system_t& system, order_list& orders, const unit::unit_t* source, bool single);
// When the darkness changed: an `act::show_dark_so` {level, 1} at the end of the action's list.
void add_show_dark_so(system_t& system, act::action_t& action);

}  // namespace tovrane::battle::logic

// The show-and-hide orders of a computer-controlled unit: its figure hidden (and its controller
// stopped) while it is in reach, shown again (and resumed) when it leaves; as act orders or as
// suborders of a running act action. These are the bodies of the unit services' hide and show
// calls.
#pragma once

#include <cstdint>

#include "battle/logic/records/act_orders.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class npc_unit_t;
class unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// Stops the unit's controller, marks the actions already in the list as decided hidden, and
// appends a `hide_t` at the unit's action weight unless its figure is hidden at that level already.
// Without a viewer the order follows the unit; with one it follows the viewer, detached and
// closing only while the unit's figure is fading.
void push_hide(unit::npc_unit_t& unit, act_orders_t& orders, const unit::unit_t* viewer);
// The same as a `hides_so<7>` of the action (the actions are not marked).
void push_hides(unit::npc_unit_t& unit, act::action_t& action);

// Lets the unit's presence token go (at once: a show request and a discard 0.1 s later; else a
// discard that follows the viewer or the unit), resumes its controller and marks the actions
// already in the list as decided shown.
void push_show(unit::npc_unit_t& unit, act_orders_t& orders, bool immediate, const unit::unit_t* viewer);
// The same as suborders of the action: at once a second token shown at moment 3 and let go at 6;
// the presence token always let go at moment 3.
void push_show_so(unit::npc_unit_t& unit, act::action_t& action, bool immediate);

}  // namespace tovrane::battle::logic

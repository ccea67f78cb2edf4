// Floor clean-up and identification services of the battle logic: taking every floor object of
// record kind 4 off the floor (with the orders that remove their figures), identifying an item
// kind, and the footer update the resolver appends for identified items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/gameid.h"
#include "battle/logic/orders/log_orders.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::logic {

// The record kind of the objects the clean-up takes.
inline constexpr std::int32_t cleanup_object_kind = 4;

// Walks the floor-object list from the front and erases every object of record kind 4 (a later
// entry moving up is looked at in the same place); the list's version rises once when any went
// (never to 0). The ids, in list order.
std::vector<gameid::UNIT_ID> take_out_kind4_objects(system_t& system);
// The same, appending one figure removal per object to `orders` (no unit, single-unit form).
std::vector<gameid::UNIT_ID> take_out_kind4_objects(system_t& system, order_list& orders);
// The same, appending one suborder that erases all their figures to the act action (none when
// nothing went).
std::vector<gameid::UNIT_ID> take_out_kind4_objects(system_t& system, act::action_t& action);

// A footer line at moment 7 for the figure (the resolver's update of an identified item).
void push_footer_update(act::action_t& action, gameid::UNIT_ID figure, const wstring_t& text);

}  // namespace tovrane::battle::logic

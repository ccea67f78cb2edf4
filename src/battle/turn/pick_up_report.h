// The pick-up after the player moved, with the act orders that show it.
#pragma once

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {
struct act_orders_t;
}

namespace tovrane::battle {

// Picks up what lies under the player (`pick_up_items_at`) and appends, per item taken, its
// pop-up at the player's cell, the removal of its figure, the pick-up sound and the line "picked
// up" with its name; then per item left the line "left" with its name. Answers the pick-up's
// not-handled flag.
bool pick_up_and_report(logic::act_orders_t& orders, unit::unit_t& player);

}  // namespace tovrane::battle

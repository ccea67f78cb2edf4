// Units leaving the battle alive: an ally whose stay ended, an enemy whose leave condition ended,
// the allies the DP gauge lets go, and allies taken back into the party by an action. The order
// forms address one unit (the addressee) and hand the source on to the change reports and the
// fades; the action form writes the act action's subjects and suborders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
class valet_unit_t;
class enemy_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

inline constexpr std::int32_t successor_mark_condition = 0x2400002B;
inline constexpr std::int32_t successor_passive = 0x86;

// The partner lets go of its hug (condition 0x24000007), reported in the action form with the
// default timing given; false without a partner, else true (also when it held none).
bool end_partner_hug(act::action_t& action, unit::unit_t* partner, std::int32_t default_timing = 5);
// A unit holding passive 0x86 loses its entries of condition 0x2400002B, without a report.
void drop_successor_mark(unit::unit_t& unit);

// The departures the status report's departure sink calls (`departure_handlers`); both answer true.
bool push_valet_departure(order_list& orders, unit::unit_t& addressee, unit::valet_unit_t& valet,
                          const std::shared_ptr<unit::unit_t>& source);
bool push_enemy_departure(order_list& orders, unit::unit_t& addressee, unit::enemy_unit_t& enemy,
                          const std::shared_ptr<unit::unit_t>& source);
// Each listed ally (empty entries skipped) ends its hug and leaves.
void push_valet_departures(order_list& orders, unit::unit_t& addressee,
                           const std::vector<std::shared_ptr<unit::unit_t>>& units,
                           const std::shared_ptr<unit::unit_t>& source);
// The listed allies are taken back into the party during an action: outcome 3 on their subjects
// (a subject already marked excluded, code 1, is left alone), hidden, off the unit map; the
// entries of the list are released. `quiet` leaves out the lines.
void withdraw_valets_so(system_t& system, act::action_t& action, std::vector<std::shared_ptr<unit::unit_t>>& units,
                        bool quiet);

}  // namespace tovrane::battle::logic

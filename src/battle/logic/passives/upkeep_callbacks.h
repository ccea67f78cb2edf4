// The callbacks of a unit's upkeep: the turn start's item supply and granted conditions, the
// aura step's floor test, the per-turn scan of floor objects and the marker update's log lines.
// The valet's action weight is `max_passive_rate` (passive_filters.h). Each keeps references to
// its caller's locals and must not outlive them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"
#include "data/passive/passive_queries.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::unit {
class lower_t;
class unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The running item supply of a turn start: the count starts at the floor's items, the interval
// at INT_MAX (read as 1 by its caller).
struct item_supply_t {
  std::int32_t count = 0;
  std::int32_t added = 0;
  std::int32_t interval = 0x7fffffff;
};
// Kind 0x0e: adds `param1` items up to the cap `param2` (what room is left when less) and lowers
// the interval to `param0`. Visits every record.
data::passive_predicate item_supply_filter(item_supply_t& supply);
// Kind 0x87: gives the unit the condition `param0` for good (a permanent duration) unless it has
// it. Visits every record.
data::passive_predicate granted_condition_filter(unit::unit_t& unit);
// The floor object whose record keeps a unit's aura on.
bool aura_floor_predicate(const unit::lower_t& object);

using lower_scan_t = std::function<bool(unit::lower_t&)>;
// Hands each object to the turn start's own scan body.
lower_scan_t lower_scan_forward(const lower_scan_t& body);
// A marker update's log line for the unit (and the second unit when given) onto the orders.
std::function<void(const wstring_t&)> marker_log_lambda(order_list& orders, const unit::unit_t& unit,
                                                         const std::shared_ptr<unit::unit_t>& second);

}  // namespace tovrane::battle::logic

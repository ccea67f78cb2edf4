// The departures of an ally and of an enemy whose leave condition ended, as the order-form
// status report asks for them: `push_valet_departure` and `push_enemy_departure` unless replaced;
// while a slot is empty the departure answers false (not handled) and the report goes on in full.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tovrane::battle::act {
class order_t;
}

namespace tovrane::battle::unit {
class unit_t;
class valet_unit_t;
class enemy_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// Each handler takes the order list, the unit the orders address, the departing unit and the
// optional source; true when it handled the departure (the unit left the floor).
struct departure_handlers_t {
  using orders_t = std::vector<std::shared_ptr<act::order_t>>;
  std::function<bool(orders_t&, unit::unit_t&, unit::valet_unit_t&, const std::shared_ptr<unit::unit_t>&)> valet;
  std::function<bool(orders_t&, unit::unit_t&, unit::enemy_unit_t&, const std::shared_ptr<unit::unit_t>&)> enemy;
};
departure_handlers_t& departure_handlers();
// The handlers `departure_handlers` starts with: `push_valet_departure` and `push_enemy_departure`.
departure_handlers_t default_departure_handlers();

}  // namespace tovrane::battle::logic

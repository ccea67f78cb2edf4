// The calls the range and placement rules make into the battle logic's shared helpers (the swap
// test of the player's side and the room-state test of a rectangle), and those helpers' rules:
// the ally order key and its comparison, the search for a unit that blocks an area, and the
// floor-object predicate of the cell test.
//
// One set of helpers is installed for the process; the battle logic's own answer until another
// is installed (tests install recording doubles).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/stratum/grid_types.h"
#include "battle/system/cell_index.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class placement_helpers_t {
 public:
  virtual ~placement_helpers_t() = default;
  // The swap test of the player's side: the unit of the battle that keeps `unit` from standing
  // on `area` (one that overlaps it and may not swap with it), or null.
  virtual std::shared_ptr<unit::unit_t> swap_blocker(unit::unit_t& unit, const h_rect_t<int>& area) = 0;
  // The room-state test: whether the area lies in a room of the battle's floor.
  virtual bool rect_in_room(const system_t& battle, const h_rect_t<int>& area) = 0;
};

// The installed helpers (the battle logic's own when none is).
placement_helpers_t& placement_helpers();
// Installs `helpers` (not owned; it must outlive its use); null puts the battle logic's own back.
void set_placement_helpers(placement_helpers_t* helpers);

// A unit's place in the ally order: entries without the flag come first, then by value.
struct ally_order_key_t {
  std::int32_t value = 0x7FFFFFFF;
  std::uint8_t flag = 0;
  friend bool operator==(const ally_order_key_t&, const ally_order_key_t&) = default;
};
// (-1, 0) for the player's unit; an ally's registry key (`order`, `order_flag`); (0x7FFFFFFF, 0)
// for any other unit, of the player's side or not.
ally_order_key_t ally_order_key(const unit::unit_t& unit);
bool ally_order_before(const ally_order_key_t& a, const ally_order_key_t& b);

// Whether a unit that overlaps the area counts (an empty test takes every unit).
using blocking_unit_test = std::function<bool(unit::unit_t&)>;
// The first unit of the battle's unit map (key order), other than `acting`, that overlaps the
// area and passes the test, or null. When the acting unit is of the player's side, an ally that
// is free (nobody holds it or is held by it), has not acted this turn (nor, when computer-
// controlled, been marked by the turn step) and comes later in the ally order is passed over:
// the acting unit may swap places with it.
std::shared_ptr<unit::unit_t> find_blocking_unit(unit::unit_t& acting, const h_rect_t<int>& area,
                                                 const blocking_unit_test& counts);

// The room-state test: the rectangle lies inside one room rectangle of the battle's floor.
bool rect_in_room(const system_t& battle, const h_rect_t<int>& area);

// The floor-object predicate of the cell test for an object put back down: every object is an
// obstacle except one of kind 6-11 with the object id `object_id`.
unit::lower_predicate placement_obstacle(std::int32_t object_id);

}  // namespace tovrane::battle::logic

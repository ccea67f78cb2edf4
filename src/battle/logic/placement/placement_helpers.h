// The calls the range and placement rules make into the battle logic's shared helpers: the swap
// test of the player's side, the room-state test of a rectangle and the corner distance of a
// cell to a rectangle. One set is installed for the process; until the shared helpers install
// theirs, built-in least forms answer (`placement_stand_in.cpp`), and tests install doubles.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/stratum/grid_types.h"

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
  // The smallest Chebyshev distance from the cell to one of the rectangle's four corner cells.
  virtual std::int32_t rect_distance(horizontal_t<int> cell, const h_rect_t<int>& rect) = 0;
};

// The installed helpers (the built-in ones when none is).
placement_helpers_t& placement_helpers();
// Installs `helpers` (not owned; it must outlive its use); null puts the built-in ones back.
void set_placement_helpers(placement_helpers_t* helpers);

}  // namespace tovrane::battle::logic

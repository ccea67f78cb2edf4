// Whether a unit or a floor object may stand on a rectangle of cells, whether a unit may take a
// step, and where a blocked step of the player's unit slides to.
//
// Placement modes of `can_stand_on`: 2 tests the floor only; 1 lets the unit overlap valets that
// are neither linked nor carried (the player's step onto a valet it swaps with); 0 asks the swap
// test of the player's side for a unit of that side; any other mode (and 0 for a unit of no
// side) refuses every overlapping unit except a passable one under a ghost walker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/system/cell_index.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
}
namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::battle::logic {

// Hidden units a placement test met as blockers (the caller may reveal them).
using hidden_unit_list = std::vector<std::shared_ptr<unit::unit_t>>;

// No cell of the rectangle is void (cells outside the floor are; an empty rectangle has none).
bool rect_all_open(const stratum::floor_t* floor, const h_rect_t<int>& rect);
// Whether the unit may stand on the rectangle in the mode; blocking hidden units that are not
// passable are noted in `met_hidden` when given.
bool can_stand_on(unit::unit_t& unit, std::int32_t mode, const h_rect_t<int>& rect,
                  hidden_unit_list* met_hidden = nullptr);
// `can_stand_on` one step in the direction (directions outside 0-7 do not move); a diagonal
// step also needs the floor open under its horizontal and its vertical part alone.
bool step_test(unit::unit_t& unit, std::int32_t direction, std::int32_t mode, hidden_unit_list* met_hidden = nullptr);
// `can_stand_on` for the unit's size at the position.
bool place_test(unit::unit_t& unit, std::int32_t mode, horizontal_t<int> position,
                hidden_unit_list* met_hidden = nullptr);

// Whether a thing of the master record and size (at least one cell) may be put with its top-left
// cell on `cell`. Mode 1 refuses every overlapping unit (passable ones pass under a ghost walker
// record); modes 3-12 refuse a floor object (those `object_filter` accepts, when given) and then
// an overlapping passable unit. With `exit_rule` a passage cell beside a room and a room cell
// beside one of its room's exits are refused.
bool is_cell_placeable(system_t& battle, horizontal_t<int> cell, std::int32_t master_id, std::int32_t size,
                       std::int32_t mode, bool exit_rule, const unit::lower_predicate* object_filter = nullptr);
// The parameters of `is_cell_placeable` that a caller builds once and hands on for every
// candidate cell (the free-cell search's query). No battle places nothing.
struct placement_query_t {
  bool exit_rule = false;
  std::int32_t mode = 0;
  std::int32_t size = 1;
  std::int32_t master_id = 0;
  system_t* battle = nullptr;
  const unit::lower_predicate* object_filter = nullptr;  // not owned; null for every object
};
bool is_cell_placeable(const placement_query_t& query, horizontal_t<int> cell);

// The units' placement question: the record's kind is the mode, no exit rule, no filter.
bool placeable_for_record(system_t& battle, std::int32_t master_id, std::int32_t size, std::int32_t x,
                          std::int32_t z);

// The direction the player's unit walks when it asks for `direction` (0-7): the direction
// itself, a neighbouring one it slides to, or -1. `wanted_angle` (radians, clockwise from up,
// NaN for none) picks the side when it differs from the direction's angle by more than a degree;
// otherwise a diagonal slide of a one-cell unit follows the room state of the unit's cells.
std::int32_t slide_step(unit::unit_t& player, std::int32_t direction, float wanted_angle);

}  // namespace tovrane::battle::logic

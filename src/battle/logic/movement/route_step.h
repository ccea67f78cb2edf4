// The route step of computer-controlled units: one cell toward a target rectangle, or a stay.
// `step_toward` ranks the neighbour cells by their distances to the target; `route_search` adds
// a local step weighed against the reach of other units, a route through the rooms, a route
// along a passage and at last the direct step. Ties between equally ranked steps are broken by
// one shuffle on generator 0 of the unit's controller before a stable sort, so the stay
// candidate (never shuffled, always first) wins every exact tie and a restored battle repeats
// the same choices.
//
// Results of the stepping routines: 1 the unit stepped, -1 the stay candidate came first, 0
// nothing could be done. Every step goes through `perform_step`, which appends its move order.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// One neighbour (or the unit's own) position and its cell index (-1 outside the grid).
struct step_cell_t {
  std::int32_t dir = -1;  // -1: stay
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t cell = -1;
};
using step_cell_list = std::vector<step_cell_t>;

// The hidden units that blocked the local steps of `route_search`, by the direction under test;
// the map is made on first use.
struct blockers_t {
  std::int32_t dir = 0;
  std::unique_ptr<std::unordered_map<std::int32_t, std::shared_ptr<unit::unit_t>>> units;
};

// The placement mode of the step tests for a move mode: 3 for mode 2, else 0.
std::int32_t placement_mode_of(std::int32_t move_mode);

step_cell_t make_step_cell(horizontal_t<int> position, std::int32_t dir);
// The eight steps from the unit's position, shuffled with generator 0 of its controller.
step_cell_list random_steps(unit::npc_unit_t& unit);
// The first step of the list that passes the step test and is made; -1 at a stay entry, 0 when
// the list runs out.
std::int32_t try_steps(act_orders_t& orders, unit::unit_t& unit, std::int32_t move_mode, std::int32_t avoid,
                       const step_cell_list& steps, std::int32_t placement_mode);
bool try_steps_any(act_orders_t& orders, unit::unit_t& unit, std::int32_t move_mode, std::int32_t avoid,
                   const step_cell_list& steps);

// See the header comment. `no_stay` 0 lets the stay compete; `avoid` 1 ranks the steps onto
// `trap_cells` last and is handed to the step.
std::int32_t step_toward(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode, std::int32_t no_stay,
                         std::int32_t avoid, const h_rect_t<int>& target);
// `step_toward` a one-cell rectangle; true unless it could do nothing.
bool step_to_cell(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode, std::int32_t no_stay,
                  std::int32_t avoid, horizontal_t<int> cell);

// What `route_search` is asked besides the target.
struct route_request_t {
  std::int32_t move_mode = 0;
  std::int32_t no_stay = 0;
  bool strict = false;    // no direct step when the routes fail
  bool local = true;      // try the local step first
  std::int32_t start_room = -1;  // the room of the unit's cell as the caller found it; -1 a passage
  bool* special = nullptr;       // set when the passage rule against a unit in reach applied
  blockers_t* blockers = nullptr;
};
std::int32_t route_search(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                          const h_rect_t<int>& target);
// `route_search` toward the other unit's rectangle.
std::int32_t route_to_unit(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                           const unit::unit_t& target);

// A step back along the unit's trail, to the cell stood on longest ago (cells off the trail
// first): 0 with an empty trail, else 1 when it stepped and -1 when it could not.
std::int32_t retreat_along_trail(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode);

}  // namespace tovrane::battle::logic

// What the route step of computer-controlled units shares with the route evaluation and the
// scan step: the orders of their records (stable sorts: records equal on every key keep their
// incoming order, so the route step's shuffle decides those), the sorted-id membership test and
// the guard that puts a unit back after trial placements. The distance between unit areas is
// `unit_rect_distance` (rect_geometry.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "battle/logic/geometry/rect_geometry.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// One neighbour cell the route step may move to.
struct step_candidate_t {
  std::int32_t exposure = 0;         // units that could reach the mover there
  std::int32_t first_distance = 0;   // to the goal
  std::int32_t second_distance = 0;  // to the goal, as the route step measures it
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t direction = 0;  // 0-7
};

// One way of moving (staying, or a neighbour direction) of the route evaluation.
struct route_option_t {
  float straight_distance = 0.0f;  // between the centres of the moved area and the goal
  std::int32_t manhattan = 0;      // `unit_rect_distance`
  std::int32_t chebyshev = 0;      // `rect_gap_distance`
  std::int32_t flag = 0;           // 0 or 1, from the evaluation's cell test
  std::int32_t direction = -1;     // -1 for staying
};

// A unit the scan step rates.
struct scan_record_t {
  std::int32_t id = 0;
  float score = 0.0f;
};

// Second distance, first distance, exposure (the order of the player's side: nearest first).
void order_step_candidates_near_first(std::span<step_candidate_t> candidates);
// Second distance, exposure, first distance (the other sides: safest first).
void order_step_candidates_safe_first(std::span<step_candidate_t> candidates);
// Flag, Chebyshev, Manhattan, then the straight distance (NaN after every number).
void order_route_options(std::span<route_option_t> options);
// Score, highest first (NaN after every number).
void order_scan_records(std::span<scan_record_t> records);

// Whether the ascending array holds the value.
bool sorted_contains(std::span<const std::uint32_t> sorted_ids, std::uint32_t value);

// A unit's top-left cell to go back to; `restore_position` is the guard's deleter.
struct position_restorer_t {
  std::weak_ptr<unit::unit_t> unit;
  std::int32_t x = 0;
  std::int32_t y = 0;
};
// Puts a unit that still exists back at (x, y) with its own size, then frees the guard.
void restore_position(position_restorer_t* guard);
struct position_restorer_deleter {
  void operator()(position_restorer_t* guard) const { restore_position(guard); }
};
// Owned by a step that moves its unit on trial cells: however the step ends, its end puts the
// unit back.
using position_guard = std::unique_ptr<position_restorer_t, position_restorer_deleter>;
// A guard holding the unit's present top-left cell; none for no unit.
position_guard make_position_guard(const std::shared_ptr<unit::unit_t>& unit);

}  // namespace tovrane::battle::logic

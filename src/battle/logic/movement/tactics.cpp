/*
 * Chooses where an enemy heads and hands that to the route step. The exit tactics turn one exit
 * cell into a one-cell rectangle for `step_toward`; the flight tactics score the eight directions
 * and pass the ranked cells to `try_steps_any`. They share the unit's `ai_t`: `goal_cell` carries
 * an exit from one call to the next, `exit_memory` ranks exits by age, and the first of its
 * generators settles the random choices.
 */
#include "battle/logic/movement/tactics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/movement/route_step.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {

namespace {

std::vector<std::int32_t> exits_of(const unit::unit_t& unit, const std::int32_t room) {
  if (unit.system == nullptr) return {};
  const auto& exits = stratum::room_exit_cells(unit.system->floor, room);
  return {exits.begin(), exits.end()};
}

// A cell index as a float point; an index past the grid reads as NaN.
stratum::grid_fpoint cell_point(const std::int32_t cell) {
  const horizontal_t<int> at = stratum::grid_cell_from_index(cell);
  if (at.x == stratum::grid_none || at.y == stratum::grid_none) {
    // Comparisons with NaN are false, so `flee_to_exit` passes over such an exit without a test of
    // its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
  }
  return {static_cast<float>(at.x), static_cast<float>(at.y)};
}

float squared_distance(const stratum::grid_fpoint a, const stratum::grid_fpoint b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Right and bottom lie one past the cell: cell (4, 7) gives {4, 7, 5, 8}.
h_rect_t<int> cell_rect(const std::int32_t cell) {
  const horizontal_t<int> at = stratum::grid_cell_from_index(cell);
  return {at.x, at.y, at.x + 1, at.y + 1};
}

// A new exit to aim at: one never noted (at random), else the one noted longest ago.
std::int32_t choose_exit(ai_t& ai, const std::vector<std::int32_t>& exits) {
  Xorshift::xorshift_t<64>& generator = ai.randoms[0];
  // The list must hold an exit: this draw and `shuffled.front()` both rely on the caller's check
  // for an empty list.
  if (ai.exit_memory.empty())
    return exits[Xorshift::xorshift64_below(generator, static_cast<std::uint32_t>(exits.size()))];
  std::vector<std::int32_t> shuffled = exits;
  shuffle_ids(shuffled, generator);
  // An exit's age is its place in the memory, and one not found gets the memory's size, which
  // beats any place. With a memory of 12, 30 and exits 30, 12, 45 the ages are 1, 0, 2, so 45
  // wins. The strict comparison below leaves ties to the shuffled order.
  const auto age = [&ai](const std::int32_t exit) {
    return std::ranges::find(ai.exit_memory, exit) - ai.exit_memory.begin();
  };
  std::int32_t best = shuffled.front();
  for (const std::int32_t exit : shuffled) {
    if (age(exit) > age(best)) best = exit;
  }
  return best;
}

}  // namespace

bool wander_to_exit(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode, const std::int32_t room) {
  const std::vector<std::int32_t> exits = exits_of(unit, room);
  if (exits.empty()) return false;
  ai_t& ai = get_ai(unit);
  std::int32_t goal = ai.goal_cell;
  if (goal != -1 && std::ranges::find(exits, goal) == exits.end()) {
    ai.goal_cell = -1;
    goal = -1;
  }
  if (goal == -1) {
    goal = choose_exit(ai, exits);
    ai.goal_cell = goal;
  }
  const std::int32_t r = step_toward(orders, unit, move_mode, 0, 1, cell_rect(goal));
  // Written again so that the exit stays the goal whatever the step has left in the field.
  ai.goal_cell = goal;
  return r != 0;
}

bool flee_to_exit(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode, const std::int32_t room,
                  const unit::unit_t& other) {
  const std::vector<std::int32_t> exits = exits_of(unit, room);
  if (exits.empty()) return false;
  const stratum::grid_fpoint a = stratum::grid_rect_center(unit.area());
  const stratum::grid_fpoint b = stratum::grid_rect_center(other.area());
  float best = std::numeric_limits<float>::max();
  std::int32_t chosen = -1;
  for (const std::int32_t exit : exits) {
    const stratum::grid_fpoint p = cell_point(exit);
    const float to_unit = squared_distance(a, p);
    // Both tests are strict. With the unit at (2, 2) and the other at (5, 2), exit (0, 2) scores 4
    // against 25 and qualifies, while (4, 2) scores 4 against 1 and does not.
    if (to_unit < best && to_unit < squared_distance(b, p)) {
      chosen = exit;
      best = to_unit;
    }
  }
  if (chosen == -1) return false;
  const std::int32_t r = step_toward(orders, unit, move_mode, 0, 0, cell_rect(chosen));
  get_ai(unit).goal_cell = chosen;
  return r != 0;
}

bool flee_from_unit(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode,
                    const unit::unit_t& other) {
  std::vector<stratum::grid_fpoint> centres{stratum::grid_rect_center(other.area())};
  if (unit.system != nullptr) {
    for (const std::weak_ptr<unit::unit_t>& watched : unit.system->guarded_units) {
      if (const std::shared_ptr<unit::unit_t> live = watched.lock()) centres.push_back(stratum::grid_rect_center(live->area()));
    }
  }
  return flee_steps(orders, unit, move_mode, centres);
}

bool flee_steps(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode,
                const std::vector<stratum::grid_fpoint>& centres) {
  if (centres.empty()) return false;
  const h_rect_t<int> area = unit.area();
  const bool in_room = unit.system != nullptr &&
                       stratum::room_index_of_cell(unit.system->floor, stratum::grid_index({area.left, area.top})) != -1;
  const stratum::grid_fpoint u = stratum::grid_rect_center(area);
  std::vector<std::pair<std::int32_t, float>> scores;
  for (std::int32_t d = 0; d < 8; ++d) {
    const stratum::grid_offset o = stratum::dir_offset(d);
    float score = 0.0f;
    // A step to (6, 5) with centres (3, 5) and (5, 9) gives 3 and 4 in a room, so 4; in a passage
    // it gives 3 and 5, so 5.
    for (std::size_t i = 0; i < centres.size(); ++i) {
      const float ax = std::fabs(u.x + static_cast<float>(o.dx) - centres[i].x);
      const float ay = std::fabs(u.y + static_cast<float>(o.dy) - centres[i].y);
      const float dist = in_room ? std::max(ax, ay) : ax + ay;
      score = i == 0 ? dist : std::max(score, dist);
    }
    scores.emplace_back(d, score);
  }
  ai_t& ai = get_ai(unit);
  // The stable sort keeps the shuffled order among equal scores; without the shuffle, ties would
  // fall to the lowest direction.
  shuffle_ids(scores, ai.randoms[0]);
  std::ranges::stable_sort(scores, [](const auto& a, const auto& b) { return a.second > b.second; });
  // Flight drops the exit aimed at, so a `wander_to_exit` that finds the goal still cleared
  // chooses afresh.
  ai.goal_cell = -1;
  step_cell_list steps;
  for (const auto& [d, score] : scores) steps.push_back(make_step_cell({area.left, area.top}, d));
  return try_steps_any(orders, unit, move_mode, 0, steps);
}

}  // namespace tovrane::battle::logic

/*
 * Chooses and makes a single step for a computer-controlled unit. A search tries its stages in a
 * fixed order (local step, rooms, passage, direct), and a stage that returns anything but 0 ends
 * it, so a stay chosen locally also stops the routes. The two route stages only pick an
 * intermediate cell and leave the ranking and stepping to `step_toward`. Both rankings follow one
 * pattern: put the stay in front, shuffle the rest, order them, then walk the list. The local step
 * tests the place before ranking, `step_toward` only during the walk. Shuffles advance the
 * controller's generator, so their number and order affect later choices.
 */
#include "battle/logic/movement/route_step.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/geometry/route_orders.h"
#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/movement/floor_marks.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/route_graph.h"
#include "battle/stratum/route_query.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::size_t most_candidates = 9;  // the stay and eight directions

// Right and bottom edges are exclusive: a unit of size 2 at (4, 7) gets {4, 7, 6, 9} and covers x
// 4 to 5 and y 7 to 8.
h_rect_t<int> rect_of(const unit::unit_t& unit, const horizontal_t<int> at) {
  return {at.x, at.y, at.x + unit.size, at.y + unit.size};
}

h_rect_t<int> one_cell(const horizontal_t<int> cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }

float centre_distance(const stratum::grid_fpoint a, const stratum::grid_fpoint b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// A unit without a system also gets -1, which `step_toward` treats like a passage: four straight
// steps and no gap distance.
std::int32_t room_at(const unit::unit_t& unit, const horizontal_t<int> cell) {
  return unit.system != nullptr ? stratum::room_index_of_cell(unit.system->floor, stratum::grid_index(cell)) : -1;
}

// Returned by reference so that each shuffle advances the controller's own generator; with a copy,
// every shuffle would start again from the same state.
Xorshift::xorshift_t<64>& route_generator(unit::npc_unit_t& unit) { return get_ai(unit).randoms[0]; }

// Walks ranked directions from `from`: -1 at the stay, 1 at the first step made, else 0.
template <class Candidates>
std::int32_t walk_ranked(act_orders_t& orders, unit::npc_unit_t& unit, const Candidates& candidates,
                         const horizontal_t<int> from, const std::int32_t move_mode, const std::int32_t avoid,
                         const auto& dir_of) {
  const std::int32_t mode = placement_mode_of(move_mode);
  for (const auto& candidate : candidates) {
    const step_cell_t step = make_step_cell(from, dir_of(candidate));
    // The stay ends the walk at its rank: directions ranked below it are not tried, even when the
    // way is free.
    if (step.dir == -1) return -1;
    // The test must come first, because `perform_step` already moves the unit and always reports
    // true. The first direction to pass is therefore the one made.
    if (step_test(unit, step.dir, mode) && perform_step(orders, unit, move_mode, avoid, step.dir, false)) return 1;
  }
  return 0;
}

// The units that could reach the mover at each candidate position (the mover is put back).
void count_threats(unit::npc_unit_t& unit, std::vector<step_candidate_t>& candidates) {
  const h_rect_t<int> saved = unit.area();
  for (const auto& [id, other] : unit.system->units) {
    if (other == nullptr || other.get() == &unit || is_neutral_or_held(*other)) continue;
    const info::skillinf_t* reach = reach_skill_of(*other);
    if (reach == nullptr || !is_meddling_unit(*other, unit, skill_relation(*reach))) continue;
    // The area depends on the other unit and not on the candidate, so it is worked out once,
    // outside the inner loop.
    const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(*other));
    for (step_candidate_t& candidate : candidates) {
      unit.has_area_t::area = rect_of(unit, {candidate.x, candidate.y});
      // One unit adds at most 1 to a candidate, so the result is a number of units: a cell two of
      // them can reach ends at 2, however strong they are.
      if (can_reach_rect(*other, unit.area(), skill_line_check(*reach), area)) ++candidate.exposure;
    }
  }
  // Until here the mover's rectangle is that of the last candidate tested, so a new early exit
  // from the loops would have to restore it as well.
  unit.has_area_t::area = saved;
}

// The place test of a local step, noting a hidden blocker under the direction under test.
bool local_place_test(unit::npc_unit_t& unit, const std::int32_t mode, const horizontal_t<int> at,
                      blockers_t* blockers, const std::int32_t dir) {
  if (blockers == nullptr) return place_test(unit, mode, at);
  // Set for each direction tested, blocked or not, so afterwards it holds the last one tried; the
  // blocking units themselves are found in the map.
  blockers->dir = dir;
  hidden_unit_list met;
  const bool placed = place_test(unit, mode, at, &met);
  for (const std::shared_ptr<unit::unit_t>& hidden : met) {
    if (hidden == nullptr || is_neutral_unit(*hidden)) continue;
    if (!blockers->units) blockers->units = std::make_unique<std::unordered_map<std::int32_t, std::shared_ptr<unit::unit_t>>>();
    // Only the first hidden unit that is not neutral is kept. `emplace` leaves an existing entry
    // alone, so a record reused for another search keeps the older unit of that direction.
    blockers->units->emplace(dir, hidden);
    break;
  }
  return placed;
}

// The passage rule of a mover with a reach skill that may not stay: a blocked orthogonal step
// onto a unit it could reach keeps only the steps that bring it strictly nearer.
void passage_reach_rule(unit::npc_unit_t& unit, const route_request_t& request, const h_rect_t<int>& target,
                        std::vector<step_candidate_t>& candidates, const std::int32_t mode) {
  // Needs a unit with a reach skill, since the pointer is not tested here; `local_step` checks it
  // before the call.
  const info::skillinf_t reach = *reach_skill_of(unit);  // copied for the loop
  const horizontal_t<int> from{unit.area().left, unit.area().top};
  bool blocked_by_reachable = false;
  for (const std::int32_t d : {0, 2, 4, 6}) {
    const step_cell_t step = make_step_cell(from, d);
    const h_rect_t<int> moved = rect_of(unit, {step.x, step.y});
    if (local_place_test(unit, mode, {step.x, step.y}, request.blockers, d)) {
      const std::int32_t m = unit_rect_distance(target, moved);
      candidates.push_back({0, m, m, step.x, step.y, d});
    } else if (rect_all_open(unit.system->floor.floor.get(), moved)) {
      // The place was refused although the floor under the whole rectangle is open, so a unit may
      // be in the way. Only the top-left cell of the moved rectangle is looked up, and the first
      // unit covering it settles the direction.
      for (const auto& [id, other] : unit.system->units) {
        if (other == nullptr) continue;
        const h_rect_t<int> area = other->area();
        if (!(area.left <= step.x && step.x < area.right && area.top <= step.y && step.y < area.bottom)) continue;
        if (in_reach_test(unit, *other, reach, d)) blocked_by_reachable = true;
        break;
      }
    }
  }
  if (!blocked_by_reachable) return;
  const std::int32_t cur = unit_rect_distance(target, unit.area());
  // With a current distance of 5, steps that end at 4, 5 and 6 leave only the one at 4, so
  // sidesteps go too. The list may become empty; `local_step` then returns 0 and the search goes
  // on to the routes.
  std::erase_if(candidates, [cur](const step_candidate_t& c) { return c.second_distance >= cur; });
  // Set but never cleared here, so the caller has to start it at false.
  if (request.special != nullptr) *request.special = true;
}

std::int32_t local_step(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                        const h_rect_t<int>& target) {
  const std::int32_t mode = placement_mode_of(request.move_mode);
  const horizontal_t<int> from{unit.area().left, unit.area().top};
  std::vector<step_candidate_t> candidates;
  candidates.reserve(most_candidates);
  if (request.no_stay == 0) {
    const std::int32_t m = unit_rect_distance(target, unit.area());
    // In a room the second distance is the gap between the rectangles. In a passage it repeats the
    // first, as it does for the steps below, so it adds nothing to the ranking there.
    const std::int32_t c = request.start_room != -1 ? rect_gap_distance(target, unit.area()) : m;
    candidates.push_back({0, m, c, from.x, from.y, -1});
  }
  const std::size_t base = candidates.size();
  if (request.start_room != -1) {
    for (std::int32_t d = 0; d < 8; ++d) {
      const step_cell_t step = make_step_cell(from, d);
      const h_rect_t<int> moved = rect_of(unit, {step.x, step.y});
      if (local_place_test(unit, mode, {step.x, step.y}, request.blockers, d))
        candidates.push_back({0, unit_rect_distance(target, moved), rect_gap_distance(target, moved), step.x, step.y, d});
    }
  } else if (request.no_stay == 1 && request.strict && reach_skill_of(unit) != nullptr) {
    passage_reach_rule(unit, request, target, candidates, mode);
  } else {
    for (const std::int32_t d : {0, 2, 4, 6}) {
      const step_cell_t step = make_step_cell(from, d);
      if (!local_place_test(unit, mode, {step.x, step.y}, request.blockers, d)) continue;
      const std::int32_t m = unit_rect_distance(target, rect_of(unit, {step.x, step.y}));
      candidates.push_back({0, m, m, step.x, step.y, d});
    }
  }
  // A single candidate has no rival to be ranked against, so the pass over all units is saved.
  if (candidates.size() >= 2) count_threats(unit, candidates);
  // The shuffle has to come before the ordering, which it would otherwise undo. When no step
  // passed its place test, nothing is drawn from the generator.
  if (candidates.size() > base) shuffle_ids(std::span(candidates).subspan(base), route_generator(unit));
  // The player's side keeps out of reach before it closes in; the others close in first.
  if (party_byte(unit) != 0) {
    order_step_candidates_safe_first(candidates);
  } else {
    order_step_candidates_near_first(candidates);
  }
  // Cleared before any step is tried, so the old goal cell is gone even when the result is 0 or
  // the stay.
  get_ai(unit).goal_cell = -1;
  return walk_ranked(orders, unit, candidates, from, request.move_mode, 0,
                     [](const step_candidate_t& c) { return c.direction; });
}

std::int32_t room_route_step(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                             const std::int32_t u, const std::int32_t t) {
  const stratum::floor_holder_t& holder = unit.system->floor;
  if (holder.floor == nullptr) return 0;
  const std::vector<std::int32_t> route = stratum::route_cells(holder, u, t, neutral_unit_cells(*unit.system));
  // The goal is the first passage cell after the unit's own, not the target: on a route u, a, b, p
  // with p the first passage cell, the unit steps toward p. An empty route, or one without such a
  // cell, gives 0 and `route_search` tries the passage route.
  for (const std::int32_t c : route) {
    if (c == u) continue;
    const horizontal_t<int> cell = stratum::grid_cell_from_index(c);
    if (!stratum::grid_cell_is_passage(*holder.floor, cell)) continue;
    if (cell == horizontal_t<int>{unit.area().left, unit.area().top}) return 0;
    return step_toward(orders, unit, request.move_mode, request.no_stay, 0, one_cell(cell));
  }
  return 0;
}

std::int32_t passage_route_step(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                                const std::int32_t u, const std::int32_t t) {
  const stratum::corridor_span_t span = stratum::corridor_route(unit.system->floor, u, t, neutral_unit_cells(*unit.system));
  // The strict comparison guarantees at least two cells, which keeps the index `last - 1` below
  // inside the span.
  if (!span.valid || !(span.first < span.last)) return 0;
  std::int32_t c = span.cells[span.first];
  if (span.reversed) {
    c = span.cells[span.last];
    // With first 0 and last 3 a reversed span gives cells[3], or cells[2] when cells[3] is the
    // unit's own cell or the target's.
    if (c == u || c == t) c = span.cells[span.last - 1];
  }
  if (c == -1) return 0;
  return step_toward(orders, unit, request.move_mode, request.no_stay, 0, one_cell(stratum::grid_cell_from_index(c)));
}

}  // namespace

std::int32_t placement_mode_of(const std::int32_t move_mode) { return move_mode == 2 ? 3 : 0; }

// With `dir` -1 the position is unchanged and `cell` is the position's own index. Nothing is
// checked here: a step off the grid is still returned, with `cell` -1, and is left to the step
// test.
step_cell_t make_step_cell(const horizontal_t<int> position, const std::int32_t dir) {
  step_cell_t step{dir, position.x, position.y, -1};
  if (dir != -1) {
    const stratum::grid_offset d = stratum::dir_offset(dir);
    step.x += d.dx;
    step.y += d.dy;
  }
  step.cell = stratum::grid_index_xy(step.x, step.y);
  return step;
}

step_cell_list random_steps(unit::npc_unit_t& unit) {
  step_cell_list steps;
  steps.reserve(8);
  for (std::int32_t d = 0; d < 8; ++d) steps.push_back(make_step_cell({unit.area().left, unit.area().top}, d));
  shuffle_ids(steps, route_generator(unit));
  return steps;
}

std::int32_t try_steps(act_orders_t& orders, unit::unit_t& unit, const std::int32_t move_mode, const std::int32_t avoid,
                       const step_cell_list& steps, const std::int32_t placement_mode) {
  for (const step_cell_t& step : steps) {
    if (step.dir == -1) return -1;
    // The placement mode is passed apart from the move mode, so a caller can test with another
    // mode than `placement_mode_of` would give.
    if (step_test(unit, step.dir, placement_mode) && perform_step(orders, unit, move_mode, avoid, step.dir, false))
      return 1;
  }
  return 0;
}

bool try_steps_any(act_orders_t& orders, unit::unit_t& unit, const std::int32_t move_mode, const std::int32_t avoid,
                   const step_cell_list& steps) {
  // A stay entry counts as success here, because -1 differs from 0.
  return try_steps(orders, unit, move_mode, avoid, steps, placement_mode_of(move_mode)) != 0;
}

std::int32_t step_toward(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode,
                         const std::int32_t no_stay, const std::int32_t avoid, const h_rect_t<int>& target) {
  const h_rect_t<int> area = unit.area();
  const stratum::grid_fpoint goal = stratum::grid_rect_center(target);
  const stratum::grid_fpoint centre = stratum::grid_rect_center(area);
  const std::int32_t room = room_at(unit, {area.left, area.top});
  std::vector<route_option_t> options;
  options.reserve(most_candidates);
  if (no_stay == 0) {
    const std::int32_t m = unit_rect_distance(target, area);
    // The fourth value is the trap rank. It is 0 for the stay even when the unit already stands on
    // a listed cell.
    options.push_back({centre_distance(goal, centre), m, room != -1 ? rect_gap_distance(target, area) : m, 0, -1});
  }
  const std::size_t base = options.size();
  // Unless all of these hold, every step gets trap rank 0 and the ranking rests on the distances
  // alone; `avoid` still goes on to `perform_step`.
  const bool rank_traps = room != -1 && avoid == 1 && unit.system != nullptr && !trap_cells(*unit.system).empty();
  for (std::int32_t d = 0; d < 8; ++d) {
    if (room == -1 && d % 2 != 0) continue;  // a passage offers the four straight steps only
    const stratum::grid_offset o = stratum::dir_offset(d);
    const h_rect_t<int> moved = rect_of(unit, {area.left + o.dx, area.top + o.dy});
    const std::int32_t m = unit_rect_distance(target, moved);
    const std::int32_t c = room == -1 ? m : rect_gap_distance(target, moved);
    const std::int32_t trap = rank_traps && covers_listed(*unit.system, moved) ? 1 : 0;
    // A step moves the centre by its offset. With the goal three cells straight ahead, the stay
    // scores 3, the step ahead 2 and a diagonal forward step the root of 5, about 2.24.
    const stratum::grid_fpoint moved_centre{centre.x + static_cast<float>(o.dx), centre.y + static_cast<float>(o.dy)};
    options.push_back({centre_distance(goal, moved_centre), m, c, trap, d});
  }
  shuffle_ids(std::span(options).subspan(base), route_generator(unit));
  order_route_options(options);
  get_ai(unit).goal_cell = -1;
  // Blocked directions were ranked as well; the walk passes over those that fail the step test and
  // takes the next best.
  return walk_ranked(orders, unit, options, {area.left, area.top}, move_mode, avoid,
                     [](const route_option_t& o) { return o.direction; });
}

bool step_to_cell(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode, const std::int32_t no_stay,
                  const std::int32_t avoid, const horizontal_t<int> cell) {
  return step_toward(orders, unit, move_mode, no_stay, avoid, one_cell(cell)) != 0;
}

std::int32_t route_search(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                          const h_rect_t<int>& target) {
  if (unit.system == nullptr) return 0;
  if (request.local) {
    const std::int32_t r = local_step(orders, unit, request, target);
    if (r != 0) return r;
  }
  const std::int32_t u = stratum::grid_index({unit.area().left, unit.area().top});
  const std::int32_t t = stratum::grid_index({target.left, target.top});
  // The target's top-left cell stands for the whole target. A target in a passage has room -1,
  // which differs from any real start room, so the room route is tried for it too.
  if (request.start_room != -1 && stratum::room_index_of_cell(unit.system->floor, t) != request.start_room) {
    const std::int32_t r = room_route_step(orders, unit, request, u, t);
    if (r != 0) return r;
  }
  const std::int32_t r = passage_route_step(orders, unit, request, u, t);
  if (r != 0) return r;
  return request.strict ? 0 : step_toward(orders, unit, request.move_mode, request.no_stay, 0, target);
}

std::int32_t route_to_unit(act_orders_t& orders, unit::npc_unit_t& unit, const route_request_t& request,
                           const unit::unit_t& target) {
  return route_search(orders, unit, request, target.area());
}

std::int32_t retreat_along_trail(act_orders_t& orders, unit::npc_unit_t& unit, const std::int32_t move_mode) {
  ai_t& ai = get_ai(unit);
  // Tested before the shuffle, so an empty trail draws nothing from the generator and keeps the
  // goal cell.
  if (ai.trail.empty()) return 0;
  ai.goal_cell = -1;
  step_cell_list steps = random_steps(unit);
  const auto trail_position = [&ai](const step_cell_t& step) {
    const auto at = std::ranges::find(ai.trail, step.cell);
    return at - ai.trail.begin();  // a cell off the trail counts as the trail's length
  };
  // With a trail of three cells, a step off it counts 3 and comes first, then positions 2, 1 and
  // 0. The stable sort keeps the shuffled order among steps with equal positions, such as several
  // off the trail.
  std::ranges::stable_sort(steps, [&](const step_cell_t& a, const step_cell_t& b) {
    return trail_position(a) > trail_position(b);
  });
  // The list has no stay entry, so a result other than 0 means a step was made. A failure becomes
  // -1 to set it apart from the empty trail's 0.
  return try_steps(orders, unit, move_mode, 0, steps, placement_mode_of(move_mode)) != 0 ? 1 : -1;
}

}  // namespace tovrane::battle::logic

// The valet's placement when it neither follows nor acts: next to its leader a neighbouring cell
// from which a foe is within reach, or the cell farthest from the foes; away from its leader the
// route toward it; without sight a walk on in its facing; and the special floors' reach check.
#include <algorithm>
#include <limits>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/movement/floor_marks.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/movement/route_step.h"
#include "battle/logic/npc/action_choice.h"
#include "battle/logic/npc/valet_terms.h"
#include "battle/logic/npc/valet_turn.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/warp/warpable.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {

namespace {

// Special floors carry this kind in the third byte of their id.
constexpr std::int32_t reach_check_floor_kind = 3;

// A unit without an info record counts as lacking the bit.
bool record_bit_0x10(const unit::unit_t& unit) { return unit.info != nullptr && (unit.info->flags3() & 0x10u) != 0; }

// In a corridor the odd directions are left out. The order feeds the later shuffles, so changing
// it changes which cell a given random state picks.
std::vector<std::int32_t> placement_directions(bool in_corridor) {
  if (in_corridor) return {0, 2, 4, 6};
  return {0, 1, 2, 3, 4, 5, 6, 7};
}

// Whether a foe would be within the valet's reach with its rectangle at `cell`; the rectangle is
// put back.
bool foe_in_reach_from(unit::unit_t& valet, horizontal_t<int> cell) {
  // The reach search takes no cell, so it reads the valet's own rectangle, which is swapped for
  // the call. A valet of size 1 tried at (5, 7) gets {5, 7, 6, 8}. No return may come before the
  // restore, or the valet would be left on a cell it never stepped to.
  const h_rect_t<int> saved = valet.has_area_t::area;
  valet.has_area_t::area = {cell.x, cell.y, cell.x + valet.size, cell.y + valet.size};
  const bool found = find_foe_in_reach(valet) != nullptr;
  valet.has_area_t::area = saved;
  return found;
}

// A player that is not a player_unit_t does not block. Otherwise either condition is enough: the
// one action id, or a nonzero argument whatever the id.
bool player_blocks_reach_search(unit::unit_t& player) {
  auto* const pc_unit = dynamic_cast<unit::player_unit_t*>(&player);
  if (pc_unit == nullptr) return false;
  const pc_t& pc = get_pc(*pc_unit);
  return pc.last_action_id == reach_search_blocking_action || pc.last_action_arg != 0;
}

// The keep-away placement around the leader, with the stay candidate last.
bool keep_away_placement(valet_turn_t& turn, std::int32_t mode, const std::vector<std::int32_t>& dirs) {
  unit::valet_unit_t& valet = turn.valet;
  const h_rect_t<int> leader_area = turn.leader->area();
  const h_rect_t<int> own = valet.area();
  const bool traps = valet.system != nullptr && !trap_cells(*valet.system).empty();
  std::vector<keep_away_candidate_t> candidates;
  for (const std::int32_t d : dirs) {
    const horizontal_t<int> at = moved_by(top_left_of(valet), d);
    const h_rect_t<int> moved{at.x, at.y, at.x + valet.size, at.y + valet.size};
    // A valet whose rectangle equals the leader's skips all directions here, so just the stay
    // candidate remains and the step returns false.
    if (!is_adjacent_rect(moved, leader_area) || own == leader_area) continue;
    // In a corridor a cell diagonal to the leader is dropped: with the leader at (5, 5), (4, 4)
    // differs on both axes and goes, while (4, 5) stays.
    if (turn.in_corridor && moved.left != leader_area.left && moved.top != leader_area.top) continue;
    if (!step_test(valet, d, mode)) continue;
    if (traps && covers_listed(*valet.system, moved)) continue;
    // The score starts at the largest float because valet_keep_away_step only ever lowers it to
    // the distance of the nearest foe.
    push_step_candidate(candidates, at, std::numeric_limits<float>::max(), d);
  }
  // Staying is added without a step test, so the list is not empty, and its score competes with
  // those of the real steps.
  push_step_candidate(candidates, top_left_of(valet), std::numeric_limits<float>::max(), -1);
  return valet_keep_away_step(turn, std::move(candidates));
}

}  // namespace

void push_step_candidate(std::vector<keep_away_candidate_t>& list, horizontal_t<int> cell, float score,
                         std::int32_t dir) {
  const stratum::grid_fpoint at = stratum::grid_point_to_float(cell);
  list.push_back({dir, score, at.x, at.y});
}

// Tries up to three placements. A keep-away valet, or one under a sacrifice mark, goes straight to
// the keep-away step. Others first look for a neighbouring cell with a foe in reach; if that is
// skipped or fails, only a valet with the record bit or one sharing its cell goes on to keep away.
bool valet_placement_step(valet_turn_t& turn) {
  unit::valet_unit_t& valet = turn.valet;
  const bool keep_away = valet.has_passive(keep_away_passive) || (valet.system != nullptr && valet.system->sacrifice_mark != 0);
  // The || binds tighter than the ?:, so the extra action and a regroup each give mode 3.
  const std::int32_t mode = turn.inputs.move_mode == 2 || turn.regroup ? 3 : 0;
  const std::vector<std::int32_t> dirs = placement_directions(turn.in_corridor);
  if (keep_away) return keep_away_placement(turn, mode, dirs);

  // A foe already in reach makes the search needless. Skipping it does not end the placement: the
  // keep-away fallback at the end still applies.
  const bool skip_reach = (turn.stay && turn.inputs.move_mode == 2) || player_blocks_reach_search(turn.player) ||
                          find_foe_in_reach(valet) != nullptr;
  if (!skip_reach) {
    const horizontal_t<int> own = top_left_of(valet);
    const horizontal_t<int> leader_cell = top_left_of(*turn.leader);
    std::vector<horizontal_t<int>> reach;
    for (const std::int32_t d : dirs) {
      // The cell must be steppable and at most one cell from the leader's top-left cell: for a
      // leader at (5, 5), (6, 4) gives 1 and passes, (7, 5) gives 2 and fails. The reach test
      // comes last, so the rectangle is swapped just for cells that passed the others.
      const horizontal_t<int> n = moved_by(own, d);
      if (step_test(valet, d, mode) && chebyshev(n, leader_cell) <= 1 && foe_in_reach_from(valet, n)) reach.push_back(n);
    }
    // With the record bit, the cells in reach are ranked by distance from the foes. No stay
    // candidate is added, so this fails only if no candidate is left or every step is refused, and
    // the random choice below follows.
    if (!reach.empty() && record_bit_0x10(valet)) {
      std::vector<keep_away_candidate_t> candidates;
      for (const horizontal_t<int> n : reach) {
        const std::int32_t d = stratum::direction_of(static_cast<double>(std::int64_t{n.x} - own.x),
                                                     static_cast<double>(std::int64_t{n.y} - own.y));
        if (d >= 0 && step_test(valet, d, mode)) push_step_candidate(candidates, n, std::numeric_limits<float>::max(), d);
      }
      if (valet_keep_away_step(turn, std::move(candidates))) return true;
    }
    shuffle_ids(reach, turn.ai.randoms[0]);
    for (const horizontal_t<int> n : reach) {
      if (step_toward(turn.orders, valet, turn.inputs.move_mode, 0, 0, cell_rect(n)) != 0) return true;
    }
  }
  if (!record_bit_0x10(valet) && !turn.is_stacked()) return false;
  return keep_away_placement(turn, mode, dirs);
}

bool valet_keep_away_step(valet_turn_t& turn, std::vector<keep_away_candidate_t> candidates) {
  unit::valet_unit_t& valet = turn.valet;
  if (valet.system != nullptr) {
    // Each candidate ends with the squared distance to its nearest foe: foes at offsets (3, 4) and
    // (1, 2) give 25 and 5, so the score is 5. Units with hp below 1 or a zero enemy byte do not
    // count.
    for (const auto& [id, unit] : valet.system->units) {
      if (!unit || !(unit->hp_raw() >= 1.0) || enemy_byte(*unit) == 0) continue;
      const stratum::grid_fpoint c = stratum::grid_rect_center(unit->area());
      for (keep_away_candidate_t& candidate : candidates) {
        const float dx = candidate.x - c.x;
        const float dy = candidate.y - c.y;
        const float d = dx * dx + dy * dy;
        if (d < candidate.score) candidate.score = d;
      }
    }
  }
  // The reach branch of the placement can hand over an empty list, for which max_element would
  // return the end iterator, not to be dereferenced.
  if (candidates.empty()) return false;
  // max_element returns the first of equal maxima, so shuffling beforehand is what makes ties
  // random. With no foes all scores are equal and the shuffle alone decides.
  shuffle_ids(candidates, turn.ai.randoms[0]);
  const auto by_score = [](const keep_away_candidate_t& a, const keep_away_candidate_t& b) {
    return a.score < b.score;
  };
  const auto best = std::max_element(candidates.begin(), candidates.end(), by_score);
  if (best->dir == -1) return false;
  if (perform_step(turn.orders, valet, turn.inputs.move_mode, 0, best->dir, false)) return true;
  // The swapped arguments sort in descending order, and the stable sort keeps the shuffled order
  // among equals. The iterator best must not be used after this, since the elements move under it.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&by_score](const keep_away_candidate_t& a, const keep_away_candidate_t& b) { return by_score(b, a); });
  for (const keep_away_candidate_t& candidate : candidates) {
    // In descending order, whatever follows the stay candidate is no farther from the foes than
    // staying, so the search ends.
    if (candidate.dir == -1) return false;
    if (perform_step(turn.orders, valet, turn.inputs.move_mode, 0, candidate.dir, false)) return true;
  }
  return false;
}

std::int32_t valet_approach_step(valet_turn_t& turn, bool eligible) {
  unit::valet_unit_t& valet = turn.valet;
  const bool in_view = is_in_view(valet, *turn.leader, turn.room, turn.sight);
  const h_rect_t<int> target = turn.leader->area();
  // Inside a room a single route search decides. Outside one the order is a strict search,
  // possibly an action, the retreat along the trail and last a loose search.
  if (turn.room != -1) {
    const route_request_t request{.move_mode = turn.inputs.move_mode, .no_stay = 1, .strict = false, .local = in_view,
                                  .start_room = turn.room};
    return route_search(turn.orders, valet, request, target) != 0 ? -1 : 0;
  }
  bool special = false;
  const route_request_t strict{.move_mode = turn.inputs.move_mode, .no_stay = 1, .strict = true, .local = in_view,
                               .start_room = -1, .special = &special};
  if (route_search(turn.orders, valet, strict, target) != 0) return -1;
  // The flag special is set through the pointer in the strict request, so this action is
  // considered only after that search has failed.
  if (special && eligible && turn.inputs.phase_kind >= 1 && can_use_skills(valet)) {
    const std::shared_ptr<meddling_scope_t> scope = treat_meddling_on_cells(as_grid_cells(turn.ai.meddle_cells));
    warpable_t warp;
    const std::int32_t acted = choose_npc_action(turn.orders.entries, turn.action_out, valet, &turn.player,
                                                 turn.inputs.move_mode, warp, turn.sightless(), nullptr, 2, {});
    if (acted != 0) {
      // Storing both counters lets read_regroup_request see this count as already answered.
      const data::global_object_t& tracking = data::global_object();
      turn.ai.tracking_mark_a = tracking.step_count;
      turn.ai.tracking_mark_b = tracking.step_count_b;
      return acted;
    }
  }
  switch (retreat_along_trail(turn.orders, valet, turn.inputs.move_mode)) {
    case 1:
      return -1;
    case -1:
      return 0;
    default:
      break;
  }
  const route_request_t loose{.move_mode = turn.inputs.move_mode, .no_stay = 0, .strict = false, .local = in_view,
                              .start_room = -1};
  return route_search(turn.orders, valet, loose, target) != 0 ? -1 : 0;
}

bool valet_blind_walk(valet_turn_t& turn) {
  step_cell_list steps = random_steps(turn.valet);
  const std::int32_t facing = turn.valet.dir;
  // Steps in the current facing move to the front and the others keep their random order: with
  // facing 2, directions 5, 2, 7 become 2, 5, 7.
  std::stable_partition(steps.begin(), steps.end(), [&](const step_cell_t& step) { return step.dir == facing; });
  return try_steps(turn.orders, turn.valet, turn.inputs.move_mode, 0, steps, placement_mode_of(turn.inputs.move_mode)) > 0;
}

bool valet_floor_target_check(unit::valet_unit_t& valet, const unit::sight_t& sight) {
  if (valet.system == nullptr) return false;
  const info::floorinf_t* floor = valet.system->floor_record();
  // The third byte is cut out of the unsigned id: 0x00030012 shifted right by 16 and masked gives
  // 3 and passes.
  if (floor == nullptr || ((static_cast<std::uint32_t>(floor->serial()) >> 16) & 0xFFu) != reach_check_floor_kind) {
    return false;
  }
  const info::skillinf_t* skill = reach_skill_of(valet);
  if (skill == nullptr) return false;
  const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(valet));
  const std::int32_t hug_mode = valet.hold != nullptr && valet.lock_held_by() == nullptr ? 1 : 0;
  return find_target_in_cells(valet, skill_relation(*skill), skill_line_check(*skill), area,
                              {sight.range, sight.whole_floor}, hug_mode) != nullptr;
}

}  // namespace tovrane::battle::logic

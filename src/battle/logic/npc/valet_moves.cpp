// The valet's following moves: the trail step onto a cell a unit ahead just left (with the side
// steps round a valet it would cut off), the spread-out step off a shared cell and the search
// over the trails of the chain ahead.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/movement/route_step.h"
#include "battle/logic/npc/valet_terms.h"
#include "battle/logic/npc/valet_turn.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::logic {

namespace {

// Limits how much of each unit's trail `valet_chain_trail_search` reads, counted from the front.
constexpr std::size_t trail_entries_per_unit = 6;

bool is_valet_class(const unit::unit_t& unit) { return dynamic_cast<const unit::valet_unit_t*>(&unit) != nullptr; }

// The unit ahead of a valet: the nearest living unit before it, else the living player.
std::shared_ptr<unit::unit_t> living_leader_of(const unit::unit_t& unit) {
  // A unit without a chain has no leader, which ends any walk along the leaders.
  const auto* chained = dynamic_cast<const unit::has_unit_chain_t*>(&unit);
  return chained != nullptr ? chained->previous_unit(true, true) : nullptr;
}

// The valets ahead, from the valet's own leader on, while each is a valet that follows in turn.
std::vector<std::shared_ptr<unit::unit_t>> chain_ahead(unit::valet_unit_t& valet) {
  std::vector<std::shared_ptr<unit::unit_t>> ahead;
  std::shared_ptr<unit::unit_t> next = living_leader_of(valet);
  // The search for `next` in the list stops the walk should the leaders ever form a loop.
  while (next && std::find(ahead.begin(), ahead.end(), next) == ahead.end()) {
    // Added before the test, so the unit that ends the chain is in the list too. If C follows B, B
    // follows A and A follows the player, C gets B, A, player.
    ahead.push_back(next);
    if ((party_byte(*next) & 0x02u) == 0 || !is_valet_class(*next)) break;
    next = living_leader_of(*next);
  }
  return ahead;
}

// Whether the valet stepping to `target` would come between a valet of the chain ahead and the
// unit that valet follows; answers the first such valet, walking from the far end.
bool cuts_off_chain(const std::vector<std::shared_ptr<unit::unit_t>>& ahead, horizontal_t<int> target) {
  // Tests and then decrements, so the unsigned index ends cleanly at 0 and an empty list is
  // skipped.
  for (std::size_t i = ahead.size(); i-- > 0;) {
    unit::unit_t& e = *ahead[i];
    // The last unit has nobody after it in the list and is compared with itself; its distance to
    // itself is 0, so it never reports a cut.
    unit::unit_t& q = i + 1 < ahead.size() ? *ahead[i + 1] : e;
    if (!is_valet_class(e) || !can_move(e)) continue;
    const horizontal_t<int> at = top_left_of(e);
    if (chebyshev(target, at) > 1) continue;
    // With the followed unit at (5,5) and its valet at (3,5), a target of (4,5) is 1 away against
    // the valet's 2, so the step would come between them.
    if (manhattan(top_left_of(q), target) < manhattan(top_left_of(q), at)) return true;
  }
  return false;
}

}  // namespace

std::int32_t valet_trail_step(valet_turn_t& turn, unit::unit_t& x, bool side_steps) {
  unit::valet_unit_t& valet = turn.valet;
  const horizontal_t<int> own = top_left_of(valet);
  const horizontal_t<int> x_cell = top_left_of(x);
  const bool same_cell = x_cell == own;
  // With a valid leader cell, a valet already next to the unit stays where it is.
  if (turn.leader_cell_valid && !same_cell && is_adjacent_rect(x.area(), valet.area())) return 0;
  const log_t& log = get_unit_log(x);
  if (!log.acted || log.trail.empty()) return 0;

  std::optional<std::int32_t> skipped;
  const std::int32_t x_index = stratum::grid_index(x_cell);
  if (!same_cell) {
    skipped = x_index;
  } else if (log.trail.size() >= 2 && log.trail.front() == x_index) {
    skipped = x_index;
  }
  // While `skipped` is empty every cell differs from it, so the front entry is taken.
  const auto found = std::find_if(log.trail.begin(), log.trail.end(), [&](std::int32_t cell) { return cell != skipped; });
  if (found == log.trail.end()) return 0;
  const horizontal_t<int> target = stratum::grid_cell_from_index(*found);
  // The invalid cell is ruled out before its coordinates enter any distance; a trail cell out of
  // reach of a single step is refused as well.
  if (target.x == stratum::grid_none || !within_one_cell(valet.area(), target)) return 0;

  // Widened before subtracting, so the difference cannot overflow 32 bits.
  const std::int32_t dir = stratum::direction_of(static_cast<double>(std::int64_t{target.x} - own.x),
                                                 static_cast<double>(std::int64_t{target.y} - own.y));
  // No direction means no step, though the turn may be marked unsettled on the way out.
  if (dir < 0) {
    if (is_adjacent_rect(x.area(), valet.area()) && turn.inputs.move_mode == 2 && turn.ai.turn_flags[2]) {
      turn.settled = false;
    }
    return 0;
  }
  const std::int32_t mode = turn.follow_test_mode();
  if (!step_test(valet, dir, mode)) return 0;
  // Only mode 1 is changed, to 0, and only when the target lies within one cell of the unit; other
  // modes pass through.
  const std::int32_t trail_mode = turn.inputs.move_mode == 1 && within_one_cell(x.area(), target) ? 0 : turn.inputs.move_mode;

  if (side_steps && !turn.in_corridor) {
    const std::vector<std::shared_ptr<unit::unit_t>> ahead = chain_ahead(valet);
    if (!ahead.empty() && cuts_off_chain(ahead, target)) {
      const horizontal_t<int> p = top_left_of(*ahead.front());
      // Fans out from the wanted direction on both sides; `& 7` wraps round. For `dir` 0 the pairs
      // are 1 and 7, 2 and 6, 3 and 5, and the opposite direction 4 is never tried. In each pair
      // the cell nearer to the valet's own leader goes first, and a tie goes to `d2`.
      for (std::int32_t k = 1; k <= 3; ++k) {
        const std::int32_t d1 = (dir + k) & 7;
        const std::int32_t d2 = (dir - k) & 7;
        const bool d1_first = manhattan(p, moved_by(own, d1)) < manhattan(p, moved_by(own, d2));
        for (const std::int32_t d : {d1_first ? d1 : d2, d1_first ? d2 : d1}) {
          if (step_test(valet, d, mode) && perform_step(turn.orders, valet, trail_mode, 0, d, true)) return -1;
        }
      }
    }
  }
  // Also reached when every side step failed, so the valet then takes the trail step even though
  // it cuts in.
  return perform_step(turn.orders, valet, trail_mode, 0, dir, true) ? -1 : 0;
}

bool valet_spread_out_step(valet_turn_t& turn) {
  unit::valet_unit_t& valet = turn.valet;
  const std::shared_ptr<unit::unit_t> before = valet.previous_unit(true, true);
  const std::shared_ptr<unit::unit_t> after = valet.next_unit(true);
  const horizontal_t<int> own = top_left_of(valet);
  const horizontal_t<int> player_cell = top_left_of(turn.player);
  std::map<std::int32_t, std::vector<std::int32_t>> by_score;
  for (std::int32_t d = 0; d < 8; ++d) {
    if (!step_test(valet, d, turn.follow_test_mode())) continue;
    const horizontal_t<int> n = moved_by(own, d);
    // One point each for closeness to the player, the unit before and the unit after, so 0 to 3.
    // When the unit before is the player, a cell beside it scores twice.
    const std::int32_t score = (chebyshev(n, player_cell) <= 1 ? 1 : 0) +
                               (before && within_one_cell(before->area(), n) ? 1 : 0) +
                               (after && within_one_cell(after->area(), n) ? 1 : 0);
    by_score[score].push_back(d);
  }
  // Highest score first; lower scores are tried only when every step of the better ones failed.
  for (auto it = by_score.rbegin(); it != by_score.rend(); ++it) {
    std::vector<std::int32_t>& dirs = it->second;
    if (dirs.size() > 1) {
      shuffle_ids(dirs, turn.ai.randoms[0]);
      // Keeps the shuffled order within odd and even directions. A shuffle of 4, 1, 6, 3 becomes
      // 1, 3, 4, 6, and 6, 4, 3, 1 after the reversal for a player facing an even direction.
      std::stable_partition(dirs.begin(), dirs.end(), [](std::int32_t d) { return (d & 1) != 0; });
      if ((turn.player.dir & 1) == 0) std::reverse(dirs.begin(), dirs.end());
    }
    for (const std::int32_t d : dirs) {
      if (perform_step(turn.orders, valet, turn.inputs.move_mode, 0, d, false)) return true;
    }
  }
  return false;
}

trail_search_t valet_chain_trail_search(valet_turn_t& turn, bool floor_target) {
  unit::valet_unit_t& valet = turn.valet;
  const horizontal_t<int> own = top_left_of(valet);
  using cell_map = std::map<std::int64_t, std::vector<horizontal_t<int>>>;
  // The key is the distance from the valet to the cell plus that from the cell to the trail's
  // owner, so the ordered map offers the shortest detours first. With the valet at (0,0), the cell
  // at (2,1) and the owner at (4,1), the key is 2 + 2 = 4.
  cell_map chain_map;
  cell_map player_map;
  std::set<std::int32_t> taken;
  std::set<const unit::unit_t*> visited;
  // `visited` ends the walk if a unit comes up twice; without a leader the search finds nothing.
  for (std::shared_ptr<unit::unit_t> x = turn.leader; x && visited.insert(x.get()).second;) {
    const log_t& log = get_unit_log(*x);
    const bool is_player = (party_byte(*x) & 0x01u) != 0;
    const horizontal_t<int> x_cell = top_left_of(*x);
    const std::size_t count = std::min(log.trail.size(), trail_entries_per_unit);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t entry = log.trail[i];
      // A cell found on several trails counts only for the first unit reached, the one nearest to
      // the valet in the chain.
      if (entry == -1 || !taken.insert(entry).second) continue;
      const horizontal_t<int> cell = stratum::grid_cell_from_index(entry);
      if (cell.x == stratum::grid_none) continue;
      (is_player ? player_map : chain_map)[chebyshev(own, cell) + chebyshev(cell, x_cell)].push_back(cell);
    }
    // The player ends the chain, so its trail is the last one read.
    x = is_player ? nullptr : living_leader_of(*x);
  }

  const std::int32_t master_id = valet.info != nullptr ? valet.info->id() : 0;
  // Every cell left by the chain is tried before any of the player's, even one with a smaller key.
  for (cell_map* map : {&chain_map, &player_map}) {
    for (auto& [key, cells] : *map) {
      // The system is tested because the placement check dereferences it. A group emptied here is
      // simply passed over.
      if (turn.room != -1 && floor_target && valet.system != nullptr) {
        std::erase_if(cells, [&](horizontal_t<int> cell) {
          return !is_cell_placeable(*valet.system, cell, master_id, valet.size, 1, false);
        });
      }
      bool stayed = false;
      for (const horizontal_t<int> cell : cells) {
        const std::int32_t result = step_toward(turn.orders, valet, turn.inputs.move_mode, 0, 0, cell_rect(cell));
        if (result == 1) return trail_search_t::moved;
        // Outside a room, -1 ends the search like a move. In a room the other cells of the same
        // key still get their try, and a result of 1 among them wins.
        if (result == -1) {
          if (turn.room == -1) return trail_search_t::moved;
          stayed = true;
        }
      }
      // Stops before a longer detour is tried once some cell of this key answered -1.
      if (stayed) return trail_search_t::stopped;
    }
  }
  return trail_search_t::none;
}

}  // namespace tovrane::battle::logic

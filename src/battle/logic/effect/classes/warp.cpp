// The warp (`warp_t`): the party's joining, the destination by mode with its widening rings, the
// move with its act records and log line, and its usability judge.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/callbacks/passive_callbacks.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/helpers/relocation.h"
#include "battle/logic/effect/helpers/warp_summon_helpers.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {
namespace {

// Moves units to another cell as the effect of an action. The party joins the targets first, and
// then each target is handled on its own: a party unit lands beside one listed before it, while
// other units, or a party unit that finds no such place, get a cell from the record's mode, from
// rings around the cells it names, or from a random pick. Both paths end in the same move, which
// ends a hug, changes the board and writes the result into the act. List order matters, because a
// later party unit looks up where the earlier ones stand now.
constexpr std::int32_t refuses_warp_passive = 136;  // with a non-zero integer parameter
constexpr std::int32_t mode_exit_trap = 1, mode_kind4_traps = 2;
constexpr std::int32_t kind4_trap = 4;  // the object record's int32 at 0x0C
constexpr std::int32_t text_self_variant2 = 155, text_self_variant3 = 219;
constexpr std::int32_t text_enemy_self = 136, text_standard = 137;
constexpr std::size_t line_flag_byte = 0x55;
constexpr std::uint8_t plain_line_bit = 0x02;  // the line variant is not used
constexpr std::int32_t trap_warp_mark = 13;
constexpr std::int32_t widening_rings = 3;
constexpr std::uint8_t party_warp_condition_bit = 0x80;  // condition flag byte 0x33
constexpr std::uint8_t warp_ally_bit = 0x02;

// Row order (y, then x) sorts the widened cells; `cell_list` and `cell_set` are the system's.

placement_query_t placement_for(system_t& system, const unit::unit_t& unit) {
  // A unit without a record is placed as kind 0 and id 0. The query holds a plain pointer to the
  // system and so must not outlive it.
  const std::int32_t kind = unit.info != nullptr ? unit.info->type() : 0;
  const std::int32_t master = unit.info != nullptr ? unit.info->id() : 0;
  return {false, kind, unit.size, master, &system, nullptr};
}

bool is_the_player(system_t& system, const unit::unit_t& unit) { return system.player().get() == &unit; }

// The player's unfired traps under its area enter its controller's trap memory.
void remember_traps_under(system_t& system, unit::unit_t& unit) {
  // For a unit of another class the cast gives null and nothing happens. The area is read as it
  // stands now, which is why `apply_to_target` calls this before the move: afterwards it would
  // cover the destination.
  auto* const player = dynamic_cast<unit::player_unit_t*>(&unit);
  if (player == nullptr) return;
  const lower_callback_t remember = trap_memory_lambda(*player);
  for (const std::shared_ptr<unit::lower_t>& object : system.cells.distinct_in_rect(unit.area())) {
    if (object) remember(*object);
  }
}

// The cells the destination mode names: the floor's exit trap, or every kind-4 trap in list order.
cell_list mode_candidates(system_t& system, const std::int32_t mode) {
  // A mode other than these two names no cell, and neither does a floor without a fitting trap.
  // The empty list sends `apply_to_target` on to a random cell.
  cell_list cells;
  if (mode == mode_exit_trap) {
    if (const floor_exit_t exit = system.find_floor_exit(); exit.trap) cells.push_back(area_origin(*exit.trap));
  } else if (mode == mode_kind4_traps) {
    system.cells.refresh();
    // The walk goes over cell entries, not traps, so a trap that turns up under several entries
    // must be listed once. A second listing would double its share in the draw.
    std::set<const unit::lower_t*> seen;
    for (const unit::cell_entry& entry : system.cells.entries()) {
      const auto* const trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
      if (trap == nullptr || trap->info == nullptr || trap->info->type() != kind4_trap) continue;
      if (seen.insert(trap).second) cells.push_back(area_origin(*trap));
    }
  }
  return cells;
}

// Keeps the candidates farther than 6 from the area when there are any, else those farther than 3.
void keep_distant(cell_list& cells, const h_rect_t<int>& area) {
  if (cells.size() < 2) return;
  // The first limit that leaves something wins, so the list is never emptied here. Distances 2, 5
  // and 8 keep only 8; distances 2 and 5 keep 5; distances 1 and 3 keep both, as neither is more
  // than 3.
  for (const std::int32_t beyond : {6, 3}) {
    const auto far = [&](const horizontal_t<int> cell) { return rect_distance(cell, area) > beyond; };
    if (std::ranges::any_of(cells, far)) {
      std::erase_if(cells, [&](const horizontal_t<int> cell) { return !far(cell); });
      return;
    }
  }
}

// Party units lifted off the board while the player's destination is tested, put back on leaving.
class lifted_units_t {
 public:
  lifted_units_t() = default;
  lifted_units_t(const lifted_units_t&) = delete;
  lifted_units_t& operator=(const lifted_units_t&) = delete;
  // Runs at the end of the guard's block, so the units stand on their own cells again before the
  // warp moves its target.
  ~lifted_units_t() {
    for (const auto& [unit, cell] : origins_) move_area_to(*unit, cell);
  }
  void lift(const std::shared_ptr<unit::unit_t>& unit) {
    // The first origin recorded for a unit stands. A hug partner may already have been lifted as a
    // party member, and recording it again would store the off-board cell and leave the unit
    // there.
    if (!unit || !origins_.try_emplace(unit, area_origin(*unit)).second) return;
    move_area_to(*unit, {-1, -1});
  }

 private:
  std::map<std::shared_ptr<unit::unit_t>, horizontal_t<int>> origins_;
};

// The placeable cells of the first of three rings around the candidates that has any, sorted
// and unique; else the unit's own cell when a ring held it, else none.
cell_list widen_candidates(const cell_list& around, const horizontal_t<int> own, const placement_query_t& query) {
  // Lasts over all rings, so no cell is tested twice. Around a single candidate, ring 1 tests the
  // 3 by 3 block with its centre, and ring 2 only the 16 cells outside that block.
  cell_set seen;
  bool own_met = false;
  for (std::int32_t r = 1; r <= widening_rings; ++r) {
    cell_list collected;
    for (const horizontal_t<int> c : around) {
      for (std::int64_t y = std::int64_t{c.y} - r; y <= std::int64_t{c.y} + r; ++y) {
        for (std::int64_t x = std::int64_t{c.x} - r; x <= std::int64_t{c.x} + r; ++x) {
          const horizontal_t<int> cell{static_cast<int>(x), static_cast<int>(y)};
          if (!seen.insert(cell).second) continue;
          if (is_cell_placeable(query, cell)) {
            collected.push_back(cell);
          } else if (cell == own) {
            own_met = true;
          }
        }
      }
    }
    if (!collected.empty()) {
      // The caller picks by index, so the order decides which cell a given draw yields. Sorting
      // makes that independent of the order in which the candidates were named.
      std::ranges::sort(collected, cell_order{});
      collected.erase(std::unique(collected.begin(), collected.end()), collected.end());
      return collected;
    }
  }
  return own_met ? cell_list{own} : cell_list{};
}

// A random cell of the floor outside the rectangle, chosen for the unit's record.
std::optional<horizontal_t<int>> random_cell_outside(system_t& system, const unit::unit_t& unit,
                                                     const h_rect_t<int>& excluded) {
  if (unit.info == nullptr) return std::nullopt;
  free_cell_request_t request;
  request.excluded = excluded;
  const std::vector<std::int32_t> cells = system.collect_free_cells(request);
  cell_choice_t choice;
  // A failed pick and an unset choice both come back empty, which lets the caller try again with a
  // smaller excluded area.
  if (!system.pick_cell(*unit.info, choice, cells, 0.0) || !choice.is_set()) return std::nullopt;
  return horizontal_t<int>{choice.x, choice.y};
}

// The area {4, 4, 5, 5} grown by 3 becomes {1, 1, 8, 8}.
h_rect_t<int> grown_area(const h_rect_t<int>& area, const std::int32_t by) {
  return {area.left - by, area.top - by, area.right + by, area.bottom + by};
}

}  // namespace

bool warp_t::is_hit(status_snapshot_t& target) {
  if (target.evaded) return false;
  return !target.unit->test_passives(refuses_warp_passive,
                                     [](const info::passiveinf_t& entry) { return entry.passive_param() != 0; });
}

bool warp_t::before_compute(const snapshot_list_t& targets) {
  if (system != nullptr) {
    // The resolver owns the list (never a constant one); the party joins it.
    widen_and_order_targets(const_cast<snapshot_list_t&>(targets), *system);
  }
  // Judged after the party has joined, so one living party unit is enough for a true result even
  // when the first targets are down.
  return std::ranges::any_of(targets, [](const std::unique_ptr<status_snapshot_t>& target) {
    return target && target->unit->hp_raw() >= 1.0;
  });
}

bool warp_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || target.unit->hp_raw() < 1.0 || target.evaded || system == nullptr) return false;
  unit::unit_t& unit = *target.unit;
  if (is_the_player(*system, unit)) remember_traps_under(*system, unit);
  const placement_query_t query = placement_for(*system, unit);

  if (party_byte(unit) != 0) {
    // Land beside the nearest party unit listed before this one that is still on the floor.
    const auto id = static_cast<gameid::UNIT_ID>(unit.id);
    const auto own = std::ranges::find_if(act->subjects, [id](const act::subject_t& s) { return s.unit == id; });
    // Four of eight steps give the opposite facing: 1 becomes 5 and 6 becomes 2. A facing outside
    // 0-7 is passed on as -1.
    const std::int32_t facing = unit.dir >= 0 && unit.dir < 8 ? (unit.dir + 4) % 8 : -1;
    std::optional<horizontal_t<int>> reference;
    if (const std::shared_ptr<unit::unit_t> player = system->player();
        player && any_unit_on_cell(*system, area_origin(*player))) {
      reference = area_origin(*player);
    }
    // A reverse iterator made from `own` points at the subject just before it, so the walk runs
    // back towards the first subject. A unit missing from the subjects gets an empty walk and
    // falls through to the destination by mode, as does one whose predecessors offer no free cell.
    // A landing found here returns without a log line.
    const auto first = own == act->subjects.end() ? act->subjects.rend() : std::make_reverse_iterator(own);
    for (auto earlier = first; earlier != act->subjects.rend(); ++earlier) {
      if ((earlier->display & 0xFFu) == 0) continue;
      const auto found = system->units.find(static_cast<std::int32_t>(earlier->unit));
      if (found == system->units.end() || !found->second) continue;
      const found_cell_t cell = find_free_cell(area_origin(*found->second), facing, query, 0, reference);
      if (cell.found) {
        warp_move(subject, target, {cell.x, cell.y});
        return true;
      }
    }
  }

  const horizontal_t<int> own_cell = area_origin(unit);
  const cell_list named = mode_candidates(*system, record->field<std::int32_t>(0x24));
  cell_list candidates = named;
  keep_distant(candidates, unit.area());
  if (!candidates.empty()) {
    lifted_units_t lifted;
    if (is_the_player(*system, unit)) {
      lift_units_off_grid(*system, [&lifted](const std::shared_ptr<unit::unit_t>& member) { lifted.lift(member); });
      lifted.lift(hug_partner(unit));
    }
    // The unit's own cell stays in whatever the placement test says of it, because `warp_move`
    // handles a warp onto the same cell.
    std::erase_if(candidates, [&](const horizontal_t<int> cell) {
      return !(cell == own_cell || is_cell_placeable(query, cell));
    });
    // Widening starts from the full named list, since `candidates` is empty by now, and so brings
    // back cells that `keep_distant` had dropped. It has to stay inside this block, while the
    // lifted units are still off the board.
    if (candidates.empty()) candidates = widen_candidates(named, own_cell, query);
  }

  // The last resort. With no candidates, a cell outside the area grown by 3 is tried first, then
  // one just outside the area itself; if both fail, the unit warps in place.
  horizontal_t<int> cell = own_cell;
  if (candidates.empty()) {
    const h_rect_t<int> area = unit.area();
    if (auto found = random_cell_outside(*system, unit, grown_area(area, 3))) {
      cell = *found;
    } else if (auto near = random_cell_outside(*system, unit, area)) {
      cell = *near;
    }
  } else if (candidates.size() == 1) {
    cell = candidates.front();
  } else {
    const std::uint32_t value = data::warp_stream().next();
    // This stream advances only when there are at least two candidates. The lowest bit is dropped:
    // with three candidates a value of 7 gives 3, and 3 % 3 picks the first.
    cell = candidates[(value >> 1) % candidates.size()];
  }
  warp_move(subject, target, cell);

  std::int32_t line = text_standard;
  // A unit warped by somebody else keeps the standard line. For the user itself the variant goes
  // before the enemy line: an enemy with variant 2 gets 155, but 136 when the flag bit rules the
  // variant out.
  if (&unit == user->unit.get()) {
    const std::int32_t variant = record->field<std::int32_t>(0x20);
    if ((record->bytes[line_flag_byte] & plain_line_bit) == 0 && (variant == 2 || variant == 3)) {
      line = variant == 2 ? text_self_variant2 : text_self_variant3;
    } else if (enemy_byte(unit) != 0) {
      line = text_enemy_self;
    }
  }
  make_show_log3_b(*act, compose_unit_line(line, unit));
  return true;
}

void warp_t::warp_move(act::subject_t& subject, status_snapshot_t& target, const horizontal_t<int> cell) {
  unit::unit_t& unit = *target.unit;
  std::shared_ptr<unit::unit_t> partner;
  // The unit may be on either side of a hug, so its holder is looked up first and then the unit it
  // holds. The hug ends before the unit leaves its cell.
  if (const std::shared_ptr<unit::hug_t> by = unit.lock_held_by()) partner = by->holder.lock();
  if (!partner && unit.hold) partner = unit.hold->held.lock();
  end_partner_hug(*act, partner.get(), -1);

  // A warp onto the same cell leaves the board alone, yet the area and the relocation below are
  // still recorded.
  if (cell == area_origin(unit)) {
    if (is_the_player(*system, unit)) system->last_step_cell = -1;
  } else {
    move_area_to(unit, cell);
  }
  subject.area_after = unit.area();
  // Queues the unit as moved too.
  relocate_unit_in_act(*act, unit, stratum::grid_point_to_float(cell));

  if (enemy_byte(unit) != 0) {
    std::shared_ptr<void> token = std::make_shared<std::int32_t>(0);
    // Both orders share one token. The marker has to be built first, because the next call moves
    // the local pointer away.
    act->suborders.push_back(make_hide_marker(static_cast<gameid::UNIT_ID>(unit.id), token));
    add_discard_object_ex(*act, std::move(token));
  }
  if (context != nullptr && context->source_info != nullptr && record->field<std::int32_t>(0x20) == 1) {
    subject.voices.push_back(trap_warp_mark);
  }
}

std::int32_t judge_warp(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  if (is_neutral_unit(candidate)) return 2;
  system_t* const system = user.system;
  const std::shared_ptr<unit::unit_t> player = system != nullptr ? system->player() : nullptr;
  const bool user_party = party_byte(user) != 0;
  // Within one side the answer is 2 unless the candidate is dying, or both units carry the ally
  // bit while the player is dying.
  if (user_party == (party_byte(candidate) != 0)) {
    if (candidate.is_dying()) return 0;
    const bool both_allies = (party_byte(user) & warp_ally_bit) != 0 && (party_byte(candidate) & warp_ally_bit) != 0;
    if (both_allies && player && player->is_dying()) return 0;
    return 2;
  }
  // Across sides, a user outside the party gets 0. A party user gets 2 when
  // `any_unit_in_conditions` says so; otherwise the player must exist, not be dying and hold the
  // flagged condition.
  if (!user_party) return 0;
  if (system != nullptr && any_unit_in_conditions(*system, false)) return 2;
  if (!player || player->is_dying()) return 0;
  return holds_condition_flag(*player, party_warp_condition_bit) ? 2 : 0;
}

}  // namespace tovrane::battle::logic

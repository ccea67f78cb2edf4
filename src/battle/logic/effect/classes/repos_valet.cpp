// The allies' repositioning (`repos_valet_t`): the formation plan around the player (a range shape,
// a column along its facing, or the cells first taken on this floor), the move of each ally to its
// planned cell, and the cell order the formation shares with other sorts.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/classes/unit_steps.h"
#include "battle/logic/effect/helpers/movement_bookkeeping.h"
#include "battle/logic/effect/helpers/relocation.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/geometry/search_spiral.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/placement/placement_helpers.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle::logic {
namespace {

// Works out where the player's allies should stand and moves them there. `before_compute` clears
// `plan` and has `plan_formation` refill it: the real units are shifted about on trial inside a
// `formation_plan_t`, the cells they end on are written to the plan, and the destructor puts the
// units back. `apply_to_target` later makes the planned move for one target, so it depends on
// `before_compute` having run first. `after_compute` then marks the unit logs and the floor state.
// The trial moves change the same unit objects the battle uses, so planning must not leave a unit
// displaced.
constexpr std::int32_t saved_cells_shape = 0x220000fb;
constexpr std::int32_t formation_range_kind = 0x220000f0;
// A lifted ally stands here, far from the floor's cells, so that its area covers none of the cells
// the planning tests.
constexpr horizontal_t<int> plan_lift_cell = {INT_MIN, INT_MIN};
constexpr std::uint8_t valet_side_bit = 0x02;
constexpr std::int32_t valet_search_reach = 99;
constexpr std::int32_t valet_ring_reach = 7;
// Turns are tried in this order, but the candidate nearest the player wins, so the order decides
// only between cells at equal distance.
constexpr std::array<std::int32_t, 8> valet_retry_fan = {0, 6, 2, 5, 3, 7, 1, 4};
constexpr double half_turn = std::numbers::pi;

// The column's fan of turns from the facing, with the penalty of each (a square of the turn).
constexpr std::array<std::int32_t, 8> column_turns = {0, -1, 1, -2, 2, -3, 3, 4};
const std::array<double, 8>& column_penalties() {
  static const std::array<double, 8> penalties = [] {
    std::array<double, 8> made{};
    for (std::size_t k = 0; k < made.size(); ++k) {
      // The integer division gives turns to either side the same penalty: k = 1 and 2 both give 1,
      // hence 0.0625 * 4.1 = 0.25625, while k = 7 gives 4, hence 4.1. The index k must stay in
      // step with `column_turns`.
      const double m = static_cast<double>((k + 1) / 2) * 0.25 * std::sqrt(4.1);
      made[k] = m * m;
    }
    return made;
  }();
  return penalties;
}




horizontal_t<int> cell_plus(const horizontal_t<int> cell, const horizontal_t<int> step) {
  return {cell.x + step.x, cell.y + step.y};
}


std::int64_t cell_manhattan(const horizontal_t<int> a, const horizontal_t<int> b) {
  // Widening before the subtraction keeps the difference of two far apart int coordinates from
  // overflowing.
  return std::llabs(std::int64_t{a.x} - b.x) + std::llabs(std::int64_t{a.y} - b.y);
}

// The angle of the cell seen from the player (clockwise from up); NaN for the player's own cell.
double bearing_from(const horizontal_t<int> cell, const horizontal_t<int> player) {
  if (cell == player) return std::numeric_limits<double>::quiet_NaN();
  // Rows grow downwards, so the cell straight above has atan2(-1, 0) = -pi/2 and the added quarter
  // turn makes it 0; the cell to the right gives pi/2.
  return std::atan2(static_cast<double>(cell.y) - player.y, static_cast<double>(cell.x) - player.x) + half_turn / 2;
}

// The angle brought into [-pi, pi).
double wrap_to_half_turns(const double angle) {
  // For 3pi/2 the floor is floor(1.25) = 1, so one full turn comes off and -pi/2 is left. NaN
  // passes through unchanged, which `formation_order` relies on.
  return angle - 2 * half_turn * std::floor((angle + half_turn) / (2 * half_turn));
}

// The formation's cell order by the player's facing (ties keep their order).
bool facing_cell_order(const horizontal_t<int> a, const horizontal_t<int> b, const std::int32_t facing) {
  // Even facings compare one axis and leave ties to the stable sort, odd ones settle ties on the
  // other axis. A facing outside 0 to 7 makes all cells equal, so the sort leaves the list as it
  // was.
  switch (facing) {
    case 0: return a.x < b.x;
    case 1: return a.x != b.x ? a.x < b.x : a.y < b.y;
    case 2: return a.y < b.y;
    case 3: return a.y != b.y ? a.y < b.y : a.x > b.x;
    case 4: return a.x > b.x;
    case 5: return a.x != b.x ? a.x > b.x : a.y > b.y;
    case 6: return a.y > b.y;
    case 7: return a.y != b.y ? a.y > b.y : a.x < b.x;
    default: return false;
  }
}

// One ally of the plan, as it stood before planning.
struct valet_entry_t {
  std::shared_ptr<unit::unit_t> unit;
  std::int32_t facing = 0;
  horizontal_t<int> origin{};
  // Set while the ally is lifted and has no cell yet. An entry that still has it set at the end
  // gets no place in the plan.
  bool to_place = false;
  bool hugged = false;  // held or holding: never moved
  // The shape cell paired with this ally, also used as the centre of the later searches when that
  // cell is taken.
  horizontal_t<int> wanted{};
};

// The planning of one formation: the allies are lifted and put down on trial, and put back on
// their own cells and facings when it ends.
class formation_plan_t {
 public:
  formation_plan_t(system_t& system, const std::int32_t facing) : system_(system), facing_(facing) {}
  formation_plan_t(const formation_plan_t&) = delete;
  formation_plan_t& operator=(const formation_plan_t&) = delete;
  ~formation_plan_t() {
    // Runs on each way out of `plan_formation`, so the trial leaves cells and facings as they
    // were. Results must be read from the units before this point.
    for (const valet_entry_t& entry : entries) {
      move_area_to(*entry.unit, entry.origin);
      entry.unit->dir = entry.facing;
    }
  }

  // A walkable cell no unit covers.
  bool cell_open(const horizontal_t<int> cell) const {
    // Bounds are half open, so this rectangle is exactly one cell.
    if (!rect_all_open(system_.floor.floor.get(), {cell.x, cell.y, cell.x + 1, cell.y + 1})) return false;
    // Looks at the units' present areas, trial moves included: a lifted ally blocks nothing, while
    // one already put down blocks its cells for those placed after it.
    return std::ranges::none_of(system_.units, [&](const auto& entry) {
      const h_rect_t<int> area = entry.second ? entry.second->area() : h_rect_t<int>{};
      return entry.second && cell.x >= area.left && cell.x < area.right && cell.y >= area.top && cell.y < area.bottom;
    });
  }
  void place(valet_entry_t& entry, const horizontal_t<int> cell, const std::int32_t facing) {
    // The unit itself is moved, not just the entry, because `cell_open` reads occupancy from the
    // units.
    move_area_to(*entry.unit, cell);
    entry.unit->dir = facing;
    entry.to_place = false;
  }
  void lift(valet_entry_t& entry) {
    // A held or holding ally stays on its cell with `to_place` unset, so the placing steps skip it
    // and its cell still counts as taken.
    if (entry.hugged) return;
    move_area_to(*entry.unit, plan_lift_cell);
    entry.to_place = true;
  }
  // The first open cell of the search spiral around `centre`.
  bool search_place(valet_entry_t& entry, const horizontal_t<int> centre, const std::int32_t facing) {
    // The reach bounds the search; if nothing is open, `to_place` stays set and a later step or
    // the caller decides.
    for (std::int32_t n = 1; n <= valet_search_reach; ++n) {
      const horizontal_t<int> cell = search_cell(n, centre, facing);
      if (cell != spiral_none && cell_open(cell)) {
        place(entry, cell, facing);
        return true;
      }
    }
    return false;
  }
  // The open cell of the nearest ring around `centre` (up to 7) nearest to `reference`.
  bool ring_place(valet_entry_t& entry, const horizontal_t<int> reference, const horizontal_t<int> centre) {
    // Starts at 1, so the centre itself is not a candidate, and a farther ring is looked at only
    // when the nearer one has no open cell.
    for (std::int32_t r = 1; r <= valet_ring_reach; ++r) {
      bool found = false;
      horizontal_t<int> best{};
      std::int64_t best_distance = 0;
      for (std::int64_t y = std::int64_t{centre.y} - r; y <= std::int64_t{centre.y} + r; ++y) {
        for (std::int64_t x = std::int64_t{centre.x} - r; x <= std::int64_t{centre.x} + r; ++x) {
          const horizontal_t<int> cell{static_cast<int>(x), static_cast<int>(y)};
          if (cell_distance(cell, centre) != r || !cell_open(cell)) continue;
          const std::int64_t distance = cell_manhattan(cell, reference);
          // The strict comparison keeps the first cell found among equals, which is the topmost
          // and then the leftmost.
          if (!found || distance < best_distance) {
            found = true;
            best = cell;
            best_distance = distance;
          }
        }
      }
      if (found) {
        place(entry, best, facing_);
        return true;
      }
    }
    return false;
  }

  // Holds the allies the destructor puts back, so an ally must be in this list before it is
  // lifted.
  std::vector<valet_entry_t> entries;

 private:
  system_t& system_;
  std::int32_t facing_;
};

using saved_cells_t = std::map<std::int32_t, data::pair_value>;

// The saved cells are kept by the allies' record ids, as the registry walk notes them.
std::int32_t saved_cell_key(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

void place_on_saved_cells(formation_plan_t& formation, const saved_cells_t& saved, const horizontal_t<int> player,
                          const std::int32_t facing) {
  // Everyone is lifted before anyone is placed; otherwise an ally not yet handled could block the
  // saved cell of another.
  for (valet_entry_t& entry : formation.entries) formation.lift(entry);
  const auto saved_of = [&](const valet_entry_t& entry) -> const data::pair_value* {
    const auto found = saved.find(saved_cell_key(*entry.unit));
    return found != saved.end() ? &found->second : nullptr;
  };
  // Exact saved cells come first, so that no ally's wider search takes a cell another could have
  // had back. Allies sharing a record id share one saved cell: the first takes it and the next
  // goes on to the search below.
  for (valet_entry_t& entry : formation.entries) {
    const data::pair_value* cell = entry.to_place ? saved_of(entry) : nullptr;
    if (cell == nullptr) continue;
    const horizontal_t<int> at = stratum::grid_cell_from_index(static_cast<std::int32_t>(cell->first));
    if (formation.cell_open(at)) formation.place(entry, at, cell->second);
  }
  // Those whose saved cell is taken go to the nearest place the spiral finds around it, with the
  // saved facing.
  for (valet_entry_t& entry : formation.entries) {
    const data::pair_value* cell = entry.to_place ? saved_of(entry) : nullptr;
    if (cell == nullptr) continue;
    formation.search_place(entry, stratum::grid_cell_from_index(static_cast<std::int32_t>(cell->first)), cell->second);
  }
  // Allies without a saved cell, and those whose search failed, gather around the player.
  for (valet_entry_t& entry : formation.entries) {
    if (entry.to_place) formation.search_place(entry, player, facing);
  }
}

// The range shape's cells paired with the allies by bearing_from, the taken ones retried on a
// neighbour and then on the rings.
void place_in_shape(formation_plan_t& formation, std::vector<horizontal_t<int>>& cells, const horizontal_t<int> player,
                    const std::int32_t facing) {
  // The list was already cut to the number of allies, so this sort changes only who gets which
  // cell: cells behind the player come first and go to the first allies in the ally order.
  std::ranges::stable_sort(cells, [&](const horizontal_t<int> a, const horizontal_t<int> b) {
    return relative_direction_key(a, player, facing) < relative_direction_key(b, player, facing);
  });
  bool any_to_place = false;
  std::vector<valet_entry_t*> retry;
  for (std::size_t i = 0; i < formation.entries.size(); ++i) {
    valet_entry_t& entry = formation.entries[i];
    // A held ally still uses up the cell of its index, which keeps cells and allies paired one to
    // one. There must be at least as many cells as entries.
    entry.wanted = cells[i];
    if (!entry.to_place) continue;
    any_to_place = true;
    if (formation.cell_open(entry.wanted)) {
      formation.place(entry, entry.wanted, facing);
    } else {
      retry.push_back(&entry);
    }
  }
  std::int32_t sign = 1;
  // Runs after the first pass, so a displaced ally cannot take a shape cell that is open for a
  // later one.
  for (valet_entry_t* entry : retry) {
    bool found = false;
    horizontal_t<int> best{};
    std::int64_t best_distance = 0;
    for (const std::int32_t turn : valet_retry_fan) {
      // The sign mirrors the fan after each success, so equal choices alternate between the sides.
      // At facing 0, turn 6 gives direction 6 with sign 1 and direction 2 with sign -1; adding 8
      // before the second remainder keeps the result in 0 to 7.
      const std::int32_t direction = ((sign * turn + facing) % 8 + 8) % 8;
      const horizontal_t<int> cell = cell_plus(entry->wanted, facing_cell_offset(direction));
      if (!formation.cell_open(cell)) continue;
      const std::int64_t distance = cell_distance(cell, player);
      if (!found || distance < best_distance) {
        found = true;
        best = cell;
        best_distance = distance;
      }
    }
    if (found) {
      formation.place(*entry, best, facing);
      sign = -sign;
    }
  }
  if (!any_to_place) return;
  horizontal_t<int> previous = player;
  for (valet_entry_t& entry : formation.entries) {
    if (entry.to_place) {
      // Stops at the first success: beside the previous ally and close to the player, then around
      // the wanted cell, then around the player but close to the wanted cell.
      formation.ring_place(entry, player, previous) || formation.ring_place(entry, player, entry.wanted) ||
          formation.ring_place(entry, entry.wanted, player);
    }
    // An ally that found no place still passes on its wanted cell, so the chain continues from
    // where it should have stood.
    previous = entry.to_place ? entry.wanted : area_origin(*entry.unit);
  }
}

// A column along the facing: each ally on the fan cell nearest the player's line, from the last
// one placed.
void place_in_column(formation_plan_t& formation, const std::vector<horizontal_t<int>>& cells,
                     const horizontal_t<int> player, const std::int32_t facing) {
  const horizontal_t<int> step = facing_cell_offset(facing);
  const double length = std::sqrt(static_cast<double>(step.x) * step.x + static_cast<double>(step.y) * step.y);
  const std::array<double, 8>& penalties = column_penalties();
  horizontal_t<int> anchor = player;
  for (std::size_t i = 0; i < formation.entries.size(); ++i) {
    valet_entry_t& entry = formation.entries[i];
    entry.wanted = cells[i];
    if (!entry.to_place) {
      // A held ally next to the column's end becomes part of it and the column grows on from its
      // cell; one farther off is passed over.
      if (cell_distance(entry.origin, anchor) < 2) anchor = entry.origin;
      continue;
    }
    bool found = false;
    horizontal_t<int> best{};
    double best_score = 0.0;
    for (std::size_t k = 0; k < column_turns.size(); ++k) {
      const horizontal_t<int> cell = cell_plus(anchor, facing_cell_offset(((facing + column_turns[k]) % 8 + 8) % 8));
      if (!formation.cell_open(cell)) continue;
      const double across = static_cast<double>(cell.y) - player.y;
      const double along = static_cast<double>(cell.x) - player.x;
      // The cross product over the step's length is the distance from the line through the player.
      // With step (1, 0) and a cell one right and one down of the player, it is |1 * 1 - 0 * 1| /
      // 1 = 1.
      const double off_line = std::abs(across * step.x - step.y * along) / length;
      const double score = off_line + penalties[k];
      // The first score must not be NaN, since every later comparison with NaN would be false. A
      // facing without a step has length 0 and gives NaN for each cell, so nothing is chosen here.
      if (!found ? !std::isnan(score) : score < best_score) {
        found = true;
        best = cell;
        best_score = score;
      }
    }
    // Without an open fan cell the anchor stays, and the ally is left to the caller's spiral
    // search.
    if (found) {
      formation.place(entry, best, facing);
      anchor = best;
    }
  }
}

}  // namespace

bool formation_order(const horizontal_t<int> a, const horizontal_t<int> b, const horizontal_t<int> player,
                     const double reference_angle) {
  const std::int64_t da = cell_distance(a, player);
  const std::int64_t db = cell_distance(b, player);
  if (da != db) return da < db;
  const double ta = bearing_from(a, player);
  const double tb = bearing_from(b, player);
  // The player's own cell (no bearing_from) comes after every other cell of its distance.
  const auto steps = [&](const double angle) {
    // Counts the distance from the reference angle in steps of 15 degrees, so 45 degrees off gives
    // 3. Rounding makes bearings that differ slightly count as equal.
    const double value = std::nearbyint(std::abs(wrap_to_half_turns(angle - reference_angle)) / (half_turn / 12));
    return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
  };
  const double sa = steps(ta);
  const double sb = steps(tb);
  if (sa != sb) return sa < sb;
  // Between cells equally far to either side, the counterclockwise one comes first: bearings 45
  // degrees either side of the reference differ by -90 degrees, which is below 0.
  return wrap_to_half_turns(ta - tb) < 0;
}

std::int32_t relative_direction_key(const horizontal_t<int> cell, const horizontal_t<int> player,
                                    const std::int32_t facing) {
  std::int32_t direction = -1;
  if (cell != player) {
    // Single precision, as the battle's facings are worked out.
    const auto dy = static_cast<float>(cell.y - player.y);
    const auto dx = static_cast<float>(cell.x - player.x);
    const auto angle = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    direction = stratum::angle_to_direction(angle + static_cast<float>(half_turn / 2));
  }
  // Key 0 is the direction opposite the facing and key 4 the facing itself: with facing 2,
  // direction 6 gives 0 and direction 2 gives -4, wrapped to 4. The player's own cell keeps -1,
  // which falls together with direction 7.
  return ((direction - facing - 4) % 8 + 8) % 8;
}

bool repos_valet_t::before_compute(const snapshot_list_t&) {
  // Cleared before the early returns, so a failed planning cannot leave cells from an earlier use
  // for `apply_to_target`.
  plan.clear();
  if (system == nullptr) return false;
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return false;
  return plan_formation(*player, *record, plan);
}

bool repos_valet_t::plan_formation(unit::unit_t& player, const info::skillinf_t& row, plan_t& plan_out) {
  const horizontal_t<int> at = area_origin(player);
  const std::int32_t facing = player.dir;
  const horizontal_t<int> step = facing_cell_offset(facing);
  const double reference = step.x == 0 && step.y == 0
                               ? std::numeric_limits<double>::quiet_NaN()
                               : std::atan2(static_cast<double>(step.y), static_cast<double>(step.x)) + half_turn / 2;
  const std::int32_t shape = row.field<std::int32_t>(0x20);

  formation_plan_t formation(*system, facing);
  std::vector<valet_entry_t> valets;
  for (const auto& [id, unit] : system->units) {
    if (!unit || dynamic_cast<unit::valet_unit_t*>(unit.get()) == nullptr) continue;
    if ((party_byte(*unit) & valet_side_bit) == 0 || unit->hp_raw() < 1.0) continue;
    const bool hugged = unit->hold != nullptr || unit->lock_held_by() != nullptr;
    valets.push_back({unit, unit->dir, area_origin(*unit), false, hugged, {}});
  }

  data::floor_state_holder& holder = data::battle_state();
  if (shape == saved_cells_shape) {
    formation.entries = std::move(valets);
    place_on_saved_cells(formation, data::floor_state(holder).pair_map, at, facing);
  } else {
    // The shape is written into a copy, so the skill's own record keeps its range fields.
    info::skillinf_t shaped = row;
    shaped.set_field<std::int32_t>(0x0C, shape);
    shaped.set_field<std::int32_t>(0x10, formation_range_kind);
    std::vector<horizontal_t<int>> cells =
        range_cells_for(player, shaped.attack_kind(), nullptr, skill_range_mode(player, &shaped), facing);
    // No ally has been lifted or entered in `entries` yet, so leaving here has nothing to undo.
    if (cells.empty()) return false;
    std::ranges::stable_sort(valets, [](const valet_entry_t& a, const valet_entry_t& b) {
      return ally_order_before(ally_order_key(*a.unit), ally_order_key(*b.unit));
    });
    const bool first_formation = data::floor_state(holder).pair_map.empty();
    unit_positions_t noted;
    // Must come before the lift, because afterwards the units no longer stand on the cells to be
    // saved.
    if (first_formation) for_each_unit_call(*system, [&noted](unit::unit_t& u) { record_unit_position(noted, u); });

    const bool column = row.field<std::int32_t>(0x24) != 0;
    if (column) {
      std::ranges::stable_sort(cells, [&](const horizontal_t<int> a, const horizontal_t<int> b) {
        return formation_order(a, b, at, reference);
      });
    } else {
      std::ranges::stable_sort(cells, [facing](const horizontal_t<int> a, const horizontal_t<int> b) {
        return facing_cell_order(a, b, facing);
      });
    }
    // Both lists are cut after sorting, so the preferred cells and the first allies remain. With 5
    // cells and 7 allies, the last 2 allies are not planned, stay where they are and still block
    // their cells.
    const std::size_t kept = std::min(cells.size(), valets.size());
    cells.resize(kept);
    valets.resize(kept);
    formation.entries = std::move(valets);
    for (valet_entry_t& entry : formation.entries) formation.lift(entry);
    if (column) {
      place_in_column(formation, cells, at, facing);
    } else {
      place_in_shape(formation, cells, at, facing);
    }
    // The last resort for either layout; an ally that fails here too goes back to its origin.
    for (valet_entry_t& entry : formation.entries) {
      if (entry.to_place) formation.search_place(entry, entry.wanted, facing);
    }
    // Saved only while the floor has no saved cells, so later formations do not overwrite the
    // first positions.
    if (first_formation && !noted.empty()) {
      saved_cells_t& saved = data::floor_state_for_change(holder).pair_map;
      for (const auto& [id, position] : noted) {
        saved[id] = {static_cast<std::uint32_t>(position.cell), position.facing};
      }
    }
  }

  // Reads the trial positions, so it has to run before `formation` is destroyed. Held allies are
  // entered too, with the cell they already stand on.
  for (const valet_entry_t& entry : formation.entries) {
    if (entry.to_place) continue;
    const horizontal_t<int> cell = area_origin(*entry.unit);
    plan_out[entry.unit->id] = {entry.unit->dir, cell.x, cell.y};
  }
  return true;
}

bool repos_valet_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  const auto found = plan.find(target.unit->id);
  // A target without a planned cell is no failure; it is left unmoved and its subject unchanged.
  if (found == plan.end()) return true;
  unit::unit_t& unit = *target.unit;
  unit.dir = found->second.facing;
  move_area_to(unit, {found->second.x, found->second.y});
  subject.turn_to = unit.dir;
  // Read after the move, so that the subject carries the new area.
  subject.area_after = unit.area();
  subject.result = 2;
  return true;
}

void repos_valet_t::after_compute(const snapshot_list_t&, std::int32_t) {
  if (system == nullptr) return;
  for (const auto& [id, unit] : system->units) {
    // Covers each unit with the side bit, including those the plan did not move.
    if (unit && (party_byte(*unit) & valet_side_bit) != 0) get_unit_log(*unit).trail_reset_turn = system->en;
  }
  data::floor_state_for_change(data::battle_state()).flag_b = true;
}

}  // namespace tovrane::battle::logic

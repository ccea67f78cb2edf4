// The second half of the target evaluation: the units an area holds and the candidate records
// made from the area by the target kind (one for the whole area, one per unit or hug pair, one per
// aim cell with the kind's own shape around it).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/targets/evaluation_context.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/master_finds.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "tlib/sys/random.h"

namespace tovrane::battle::logic {
namespace {

using aim_cell_t = horizontal_t<int>;

constexpr std::int32_t extra_offsets_passive = 0x3B;
constexpr std::int32_t cone_passive = 0x1A;
constexpr std::int32_t floor_object_filter_passive = 0xA3;

// Rectangles are half-open: cell (3, 4) becomes {3, 4, 4, 5}, with right and bottom just past the
// cell. The cover and overlap tests below rely on this.
h_rect_t<int> cell_rect(const aim_cell_t cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }

bool rect_covers_cell(const h_rect_t<int>& rect, const aim_cell_t cell) {
  return rect.left <= cell.x && cell.x < rect.right && rect.top <= cell.y && cell.y < rect.bottom;
}

// Rectangles that only touch do not overlap: {0, 0, 1, 1} and {1, 0, 2, 1} fail on b.left <
// a.right, which is 1 < 1.
bool unit_rects_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds as unsigned so that an extreme coordinate wraps around; a signed overflow would be
// undefined.
aim_cell_t cell_moved_by(const aim_cell_t cell, const aim_cell_t offset) {
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(cell.x) + static_cast<std::uint32_t>(offset.x)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(cell.y) + static_cast<std::uint32_t>(offset.y))};
}

// A unit larger than one cell is represented by this single corner cell.
aim_cell_t top_left_of(const unit::unit_t& unit) { return {unit.area().left, unit.area().top}; }

// Sorting brings equal cells together, which the duplicate removal needs. The order is also what
// lets `collect_units` find cells by bisection, so a list built by hand goes through here first.
void sort_area_cells(area_cell_list& cells) {
  sort_pairs(cells.begin(), cells.end());
  cells.erase(unique_pairs(cells.begin(), cells.end()), cells.end());
}

// Works on its own copy, so a caller whose list order carries meaning, such as `cone_records`,
// keeps that order.
area_cell_list sorted_copy(area_cell_list cells) {
  sort_area_cells(cells);
  return cells;
}

void add_record_of_rect(evaluation_context_t& context, const h_rect_t<int>& rect, area_unit_list&& units) {
  make_target_area_of_rect(context.result.records, rect, std::move(units));
}

// ---- Areas around aims ----

void add_extra_offsets(const evaluation_context_t& context, area_cell_list& area) {
  // The extra offsets start from the actor's corner and not from the aim, so the same extra cells
  // join the area of each aim cell.
  const aim_cell_t origin = top_left_of(context.actor);
  for (const aim_cell_t offset : context.extra_offsets) area.push_back(cell_moved_by(origin, offset));
}

void extend_area(const evaluation_context_t& context, area_cell_list& area) {
  add_extra_offsets(context, area);
  const unit::unit_t& actor = context.actor;
  // The held unit's cell joins the area only when both sides agree on the hold: the weak handle
  // still resolves and the held unit names this very hug as its holder. A hold that has ended on
  // one side adds nothing.
  if (actor.hold != nullptr) {
    const std::shared_ptr<unit::unit_t> held = actor.hold->held.lock();
    if (held != nullptr && held->lock_held_by() == actor.hold) area.push_back(top_left_of(*held));
  }
  // Needed even when nothing was added, since `shape_around` leaves the cells in offset order,
  // possibly with duplicates.
  sort_area_cells(area);
}

// Leaves out the held unit's cell that `extend_area` adds; it serves the fallback record of
// `shaped_records`, which carries no units.
void extend_rect_area(const evaluation_context_t& context, area_cell_list& area) {
  add_extra_offsets(context, area);
  sort_area_cells(area);
}

area_cell_list shape_around(const aim_cell_t aim, const offset_list& offsets) {
  area_cell_list area;
  area.reserve(offsets.size());
  for (const aim_cell_t offset : offsets) area.push_back(cell_moved_by(aim, offset));
  return area;
}

// ---- Records from units and aim cells ----

void records_from_units(evaluation_context_t& context, area_unit_list units) {
  // Without units a record is still made when the caller wants an aim in any case; otherwise the
  // result gains nothing.
  if (units.empty()) {
    if (context.aim_anyway) add_record_of_rect(context, choose_aim(context), {});
    return;
  }
  if (units.size() == 1) {
    const evaluation_t& result = context.result;
    const h_rect_t<int> own = units.front()->area();
    // When the range aimed at a unit or a line end, the single unit keeps that aim as long as it
    // touches it. With a unit on {4, 4, 6, 6} and an aim of {4, 5, 5, 6}, the record takes the one
    // aimed cell and not the whole unit.
    const bool on_aim = (result.aims_unit || result.aims_line_end) && unit_rects_overlap(own, context.aim);
    add_record_of_rect(context, on_aim ? context.aim : own, std::move(units));
    return;
  }
  // Hug pairs first: a held unit with the unit whose hug holds it on its cell.
  for (bool paired = true; paired;) {
    // Each pass removes at most one pair and then scans again from the start, because the erase
    // shifts the positions the inner loop counts by. The loop ends after a pass that finds no
    // pair, and as each pair takes two units out, it must end.
    paired = false;
    for (std::size_t i = 0; i < units.size() && !paired; ++i) {
      const std::shared_ptr<unit::unit_t> held = units[i];
      if (held->lock_held_by() == nullptr) continue;
      const aim_cell_t at = top_left_of(*held);
      // The holder must not itself be held, must have a hug of its own, and must cover the corner
      // cell of the held unit. A held unit whose holder is not in the list stays behind and gets a
      // record of its own below.
      const auto holder = std::find_if(units.begin(), units.end(), [&](const auto& other) {
        return other != held && other->lock_held_by() == nullptr && other->hold != nullptr &&
               rect_covers_cell(other->area(), at);
      });
      if (holder == units.end()) continue;
      // A copy of the handle: the iterator points into the list that the erase below rearranges,
      // and the predicate still compares against the holder meanwhile.
      const std::shared_ptr<unit::unit_t> pair_holder = *holder;
      add_record_of_rect(context, pair_holder->area(), {held, pair_holder});
      std::erase_if(units, [&](const auto& unit) { return unit == held || unit == pair_holder; });
      paired = true;
    }
  }
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    const h_rect_t<int> own = unit->area();
    add_record_of_rect(context, own, {unit});
  }
}

// Builds the record of one aim cell, or none. The area is the shape around the aim with the
// actor's extra cells, and it must hold at least one unit.
void record_for_aim_cell(evaluation_context_t& context, const aim_cell_t aim, const offset_list& offsets) {
  area_cell_list area = shape_around(aim, offsets);
  extend_area(context, area);
  area_unit_list units = collect_units(context, area, false);
  if (units.empty()) return;
  // Unless an aim is wanted in any case, a unit has to stand on the aim cell itself; one caught
  // only by the rim of the shape is not enough. The kind tested here is that of the range, not of
  // the target, and the every-unit range is exempt.
  if (!context.aim_anyway && context.request.kind != target_kind::every_unit) {
    const bool on_aim = std::any_of(units.begin(), units.end(), [&](const auto& unit) { return rect_covers_cell(unit->area(), aim); });
    if (!on_aim) return;
  }
  make_target_area_at_cell(context.result.records, aim, std::move(area), std::move(units));
}

// ---- Whole-area kinds ----

bool floor_object_of_kind_at(system_t& battle, const aim_cell_t cell, const std::int32_t kind) {
  // A cell without a grid index holds no object, so it is turned away before the lookup.
  const stratum::grid_no index = stratum::grid_index(cell);
  if (index < 0) return false;
  return battle.cells.find_at(index, [kind](const unit::lower_t& object) {
    return object.info != nullptr && object.info->id() == kind;
  });
}

// Makes one record of the whole area, with the aim the range step left. The filters shrink the
// result's own area, so the caller sees the reduced list too.
void whole_area_records(evaluation_context_t& context, const bool by_floor_objects) {
  unit::unit_t& actor = context.actor;
  area_cell_list& area = context.result.area;
  if (context.reach_filter && context.line_check) {
    // The reach follows the actor's current attack record, whose skill may differ from the one
    // being evaluated; without a skill record the mode is 0.
    const unit::attack_record_t& attack = actor.refresh_passive_flag();
    const std::int32_t mode = attack.skill_record != nullptr ? skill_range_mode(actor, attack.skill_record) : 0;
    // Computed once and sorted before the loop, as the same reach is tested against each cell of
    // the area.
    const meddling_area_t reach = sorted_meddling_area(reach_cells_for_facing(actor, mode, context.facing));
    std::erase_if(area, [&](const aim_cell_t cell) { return !can_reach_rect(actor, cell_rect(cell), true, reach); });
  }
  if (by_floor_objects && actor.system != nullptr) {
    // The erasures add up: with two kinds listed, a cell stays only if it holds an object of each.
    // An empty list of kinds removes nothing.
    for (const std::int32_t kind : floor_object_kinds(context, 0x04u, floor_object_filter_passive)) {
      std::erase_if(area, [&](const aim_cell_t cell) { return !floor_object_of_kind_at(*actor.system, cell, kind); });
    }
  }
  make_target_area_copy(context.result.records, context.aim, area, collect_units(context, area, false));
}

// Keeps the area cells that belong to the chain, grows each into a 3 by 3 block and makes one
// record of the union. Without a system the chain is empty, so the record has neither cells nor
// units.
void around_chain_records(evaluation_context_t& context) {
  area_cell_list& area = context.result.area;
  const area_cell_list chain =
      context.actor.system != nullptr ? sorted_copy(context.actor.system->chain_cells()) : area_cell_list{};
  std::erase_if(area, [&](const aim_cell_t cell) { return !cell_list_contains(chain, cell); });
  area_cell_list around;
  around.reserve(area.size() * 9);
  for (const aim_cell_t cell : area) {
    // Neighbouring chain cells share much of their blocks: (5, 5) and (6, 5) push 18 cells, of
    // which 12 remain once the duplicates are gone.
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      for (std::int32_t dx = -1; dx <= 1; ++dx) around.push_back(cell_moved_by(cell, {dx, dy}));
    }
  }
  sort_area_cells(around);
  area = std::move(around);
  // The widened collection takes units of every relation, unless the skill's relation is 0.
  area_unit_list units = collect_units(context, area, true);
  // `remove_flagged_units` only moves the units to keep to the front and answers the new end; the
  // erase does the actual removal.
  if ((context.skill.bytes[72] & 0x02u) != 0) units.erase(remove_flagged_units(units.begin(), units.end()), units.end());
  make_target_area_copy(context.result.records, context.aim, area, std::move(units));
}

// The area cells the units cover: those of units that are not neutral, else of any unit.
area_cell_list sided_unit_cells(const area_cell_list& area, const area_unit_list& units) {
  // The second pass, which counts neutral units as well, runs only when the first found no cell.
  for (const bool sided_only : {true, false}) {
    area_cell_list marks;
    for (const auto& unit : units) {
      if (sided_only && is_neutral_unit(*unit)) continue;
      for (const aim_cell_t cell : rect_cells(unit->area())) {
        if (cell_list_contains(area, cell)) marks.push_back(cell);
      }
    }
    // A cell that two units cover is listed once, so it weighs no more than another in the draw
    // that follows.
    if (!marks.empty()) return sorted_copy(std::move(marks));
  }
  return {};
}

// Narrows the area to one drawn cell, makes that cell the aim and records the units on it. With
// `sided_first` the draw is limited to cells under units, if there are such cells.
void random_cell_records(evaluation_context_t& context, const bool sided_first) {
  area_cell_list& area = context.result.area;
  // The drawn number is an index into this list, so the order must be fixed and free of duplicates
  // for one seed to give the same cell again.
  sort_area_cells(area);
  if (sided_first && area.size() > 1) {
    area_cell_list marks = sided_unit_cells(area, collect_units(context, area, false));
    if (!marks.empty()) area = std::move(marks);
  }
  if (area.size() > 1) {
    // Draws from a copy, which leaves the state in the target specification as it was: the same
    // state and the same area give the same cell. The copy first skips four steps, and changing
    // that number would change which cells are drawn.
    Xorshift::xorshift_t<64> copy = context.target.rng;
    copy.discard(4);
    const std::uint32_t i = Xorshift::xorshift64_below(copy, static_cast<std::uint32_t>(area.size()));
    // The braces copy the chosen cell before the assignment replaces the list it comes from.
    area = {area[i]};
  }
  // An empty area keeps the aim it had, and the record is made all the same.
  if (!area.empty()) context.aim = cell_rect(area.front());
  make_target_area_copy(context.result.records, context.aim, area, collect_units(context, area, false));
}

// ---- Every other kind ----

// The offsets the equipped pieces add through the actor's extra-offset passive, if any.
offset_list equipment_extra_offsets(evaluation_context_t& context, const std::int32_t kind) {
  // Needs a party actor, one of the two skill flags, the passive, and a target kind other than
  // aimed units; otherwise there are no extra offsets.
  unit::unit_t& actor = context.actor;
  const bool enabled = (context.skill.skill_flags5() & 0x80u) != 0 || (context.skill.skill_flags2() & 0x40u) != 0;
  if ((party_byte(actor) & 0x01u) == 0 || !enabled || kind == target_kind::aimed_units ||
      !actor.has_passive(extra_offsets_passive)) {
    return {};
  }
  const std::array<std::int32_t, 3> equipped = data::equipped_piece_ids(
      data::item_table(data::item_box::belongings), actor.info != nullptr ? actor.info->id() : 0);
  offset_list found;
  actor.test_passives(extra_offsets_passive, [&](const info::passiveinf_t& entry) {
    // Parameters 0 to 2 are conditions on the three equipped pieces: 0 accepts anything, a
    // positive number requires that piece and a negative one forbids it. An entry with 0, 7, -9
    // accepts any first piece, needs 7 as the second and refuses 9 as the third.
    for (int i = 0; i < 3; ++i) {
      const std::int32_t p = entry.param(i);
      const bool matches = p == 0 || (p > 0 && p == equipped[static_cast<std::size_t>(i)]) ||
                           (p < 0 && -static_cast<std::int64_t>(p) != equipped[static_cast<std::size_t>(i)]);
      if (!matches) return false;
    }
    found = target_shape_offsets(entry.param(3), context.facing, 0);
    // The first matching entry with a shape ends the walk; a match whose shape is empty lets later
    // entries have a turn.
    return !found.empty();
  });
  return found;
}

bool is_whole_floor_range(const std::int32_t kind) {
  switch (kind) {
    case target_kind::every_open_cell:
    case target_kind::open_cells_but_own:
    case target_kind::chain_cells:
    case target_kind::around_chain:
    case target_kind::player_and_chain:
    case target_kind::chain_units: return true;
    default: return false;
  }
}

// Kind 0 counts as a unit kind, in line with `target_kind_shape`, which gives it the every-unit
// shape.
bool is_unit_kind(const std::int32_t kind) {
  return kind == 0 || kind == target_kind::every_unit || kind == target_kind::aimed_units;
}

// The shape of the target kind (kind 0 takes the every-unit kind's shape).
offset_list target_kind_shape(const evaluation_context_t& context, const std::int32_t kind) {
  return target_shape_offsets(kind == 0 ? target_kind::every_unit : kind, context.facing, context.target_facing_mode);
}

// The aim cells of the indiscriminate cone: the area cells in the actor's facing, brought to the
// front by exchanges from both ends; every cell for the whole-floor ranges or when none lies there.
area_cell_list cone_aim_cells(evaluation_context_t& context) {
  area_cell_list& area = context.result.area;
  const stratum::grid_fpoint centre = stratum::grid_rect_center(context.actor.area());
  const std::int32_t facing = context.actor.dir;
  const auto in_facing = [&](const aim_cell_t cell) {
    const stratum::grid_fpoint point = stratum::grid_point_to_float(cell);
    return stratum::direction_of(static_cast<double>(point.x) - centre.x, static_cast<double>(point.y) - centre.y) ==
           facing;
  };
  // Partition from both ends: `front` stops at a cell outside the facing, `back` behind a cell
  // inside it, and the two change places. From out, in, out, in the first exchange gives in, in,
  // out, out, and `front` ends at 2, the number of cells in the facing. The order within each
  // group is not kept, and the result's area is left rearranged.
  std::size_t front = 0, back = area.size();
  for (;;) {
    while (front < back && in_facing(area[front])) ++front;
    while (front < back && !in_facing(area[back - 1])) --back;
    if (front >= back) break;
    std::swap(area[front], area[back - 1]);
    ++front;
  }
  // The exchanges above have happened even when every cell is returned, so these ranges also aim
  // in the rearranged order.
  if (is_whole_floor_range(context.request.kind) || front == 0) return area;
  return area_cell_list(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(front));
}

void cone_records(evaluation_context_t& context, const std::int32_t kind) {
  const area_cell_list aims = cone_aim_cells(context);
  if (is_unit_kind(kind)) {
    // `cone_aim_cells` has just put the area out of order, so the collection gets a sorted copy
    // while `aims` keeps the order for the records.
    const area_unit_list units = collect_units(context, sorted_copy(context.result.area), false);
    for (const aim_cell_t aim : aims) {
      const auto unit = std::find_if(units.begin(), units.end(), [&](const auto& u) { return rect_covers_cell(u->area(), aim); });
      if (unit != units.end()) add_record_of_rect(context, (*unit)->area(), {*unit});
    }
    return;
  }
  const offset_list offsets = target_kind_shape(context, kind);
  if (offsets.empty()) return;
  for (const aim_cell_t aim : aims) {
    area_cell_list area = shape_around(aim, offsets);
    extend_area(context, area);
    area_unit_list units = collect_units(context, area, false);
    // Unlike `record_for_aim_cell`, a cone aim gets its record even when no unit stands in its
    // area.
    make_target_area_at_cell(context.result.records, aim, std::move(area), std::move(units));
  }
}

void shaped_records(evaluation_context_t& context, const std::int32_t kind) {
  // Must come first: `extend_area` reads these offsets for the cone and for the ordinary shapes,
  // and the choice of branch below depends on whether there are some.
  context.extra_offsets = equipment_extra_offsets(context, kind);
  const evaluation_t& result = context.result;
  if (context.aim_anyway && context.indiscriminate && context.actor.has_passive(cone_passive) && !result.aims_unit &&
      !result.aims_line_end) {
    return cone_records(context, kind);
  }
  if (kind == target_kind::aimed_units) {
    area_unit_list units = collect_units(context, result.area, false);
    // The choice is stored in the context because `records_from_units` compares a single unit with
    // it. Only units touching the chosen aim are kept.
    context.aim = choose_aim(context);
    units.erase(keep_units_overlapping(units.begin(), units.end(), context.aim), units.end());
    return records_from_units(context, std::move(units));
  }
  // With extra offsets even the unit kinds go through the aim cells below, as only that path adds
  // the offsets to the area.
  if ((kind == 0 || kind == target_kind::every_unit) && context.extra_offsets.empty()) {
    return records_from_units(context, collect_units(context, result.area, false));
  }
  const offset_list offsets = target_kind_shape(context, kind);
  // A kind without a shape gives at most a bare aim without units.
  if (offsets.empty()) {
    if (context.aim_anyway) add_record_of_rect(context, choose_aim(context), {});
    return;
  }
  // A fixed aim replaces the range's area as the source of aim cells: {4, 4, 6, 6} gives four
  // aims.
  const area_cell_list aims = context.aim_fixed ? rect_cells(context.aim) : result.area;
  for (const aim_cell_t aim : aims) record_for_aim_cell(context, aim, offsets);
  // Fallback for a caller that wants an aim in any case: the shape is laid around each cell of the
  // chosen rectangle, and the record has an empty unit list.
  if (!context.result.records.empty() || !context.aim_anyway) return;
  const h_rect_t<int> chosen = choose_aim(context);
  area_cell_list area;
  for (const aim_cell_t cell : rect_cells(chosen)) {
    for (const aim_cell_t offset : offsets) area.push_back(cell_moved_by(cell, offset));
  }
  extend_rect_area(context, area);
  make_target_area(context.result.records, chosen, std::move(area), {});
}

}  // namespace

// Gathers the living units that meet the area and stand in the wanted relation to the actor, in
// the order the system lists them. The area must be sorted. Without a system the list is empty.
area_unit_list collect_units(const evaluation_context_t& context, const area_cell_list& area, const bool widen) {
  area_unit_list units;
  const unit::unit_t& actor = context.actor;
  if (actor.system == nullptr) return units;
  const std::int32_t kind = skill_relation(context.skill);
  // Widening has no effect on relation 0. The actor is left out by the skill's own relation, not
  // the widened one, so an indiscriminate skill meant for foes or neutral units does not turn on
  // its user.
  const std::int32_t relation = (widen || context.indiscriminate) && kind != 0 ? relation_kind::everyone : kind;
  const bool without_actor = context.indiscriminate && kind == relation_kind::foes_or_neutral;
  // Whether the unit meets the area at all comes first, and most units miss: a unit outside the
  // area's bounds cannot, else a bisection tells.
  h_rect_t<int> bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // These bounds hold the last cell itself, while a unit's right and bottom lie one past it, hence
  // the mix of <= and > below. For cells with x from 3 to 5, a unit over x 2 to 3 is out since 3
  // <= 3, and one starting at 6 is out since 6 > 5. An empty area keeps the reversed bounds, which
  // shut out every unit.
  for (const aim_cell_t cell : area) {
    bounds.left = std::min(bounds.left, cell.x);
    bounds.top = std::min(bounds.top, cell.y);
    bounds.right = std::max(bounds.right, cell.x);
    bounds.bottom = std::max(bounds.bottom, cell.y);
  }
  const auto outside_bounds = [&bounds](const h_rect_t<int>& rect) {
    return rect.right <= bounds.left || rect.left > bounds.right || rect.bottom <= bounds.top || rect.top > bounds.bottom;
  };
  for (const auto& [id, unit] : actor.system->units) {
    if (unit == nullptr || (without_actor && unit.get() == &actor)) continue;
    const h_rect_t<int> rect = unit->area();
    if (outside_bounds(rect) || !can_reach_rect(actor, rect, false, area)) continue;
    if (unit->hp_raw() < 1.0) continue;
    if (!is_meddling_unit(actor, *unit, relation)) continue;
    // The line test comes last, so it runs only for units that passed the others.
    if (context.line_check && !can_reach_rect(actor, rect, true, area)) continue;
    units.push_back(unit);
  }
  return units;
}

// Picks one cell of the area: the farthest from the actor when the range aims at a unit or a line
// end, else the nearest. A fixed aim is answered as it stands.
h_rect_t<int> choose_aim(const evaluation_context_t& context) {
  if (context.aim_fixed) return context.aim;
  const area_cell_list& area = context.result.area;
  if (area.size() == 1) return cell_rect(area.front());
  const stratum::grid_fpoint centre = stratum::grid_rect_center(context.actor.area());
  const bool far = context.result.aims_unit || context.result.aims_line_end;
  float best = far ? -FLT_MAX : FLT_MAX;
  area_cell_list ties;
  for (const aim_cell_t cell : area) {
    const stratum::grid_fpoint point = stratum::grid_point_to_float(cell);
    const float dx = point.x - centre.x, dy = point.y - centre.y;
    // The squared distance is enough to compare. Cells (1, 0), (0, 2) and (-1, 0) away from the
    // centre give 1, 4 and 1: the near choice has a tie of two, the far choice a single cell.
    const float d = dx * dx + dy * dy;
    if (far ? d > best : d < best) {
      best = d;
      ties.assign(1, cell);
    } else if (d == best) {
      ties.push_back(cell);
    }
  }
  // Happens for an empty area, where the aim set earlier stands.
  if (ties.empty()) return context.aim;
  if (ties.size() == 1) return cell_rect(ties.front());
  // The shared generator moves only on a real tie, so an extra call with tied cells shifts the
  // later draws made from it.
  return cell_rect(ties[xorshift128_next() % ties.size()]);
}

std::vector<std::int32_t> floor_object_kinds(const evaluation_context_t& context, const std::uint8_t own_rows_bit,
                                             const std::int32_t passive_kind) {
  std::vector<std::int32_t> kinds;
  // The flag decides the source: the skill's own rows, where parameter 0 is 0, or the actor's
  // passives, where parameter 0 names the skill. In both, parameter 2 must be 1 and parameter 1 is
  // the object kind.
  if ((context.skill.skill_flags1() & own_rows_bit) != 0) {
    const auto [first, last] = info::find_passive_info_range(context.skill.id());
    for (const info::passiveinf_t* row = first; row != last; ++row) {
      if (row->param(0) == 0 && row->param(2) == 1) kinds.push_back(row->param(1));
    }
  } else {
    context.actor.test_passives(passive_kind, [&](const info::passiveinf_t& entry) {
      if (entry.param(0) == context.skill.id() && entry.param(2) == 1) kinds.push_back(entry.param(1));
      return false;  // every entry is visited
    });
  }
  return kinds;
}

offset_list target_shape_offsets(const std::int32_t kind, const std::int32_t facing, const std::int32_t mode) {
  // The callee takes mode before facing, the reverse of this function; both are plain integers, so
  // a mix-up would compile.
  return find_range_offsets(kind, 1, mode, facing);
}

// Last step of the evaluation, after the area and aim are set. The `skill` member of the target
// holds a target kind here, possibly replaced by the target-kind passive, and not a skill id.
void build_candidate_records(evaluation_context_t& context) {
  switch (const std::int32_t kind = context.target.skill) {
    case target_kind::every_open_cell: return whole_area_records(context, false);
    case target_kind::floor_objects: return whole_area_records(context, true);
    case target_kind::around_chain: return around_chain_records(context);
    case target_kind::random_cell: return random_cell_records(context, false);
    case target_kind::random_side_cell: return random_cell_records(context, true);
    default: return shaped_records(context, kind);
  }
}

}  // namespace tovrane::battle::logic

// The first half of the target evaluation: the range request, the area with its first aim by the
// range kind, the aim rules of the range's flags, the line filter and the passive that changes
// the target kind; then the candidate records (candidates.cpp).
#include "battle/logic/targets/evaluation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_offsets.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/targets/evaluation_context.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/master_finds.h"
#include "data/state/tables/floor_state.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::battle::logic {
namespace {

using eval_cell = horizontal_t<int>;

// Range flags the aim rules read.
constexpr std::uint32_t aim_nearest_unit = 0x100;
constexpr std::uint32_t stop_at_blocking_unit = 0x2;
constexpr std::uint32_t aim_line_end = 0x4000;
constexpr std::uint32_t aim_far_edge = 0x2000;

// Passive kinds.
constexpr std::int32_t range_kind_passive = 0x6A;
constexpr std::int32_t target_kind_passive = 0x68;
constexpr std::int32_t floor_object_points_passive = 0xA4;

h_rect_t<int> one_cell_rect(const eval_cell cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }

bool rect_holds(const h_rect_t<int>& rect, const eval_cell cell) {
  return rect.left <= cell.x && cell.x < rect.right && rect.top <= cell.y && cell.y < rect.bottom;
}

// Squared distance, fit for comparing cells but not for use as a length.
float distance_from(const eval_cell cell, const stratum::grid_fpoint centre) {
  const stratum::grid_fpoint point = stratum::grid_point_to_float(cell);
  const float dx = point.x - centre.x, dy = point.y - centre.y;
  return dx * dx + dy * dy;
}

void sort_area(area_cell_list& area) {
  sort_pairs(area.begin(), area.end());
  area.erase(unique_pairs(area.begin(), area.end()), area.end());
}

const stratum::floor_t* floor_of(const unit::unit_t& actor) {
  return actor.system != nullptr ? actor.system->floor.floor.get() : nullptr;
}

// Without a floor each cell reads as the outside cell, so callers can look at its flag and kind
// without a null test.
const stratum::cell_t& floor_cell_at(const stratum::floor_t* floor, const eval_cell cell) {
  return floor != nullptr ? stratum::cell_at(*floor, cell) : stratum::outside_cell;
}

// ---- The range request ----

range_request_t make_range_request(const info::skillinf_t& skill, const range_request_t& range_override,
                                   unit::unit_t& actor) {
  // An override with a kind is taken whole; neither the skill's kind nor the range passive is
  // looked at.
  if (range_override.kind != 0) return range_override;
  // A skill that uses the actor's own reach takes kind and entries from the current attack record,
  // and the range passive does not apply to it.
  if (skill.attack_kind() == target_kind::own_reach) {
    return {actor.refresh_passive_flag().kind, actor.attack_kind86_entries(), false};
  }
  range_request_t request{skill.attack_kind(), {}, false};
  if (actor.has_passive(range_kind_passive)) {
    actor.test_passives(range_kind_passive, [&](const info::passiveinf_t& entry) {
      // Returning true ends the walk, so the first entry naming this skill decides and later ones
      // are ignored.
      if (entry.param(0) != skill.id()) return false;
      request.kind = entry.param(1);
      request.fixed_facing = entry.param(2) != 0;
      return true;
    });
  }
  // Looked up by the skill, so a kind replaced by the passive still goes with the skill's own
  // entries.
  request.status = actor.kind86_entries_for(&skill);
  return request;
}

// ---- Areas of the special range kinds ----

void open_cells_area(evaluation_context_t& context, const bool without_own_cells) {
  const stratum::floor_t* floor = floor_of(context.actor);
  if (floor == nullptr) return;
  const h_rect_t<int> own = context.actor.area();
  area_cell_list& area = context.result.area;
  for (std::int32_t y = 0; y < stratum::grid_height; ++y) {
    for (std::int32_t x = 0; x < stratum::grid_width; ++x) {
      if (floor_cell_at(floor, {x, y}).flag == 0) continue;
      // Leaves out the whole rectangle of the actor, not just its corner cell.
      if (without_own_cells && rect_holds(own, {x, y})) continue;
      area.push_back({x, y});
    }
  }
}

void marked_cells_area(evaluation_context_t& context) {
  data::floor_state_holder* holder = data::find_battle_state();
  if (holder == nullptr) return;
  // Indices count along the rows: in a grid 10 wide, index 23 is x = 23 % 10 = 3 and y = 23 / 10 =
  // 2. The count is kept in 64 bits so that the product cannot overflow.
  const std::int64_t width = stratum::grid_width, count = width * stratum::grid_height;
  for (const std::int32_t index : data::floor_state(*holder).marked_cells) {
    if (index >= 0 && index < count && width > 0) {
      context.result.area.push_back({static_cast<std::int32_t>(index % width), static_cast<std::int32_t>(index / width)});
    } else {
      // An index outside the grid is not dropped but becomes the no-cell mark; several of them
      // shrink to one when the area is sorted.
      context.result.area.push_back({stratum::grid_none, stratum::grid_none});
    }
  }
  sort_area(context.result.area);
}

void chain_area(evaluation_context_t& context, const bool with_player) {
  system_t* battle = context.actor.system;
  if (battle == nullptr) return;
  area_cell_list& area = context.result.area;
  if (with_player) {
    if (const std::shared_ptr<unit::unit_t> player = battle->player()) area.push_back({player->area().left, player->area().top});
  }
  const std::vector<eval_cell> cells = battle->chain_cells();
  area.insert(area.end(), cells.begin(), cells.end());
  // Also merges the player's cell with a chain cell at the same place.
  sort_area(area);
}

void chain_units_area(evaluation_context_t& context) {
  system_t* battle = context.actor.system;
  if (battle == nullptr) return;
  for (const std::shared_ptr<unit::unit_t>& unit : battle->chain_units_without(0x83)) {
    context.result.area.push_back({unit->area().left, unit->area().top});
  }
  sort_area(context.result.area);
}

// The points of the floor objects the counting entries name: (x + 0.5, 0, y + 0.5).
std::vector<D3DXVECTOR3> floor_object_points(evaluation_context_t& context) {
  const std::vector<std::int32_t> kinds = floor_object_kinds(context, 0x08u, floor_object_points_passive);
  std::vector<D3DXVECTOR3> points;
  system_t* battle = context.actor.system;
  if (battle == nullptr || kinds.empty()) return points;
  // The entries are read only after this refresh, and it is skipped when there is no kind to look
  // for.
  battle->cells.refresh();
  for (const std::int32_t kind : kinds) {
    for (const unit::cell_entry& entry : battle->cells.entries()) {
      if (entry.object == nullptr || entry.object->info == nullptr || entry.object->info->id() != kind) continue;
      const eval_cell at = entry.object->top_left();
      points.push_back(D3DXVECTOR3(static_cast<float>(at.x) + 0.5f, 0.0f, static_cast<float>(at.y) + 0.5f));
    }
  }
  return points;
}

// Aims at the one cell in the middle of the named floor objects. If there are no points or no
// usable sphere, the area stays empty and the aim stays where it was.
void floor_object_area(evaluation_context_t& context) {
  const std::vector<D3DXVECTOR3> points = floor_object_points(context);
  if (points.empty()) return;
  D3DXVECTOR3 centre{};
  float radius = 0.0f;
  // The points lie flat with y = 0, so the sphere's x and z are the cell's x and y.
  if (FAILED(D3DXComputeBoundingSphere(points.data(), static_cast<DWORD>(points.size()), sizeof(D3DXVECTOR3), &centre,
                                       &radius))) {
    return;
  }
  // The centre is a mean of cell points, inside the 32-bit grid; anything else is no sphere.
  const auto fits = [](const float v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f; };
  // Converting a float beyond the 32-bit range, or one that is not finite, to an integer would be
  // undefined, so such a centre is refused first.
  if (!fits(centre.x) || !fits(centre.z)) return;
  // The half added to each point makes truncation land on the middle cell: objects at x 2 and 4
  // give points 2.5 and 4.5, a centre of 3.5 and so cell 3.
  const eval_cell cell = {static_cast<std::int32_t>(std::trunc(centre.x)), static_cast<std::int32_t>(std::trunc(centre.z))};
  context.aim = one_cell_rect(cell);
  context.result.area = {cell};
  context.result.facing_free = true;
}

// ---- The aim rules of a table range ----

// The nearest unit's rectangle, or the farthest area cell when no unit counts.
void aim_at_nearest_unit(evaluation_context_t& context, const rangeinf_t& entry) {
  evaluation_t& result = context.result;
  // Set before the empty test, so `choose_aim` goes for far cells even when this range has no cell
  // at all.
  result.aims_unit = true;
  if (result.area.empty()) return;
  // Fixes whatever aim the rest of the function settles on, the farthest cell included.
  if (context.aim_anyway) context.aim_fixed = true;
  unit::unit_t& actor = context.actor;
  const stratum::grid_fpoint centre = stratum::grid_rect_center(actor.area());
  // With the blocking flag units of other relations count as well, so one of them standing nearer
  // can take the aim.
  const bool widen = (entry.flags & stop_at_blocking_unit) != 0 && skill_relation(context.skill) != 0;
  const auto aim_farthest = [&] {
    // The iterator can be dereferenced because an empty area has already returned.
    const auto far = farthest_cell(result.area.begin(), result.area.end(), centre);
    context.aim = one_cell_rect(*far);
  };
  area_unit_list units = collect_units(context, result.area, widen);
  if (units.empty()) return aim_farthest();
  // Kept in the context, so it outlasts this function and still holds while the records are built.
  // The units are gathered again because the first list was made without it; that list may be full
  // while the second is empty.
  context.scope = treat_meddling_as_usual();
  units = collect_units(context, result.area, widen);
  if (units.empty()) return aim_farthest();
  nearest_unit_first(units.begin(), units.end(), centre);
  const std::shared_ptr<unit::unit_t> nearest = units.front();
  context.aim = nearest->area();
  // The nearest unit came from the widened list and may not be a proper target of the skill. If it
  // fails the test with the skill's own relation, it stops the aim: its whole rectangle becomes
  // the fixed aim and no single cell is picked.
  if ((entry.flags & stop_at_blocking_unit) != 0 && !context.indiscriminate &&
      !in_cells_test(actor, *nearest, skill_relation(context.skill), context.line_check, result.area)) {
    context.aim_fixed = true;
    return;
  }
  bool walked = false;
  // A one-cell actor walks along its facing and aims at the first cell of the target it enters.
  // From (2, 5) with step (1, 0) towards {4, 4, 6, 6} it tests (2, 5) and (3, 5), then stops at
  // (4, 5). Its own cell is the first of the 20 tested, so the walk reaches 19 steps out.
  if (actor.size == 1) {
    const stratum::grid_offset step = stratum::dir_offset(context.facing);
    eval_cell at = {actor.area().left, actor.area().top};
    for (int i = 0; i < 20 && !walked; ++i) {
      if (rect_holds(context.aim, at)) {
        context.aim = one_cell_rect(at);
        walked = true;
      }
      at = {static_cast<std::int32_t>(static_cast<std::uint32_t>(at.x) + static_cast<std::uint32_t>(step.dx)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(at.y) + static_cast<std::uint32_t>(step.dy))};
    }
  }
  // For larger actors, or a target off the facing line: the target's cell nearest the actor's
  // centre. Among equal distances the first cell is taken, without a random draw.
  if (!walked) {
    const area_cell_list cells = rect_cells(context.aim);
    const auto nearest_cell = std::min_element(cells.begin(), cells.end(), [&](const eval_cell& a, const eval_cell& b) {
      return distance_from(a, centre) < distance_from(b, centre);
    });
    if (nearest_cell != cells.end()) context.aim = one_cell_rect(*nearest_cell);
  }
  // Reads the target kind as the caller gave it, since `apply_target_kind_passive` runs only after
  // the area is built.
  if (context.target.skill == target_kind::aimed_units) context.aim_fixed = true;
}

void aim_at_line_end(evaluation_context_t& context) {
  area_cell_list& area = context.result.area;
  if (area.empty()) return;
  context.result.aims_line_end = true;
  // Must precede the search below: in order of distance, the first closed cell cuts off itself and
  // everything farther out. With cells at distances 1 to 4 and the third closed, the aim is the
  // second.
  sort_cells_by_distance(area.begin(), area.end(), stratum::grid_rect_center(context.actor.area()));
  const stratum::floor_t* floor = floor_of(context.actor);
  const auto closed = std::find_if(area.begin(), area.end(), [&](const eval_cell& cell) {
    return floor_cell_at(floor, cell).flag == 0;
  });
  area.erase(closed, area.end());
  // When the very first cell is closed nothing is left: the aim keeps its earlier value and is not
  // fixed here, though the line-end mark is already set.
  if (area.empty()) return;
  context.aim = one_cell_rect(area.back());
  // The area shrinks to the end cell, so the records start from that cell alone.
  area = {area.back()};
  context.aim_fixed = true;
}

// Takes the farthest cell without looking at the floor, and unlike `aim_at_line_end` leaves the
// area whole.
void aim_at_far_edge(evaluation_context_t& context) {
  area_cell_list& area = context.result.area;
  if (area.empty()) return;
  const auto far = farthest_cell(area.begin(), area.end(), stratum::grid_rect_center(context.actor.area()));
  context.aim = one_cell_rect(*far);
  context.aim_fixed = true;
}

// Whether a wall stands strictly between the origin and a cell on one of its eight lines.
bool wall_between(const stratum::floor_t* floor, const eval_cell origin, const eval_cell cell) {
  const std::int64_t dx = std::int64_t{cell.x} - origin.x, dy = std::int64_t{cell.y} - origin.y;
  const std::int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (dx != 0 && dy != 0 && ax != ay) return false;  // on no straight line
  const std::int64_t n = std::max(ax, ay);
  const std::int64_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  // Both ends are left out: from (2, 2) to (5, 5) n is 3, so (3, 3) and (4, 4) are tested. For the
  // origin itself n is 0 and the answer is false.
  for (std::int64_t k = 1; k < n; ++k) {
    const eval_cell at = {static_cast<std::int32_t>(origin.x + k * sx), static_cast<std::int32_t>(origin.y + k * sy)};
    if (floor_cell_at(floor, at).kind == stratum::cell_wall) return true;
  }
  return false;
}

// Computer-controlled units aiming along rays do not aim through walls.
void apply_line_filter(evaluation_context_t& context) {
  unit::unit_t& actor = context.actor;
  const bool npc = (enemy_byte(actor) & 0x01u) != 0 || (party_byte(actor) & 0x02u) != 0;
  // Only range mode 1 is filtered, and only for units with the enemy bit or the second party bit.
  if (!npc || skill_range_mode(actor, &context.skill) != 1) return;
  // While the system has pending nodes alive, the area is left unfiltered.
  if (actor.system != nullptr && actor.system->pending_nodes_alive()) return;
  const stratum::floor_t* floor = floor_of(actor);
  const eval_cell origin = {actor.area().left, actor.area().top};
  std::erase_if(context.result.area, [&](const eval_cell& cell) {
    // The cell is tested by itself as well, because `wall_between` skips the end of the line.
    return floor_cell_at(floor, cell).kind == stratum::cell_wall || wall_between(floor, origin, cell);
  });
}

void table_range_area(evaluation_context_t& context) {
  unit::unit_t& actor = context.actor;
  const h_rect_t<int> own = actor.area();
  const range_request_t& request = context.request;
  // The entry depends on the width of the actor, so units of different size can get different
  // ranges for one kind. With no entry the area stays empty.
  rangeinf_t* entry = find_range(request.kind, own.right - own.left, request.status.empty() ? nullptr : &request.status);
  if (entry == nullptr) return;
  // The result does not depend on the facing when the entry has offsets but no list per facing, or
  // an empty first list.
  context.result.facing_free =
      entry->offsets != nullptr && (entry->offsets->by_facing == nullptr || (*entry->offsets->by_facing)[0].empty());
  // A fixed facing asked for by the range passive overrides the skill's own mode with 0.
  const std::int32_t mode = request.fixed_facing ? 0 : skill_range_mode(actor, &context.skill);
  offset_list offsets;
  make_range_offsets(offsets, entry, mode, context.facing);
  sort_distinct(offsets);
  // Counts only for an actor that holds another and is not held itself.
  const bool hugging = actor.hold != nullptr && actor.lock_held_by() == nullptr;
  context.result.area = range_cells(offsets, entry, actor.system, actor, own, hugging, 0, 0);
  sort_area(context.result.area);
  // The aim flags are tried in this order and the first one set decides. The wall filter applies
  // only to ranges with none of the three.
  if ((entry->flags & aim_nearest_unit) != 0) {
    aim_at_nearest_unit(context, *entry);
  } else if ((entry->flags & aim_line_end) != 0) {
    aim_at_line_end(context);
  } else if ((entry->flags & aim_far_edge) != 0) {
    aim_at_far_edge(context);
  } else {
    apply_line_filter(context);
  }
}

void build_area(evaluation_context_t& context) {
  switch (context.request.kind) {
    case target_kind::every_open_cell: open_cells_area(context, false); break;
    case target_kind::open_cells_but_own: open_cells_area(context, true); break;
    case target_kind::marked_cells: marked_cells_area(context); break;
    case target_kind::chain_cells: chain_area(context, false); break;
    case target_kind::player_and_chain: chain_area(context, true); break;
    case target_kind::chain_units: chain_units_area(context); break;
    // These last two cases return because they decide on `facing_free` themselves; leaving by
    // break would set it regardless.
    case target_kind::floor_objects: floor_object_area(context); return;
    default: table_range_area(context); return;
  }
  context.result.facing_free = true;
}

// An entry of the target-kind passive for the skill replaces the kind and its shape's mode.
void apply_target_kind_passive(evaluation_context_t& context) {
  unit::unit_t& actor = context.actor;
  if (!actor.has_passive(target_kind_passive)) return;
  actor.test_passives(target_kind_passive, [&](const info::passiveinf_t& entry) {
    if (entry.param(0) != context.skill.id()) return false;
    context.target.skill = entry.param(1);
    // The parameter is turned round: 0 gives mode 1, anything else mode 0. As in
    // `make_range_request`, the first entry naming the skill ends the walk.
    context.target_facing_mode = entry.param(2) == 0 ? 1 : 0;
    return true;
  });
}

}  // namespace

// Runs the steps in a fixed order, each reading what the former left in the context: the request
// selects the area, the area step sets the aim, the passive may then change the target kind, and
// the records are built from all of these.
evaluation_t evaluate_targets(const info::skillinf_t& skill, const range_request_t& range_override,
                              const bool line_check, unit::unit_t& actor, const std::int32_t facing,
                              const bool aim_anyway, const bool indiscriminate, const bool reach_filter,
                              const target_spec_t& target) {
  evaluation_context_t context{actor, skill};
  context.line_check = line_check;
  context.indiscriminate = indiscriminate;
  context.aim_anyway = aim_anyway;
  context.reach_filter = reach_filter;
  context.target = target;
  context.facing = facing;
  // The starting aim is the actor's own rectangle, which stands whenever no later step finds a
  // better one.
  context.aim = actor.area();
  context.request = make_range_request(skill, range_override, actor);
  build_area(context);
  apply_target_kind_passive(context);
  build_candidate_records(context);
  // Last resort: a caller that wants an aim in any case gets at least one record, with the current
  // aim and no units.
  if (context.result.records.empty() && aim_anyway) make_target_area_of_rect(context.result.records, context.aim, {});
  // The result is a member of the context, so it would be copied without the explicit move.
  return std::move(context.result);
}

// Kinds that would draw a cell or filter by floor objects, and kind 0, become the every-open-cell
// kind, so the evaluation covers the whole area in one record. Other kinds pass unchanged.
std::int32_t evaluated_target_kind(const info::skillinf_t& skill) {
  switch (const std::int32_t kind = skill.linked_skill_id()) {
    case 0:
    case target_kind::random_cell:
    case target_kind::random_side_cell:
    case target_kind::floor_objects: return target_kind::every_open_cell;
    default: return kind;
  }
}

evaluation_t evaluate_targets_at(const info::skillinf_t& skill, const target_spec_t& target, unit::unit_t& actor,
                                 const std::int32_t facing, const bool aim_anyway, const bool indiscriminate) {
  // Uses the target as given, with no range override and no reach filter.
  return evaluate_targets(skill, {}, skill_line_check(skill), actor, facing, aim_anyway, indiscriminate, false, target);
}

// Always wants an aim, is never indiscriminate and applies the reach filter. The seed is made from
// the target kind, not from the skill's id, and its state is a constant, so repeated evaluations
// start alike.
evaluation_t evaluate_skill_targets(const info::skillinf_t& skill, unit::unit_t& actor, const std::int32_t facing) {
  return evaluate_targets(skill, {}, skill_line_check(skill), actor, facing, true, false, true,
                          xorshift64_init(evaluated_target_kind(skill)));
}

}  // namespace tovrane::battle::logic

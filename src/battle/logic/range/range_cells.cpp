// Cutting a range's offsets down to the cells a unit on the floor reaches.
#include "battle/logic/range/range_cells.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_offsets.h"
#include "battle/logic/range/range_table.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {
namespace {

using grid_cell = horizontal_t<int>;

// Cells come from outside offsets: sums wrap as 32-bit values instead of overflowing.
grid_cell wrapped_step(const grid_cell& cell, std::int64_t dx, std::int64_t dy) {
  // The sum is taken in 64 bits and then cut to 32, so x = 2147483647 with dx = 1 gives
  // -2147483648.
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(cell.x + dx)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(cell.y + dy))};
}

std::uint64_t range_cell_key(const grid_cell& cell) {
  // Each coordinate passes through an unsigned 32-bit value first; otherwise a negative x would
  // sign-extend into the half that holds y. Cell (-1, 0) gives 0x00000000FFFFFFFF.
  return (std::uint64_t{static_cast<std::uint32_t>(cell.y)} << 32) | static_cast<std::uint32_t>(cell.x);
}

bool rect_holds_cell(const grid_cell& cell, const h_rect_t<int>& rect) {
  return rect.left <= cell.x && cell.x < rect.right && rect.top <= cell.y && cell.y < rect.bottom;
}

const stratum::cell_t& range_floor_cell(const stratum::floor_t* floor, const grid_cell& cell) {
  return floor != nullptr ? stratum::cell_at(*floor, cell) : stratum::outside_cell;
}
bool range_cell_open(const stratum::floor_t* floor, const grid_cell& cell) { return range_floor_cell(floor, cell).flag != 0; }

// Orders by y, then x. The sort must come first because std::unique removes only neighbouring
// repeats.
void sort_cells_in_rows(range_cell_list& cells) {
  const auto rows = [](const grid_cell& a, const grid_cell& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
  std::sort(cells.begin(), cells.end(), rows);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Nearest to the rectangle's centre first (32-bit float distances, NaN last); equal distances
// keep their order.
void sort_by_centre_distance(range_cell_list& cells, const h_rect_t<int>& rect) {
  const stratum::grid_fpoint centre = stratum::grid_rect_center(rect);
  std::vector<std::pair<float, grid_cell>> keyed;
  keyed.reserve(cells.size());
  for (const grid_cell& cell : cells) {
    const float dx = static_cast<float>(cell.x) - centre.x, dy = static_cast<float>(cell.y) - centre.y;
    keyed.push_back({dx * dx + dy * dy, cell});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // A plain less-than with NaN would break the strict weak ordering that std::stable_sort
    // requires. Here a number comes before NaN, and two NaNs count as equal.
    return std::isnan(b.first) ? !std::isnan(a.first) : a.first < b.first;
  });
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = keyed[i].second;
}

// The wall cells of the list at distance below 2 from the unit.
range_cell_list walls_beside(const range_cell_list& cells, const stratum::floor_t* floor, const h_rect_t<int>& rect) {
  // A one-cell unit takes a direct test of the 3 by 3 block around it, its own cell included;
  // larger rectangles go through rect_distance. The 64-bit widths and gaps cannot overflow, even
  // for wrapped cells.
  const bool single = std::int64_t{rect.right} - rect.left == 1 && std::int64_t{rect.bottom} - rect.top == 1;
  range_cell_list walls;
  for (const grid_cell& cell : cells) {
    const std::int64_t dx = std::int64_t{cell.x} - rect.left, dy = std::int64_t{cell.y} - rect.top;
    const bool near = single ? dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1
                             : rect_distance(cell, rect) < 2;
    if (near && range_floor_cell(floor, cell).kind == stratum::cell_wall) walls.push_back(cell);
  }
  return walls;
}

// The cells reached in straight steps, nearest first, cut at the first that is not: a cell
// passes when for some direction its neighbour is open and lies in the rectangle, or the cell
// beyond that neighbour is open too (and, when `connected`, the neighbour passed before it).
void keep_straight_steps(range_cell_list& cells, const stratum::floor_t* floor, const h_rect_t<int>& rect,
                         bool connected, bool first_cell_rule) {
  // The nearest-first order is what makes the cut work: a neighbour closer to the unit must
  // already be in `passed` when a farther cell asks for it, and the first failure ends the list.
  sort_by_centre_distance(cells, rect);
  std::unordered_set<std::uint64_t> passed;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    bool passes = false;
    for (std::int32_t direction = 0; direction < 8 && !passes; ++direction) {
      const stratum::grid_offset step = stratum::dir_offset(direction);
      const grid_cell neighbour = wrapped_step(cells[i], step.dx, step.dy);
      if (!range_cell_open(floor, neighbour)) continue;
      // For a unit on (0, 0) with `connected` set, (1, 0) passes because its neighbour (0, 0) lies
      // in the rectangle. Then (2, 0) passes through (1, 0), since (0, 0) beyond it is open and
      // (1, 0) has passed. The listed cell's own flag is not read, only those of the neighbour and
      // the cell beyond.
      passes = rect_holds_cell(neighbour, rect) ||
               (range_cell_open(floor, wrapped_step(neighbour, step.dx, step.dy)) &&
                (!connected || passed.contains(range_cell_key(neighbour))));
    }
    if (!passes) {
      // The own cell of a one-cell unit has no neighbour inside the rectangle, and nothing has
      // passed yet, so with `connected` it always fails as the first cell. The first-cell rule
      // then keeps that cell alone instead of emptying the list.
      const bool keep_first = i == 0 && first_cell_rule && connected && rect_holds_cell(cells[0], rect);
      // Everything from the failing cell on is dropped, even cells that would have passed later in
      // the list.
      cells.resize(keep_first ? 1 : i);
      return;
    }
    passed.insert(range_cell_key(cells[i]));
  }
}

// The listed cells connected to the unit through listed cells (8 neighbours), in row order. The
// flood starts from the unit's cells; with `take_first_inside` a first cell inside the
// rectangle is taken at once.
range_cell_list connected_to_unit(const range_cell_list& cells, const h_rect_t<int>& rect, bool take_first_inside) {
  std::unordered_map<std::uint64_t, std::size_t> listed;
  // Maps each cell to its index so the flood can look up neighbours by key; for a repeated cell
  // the first index stays.
  for (std::size_t i = 0; i < cells.size(); ++i) listed.emplace(range_cell_key(cells[i]), i);
  std::vector<bool> reached(cells.size(), false);
  std::deque<std::size_t> frontier;
  const auto reach = [&](std::size_t i) {
    // Marking a cell before it is queued lets it enter the frontier only once, which is what ends
    // the flood.
    if (reached[i]) return;
    reached[i] = true;
    frontier.push_back(i);
  };
  // Needed for a one-cell unit whose own cell is listed alone: no neighbour of that cell lies in
  // the rectangle, so the loop below would not start from it.
  if (take_first_inside && !cells.empty() && rect_holds_cell(cells[0], rect)) reach(0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::int32_t direction = 0; direction < 8; ++direction) {
      const stratum::grid_offset step = stratum::dir_offset(direction);
      // A start cell is one with a neighbour in the rectangle. The unit's own cells need not be
      // listed, and neither the floor nor walls are looked at here.
      if (rect_holds_cell(wrapped_step(cells[i], step.dx, step.dy), rect)) reach(i);
    }
  }
  while (!frontier.empty()) {
    const grid_cell from = cells[frontier.front()];
    frontier.pop_front();
    for (std::int32_t direction = 0; direction < 8; ++direction) {
      const stratum::grid_offset step = stratum::dir_offset(direction);
      const auto at = listed.find(range_cell_key(wrapped_step(from, step.dx, step.dy)));
      if (at != listed.end()) reach(at->second);
    }
  }
  range_cell_list kept;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (reached[i]) kept.push_back(cells[i]);
  }
  sort_cells_in_rows(kept);
  return kept;
}

// The room number of the rectangle's bottom row (its first room cell from the left, within the
// grid), -1 when that row has none: scanning the rows from the top, the last one decides.
std::int32_t unit_room(const stratum::floor_t* floor, const h_rect_t<int>& rect) {
  if (floor == nullptr || rect.bottom <= rect.top) return -1;
  // The bottom edge is exclusive, so a unit with top 3 and bottom 5 is judged by row 4.
  const std::int64_t row = std::int64_t{rect.bottom} - 1;
  if (row < 0 || row >= floor->tipH) return -1;
  // Columns are clamped to the grid. A rectangle wholly to one side leaves an empty span, and the
  // result is -1.
  const std::int64_t first = std::max<std::int64_t>(rect.left, 0), last = std::min<std::int64_t>(rect.right, floor->tipW);
  for (std::int64_t x = first; x < last; ++x) {
    const std::int32_t room = stratum::cell_at(*floor, {static_cast<int>(x), static_cast<int>(row)}).room;
    if (room > 0) return room;
  }
  return -1;
}

void keep_unit_room(range_cell_list& cells, const stratum::floor_t* floor, const h_rect_t<int>& rect) {
  // Only room numbers above 0 are returned, so -1 can stand for no room. In that case connection
  // to the unit replaces the room test, and the list comes back in row order.
  const std::int32_t room = unit_room(floor, rect);
  if (room == -1) {
    cells = connected_to_unit(cells, rect, false);
    return;
  }
  // This also removes walls added beside the unit when their room number differs from the unit's.
  std::erase_if(cells, [floor, room](const grid_cell& cell) { return range_floor_cell(floor, cell).room != room; });
}

// Whether a floor object whose kind is one of `kinds` lies on the cell.
bool holds_object_of_kinds(system_t& battle, const grid_cell& cell, const std::set<std::int32_t>& kinds) {
  const stratum::grid_no index = stratum::grid_index(cell);
  // A negative index names no grid cell, so nothing can lie there and the lookup is skipped.
  if (index < 0) return false;
  return battle.cells.find_at(index, [&kinds](const unit::lower_t& object) {
    // The wanted kinds are matched against the record's id(), not its type().
    return object.info != nullptr && kinds.contains(object.info->id());
  });
}

}  // namespace

// Runs in a fixed order: offsets become cells, the floor cut or the straight-step cut removes
// some, the walls beside the unit return, and the room and connection filters have the last word.
// Those filters run after the walls are added, so a wall must pass them too.
range_cell_list range_cells_on_floor(const offset_list& offsets, const rangeinf_t* entry,
                                     const stratum::floor_t* floor, const h_rect_t<int>& rect,
                                     std::optional<horizontal_t<int>> partner_cell, std::int32_t first_cell_rule) {
  range_cell_list cells;
  cells.reserve(offsets.size() + 1);
  for (const range_offset& offset : offsets) cells.push_back(wrapped_step({rect.left, rect.top}, offset.x, offset.y));
  if (partner_cell) cells.push_back(*partner_cell);
  sort_cells_in_rows(cells);
  const std::uint32_t flags = entry != nullptr ? entry->flags : 0u;
  // A missing entry has no flags, so its cells come back uncut in row order, whether or not they
  // lie on the floor.
  if ((flags & (range_flags::floor_cut | range_flags::straight_steps)) == 0) return cells;

  // The walls are picked from the full list beforehand, because either cut below may remove them.
  const range_cell_list walls = (flags & range_flags::near_walls) != 0 ? walls_beside(cells, floor, rect)
                                                                      : range_cell_list{};
  const bool connected = (flags & range_flags::connected) != 0;
  // When both cut flags are set, the straight-step cut is the one that runs.
  if ((flags & range_flags::straight_steps) == 0) {
    std::erase_if(cells, [floor](const grid_cell& cell) { return !range_cell_open(floor, cell); });
  } else {
    keep_straight_steps(cells, floor, rect, connected, first_cell_rule == 1);
  }
  cells.insert(cells.end(), walls.begin(), walls.end());
  // A wall that survived the cut is now listed twice; sorting in rows removes the repeat and also
  // fixes the order of cells at equal distance in the stable sort that follows.
  sort_cells_in_rows(cells);
  sort_by_centre_distance(cells, rect);
  if ((flags & range_flags::same_room) != 0) keep_unit_room(cells, floor, rect);
  // With the first-cell rule the flood looks at cells[0], so the order left by the steps above
  // decides which cell that is.
  if (connected) cells = connected_to_unit(cells, rect, first_cell_rule == 1);
  return cells;
}

range_cell_list range_cells(const offset_list& offsets, const rangeinf_t* entry, const system_t* battle,
                            const unit::unit_t& unit, const h_rect_t<int>& rect, bool linked,
                            std::int32_t first_cell_rule, std::int32_t partner_rule) {
  std::optional<horizontal_t<int>> partner_cell;
  // All three conditions must hold. The partner adds only its top-left cell, whatever its size,
  // and a link that has ended adds none.
  if (first_cell_rule == 1 && linked && partner_rule == 1) {
    if (const std::shared_ptr<unit::unit_t> partner = linked_unit(unit)) {
      const h_rect_t<int> area = partner->area();
      partner_cell = horizontal_t<int>{area.left, area.top};
    }
  }
  // Without a battle the floor is null, so each cell reads as the outside cell.
  const stratum::floor_t* floor = battle != nullptr ? battle->floor.floor.get() : nullptr;
  return range_cells_on_floor(offsets, entry, floor, rect, partner_cell, first_cell_rule);
}

range_cell_list range_cells_for(unit::unit_t& unit, std::int32_t range_id, const data::passive_counts_t* passives,
                                std::int32_t mode, std::int32_t facing, std::int32_t first_cell_rule,
                                std::int32_t partner_rule) {
  rangeinf_t* entry = find_range(range_id, unit.size, passives);
  offset_list offsets;
  make_range_offsets(offsets, entry, mode, facing);
  // The offsets are made distinct before they are moved to the unit's position.
  sort_distinct(offsets);
  return range_cells(offsets, entry, unit.system, unit, unit.area(), linked_without_record(unit), first_cell_rule,
                     partner_rule);
}

range_cell_list effect_range_cells(system_t* const battle, const std::int32_t range_id, const std::int32_t size,
                                   const std::int32_t direction, const h_rect_t<int>& origin,
                                   const std::set<std::int32_t>& object_kinds) {
  // The unsigned cast handles both ends at once: -1 becomes 4294967295 and, like 8 or more,
  // selects the facing-free shape.
  const std::int32_t facing = static_cast<std::uint32_t>(direction) < 8u ? direction : 8;
  const offset_list offsets = find_range_offsets(range_id, size, 0, facing);
  range_cell_list cells;
  cells.reserve(offsets.size());
  for (const range_offset& offset : offsets) {
    const grid_cell cell = wrapped_step({origin.left, origin.top}, offset.x, offset.y);
    // No floor, room or connection cut applies here. Without named kinds each offset yields a
    // cell; with named kinds and no battle the result is empty.
    if (object_kinds.empty() || (battle != nullptr && holds_object_of_kinds(*battle, cell, object_kinds)))
      cells.push_back(cell);
  }
  return cells;
}

range_cell_list reach_cells_for_facing(unit::unit_t& unit, std::int32_t mode, std::int32_t facing,
                                       std::int32_t first_cell_rule, std::int32_t partner_rule) {
  // The attack record's `kind` serves as the range id.
  const std::int32_t range_id = unit.refresh_passive_flag().kind;
  const data::passive_counts_t passives = unit.attack_kind86_entries();
  return range_cells_for(unit, range_id, &passives, mode, facing, first_cell_rule, partner_rule);
}

range_cell_list default_action_reach_cells(unit::unit_t& unit, std::int32_t first_cell_rule,
                                           std::int32_t partner_rule) {
  // Works like reach_cells_for_facing, but with the offsets of all facings joined and the mode
  // taken from the attack's skill. The entry is looked up once, so the flags that cut the cells
  // belong to the same range as the offsets.
  const unit::attack_record_t attack = unit.refresh_passive_flag();
  const std::int32_t mode = attack.skill_record != nullptr ? skill_range_mode(unit, attack.skill_record) : 0;
  const data::passive_counts_t passives = unit.attack_kind86_entries();
  rangeinf_t* entry = find_range(attack.kind, unit.size, &passives);
  return range_cells(all_facing_offsets(entry, mode), entry, unit.system, unit, unit.area(),
                     linked_without_record(unit), first_cell_rule, partner_rule);
}

}  // namespace tovrane::battle::logic

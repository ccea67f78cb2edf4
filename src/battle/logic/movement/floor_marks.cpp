/*
 * Collects the floor cells that movement steers around, as ascending lists of distinct grid
 * indices. trap_cells reads them from the battle's refreshed cell index and neutral_unit_cells
 * from its unit map; covers_listed then looks up a rectangle's cells in the trap list by binary
 * search, which relies on that order.
 */
#include "battle/logic/movement/floor_marks.h"

#include <algorithm>

#include "battle/logic/meddling/relation.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

void sort_distinct(std::vector<std::int32_t>& cells) {
  std::ranges::sort(cells);
  // std::unique drops adjacent repeats only, hence the sort before it: 7, 3, 7 becomes 3, 7, 7 and
  // then 3, 7.
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace

std::vector<std::int32_t> trap_cells(system_t& battle) {
  battle.cells.refresh();
  std::vector<std::int32_t> cells;
  for (const unit::cell_entry& entry : battle.cells.entries()) {
    const unit::lower_t* object = entry.object.get();
    if (object == nullptr || object->info == nullptr || entry.cell < 0) continue;
    const std::int32_t id = object->info->id();
    if (id == avoided_object_a || id == avoided_object_b) cells.push_back(entry.cell);
  }
  sort_distinct(cells);
  return cells;
}

bool covers_listed(system_t& battle, const h_rect_t<int>& rect) {
  const std::vector<std::int32_t> cells = trap_cells(battle);
  if (cells.empty()) return false;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int32_t x = rect.left; x < rect.right; ++x) {
      // A negative index marks no usable cell and is skipped.
      const std::int32_t cell = stratum::grid_index_xy(x, y);
      if (cell >= 0 && std::ranges::binary_search(cells, cell)) return true;
    }
  }
  return false;
}

std::vector<std::int32_t> neutral_unit_cells(const system_t& battle) {
  std::vector<std::int32_t> cells;
  for (const auto& [id, unit] : battle.units) {
    if (unit == nullptr || !is_neutral_unit(*unit)) continue;
    const h_rect_t<int> area = unit->area();
    // A larger unit still adds one cell, not its whole rectangle.
    const std::int32_t cell = stratum::grid_index_xy(area.left, area.top);
    if (cell >= 0) cells.push_back(cell);
  }
  sort_distinct(cells);
  return cells;
}

}  // namespace tovrane::battle::logic

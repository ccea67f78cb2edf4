// The battle system's cell lists of blocking units and barriers, the floor's open cells, and the
// search for the floor's exit among the traps: members of `system_t` (battle/system/system.h) defined beside the units
// and floor objects they read.
#include <algorithm>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle {
namespace {

// Unit records whose floor objects are barriers.
constexpr std::int32_t barrier_record_low = 1015, barrier_record_high = 1016;
// The trap class of exits (the 32-bit field at byte 20 of their record).
constexpr std::int32_t exit_trap_class = 2;
// The kind a found exit answers.
constexpr std::int32_t exit_kind = 4;

// The grid index the floor objects are keyed by; -1 outside the grid.
std::int32_t cell_of_point(const horizontal_t<int> point) { return stratum::grid_index(point); }

}  // namespace

const std::vector<std::int32_t>& system_t::blocking_unit_cells() {
  if (!blocking_cells) {
    std::vector<std::int32_t> found;
    for (const auto& [id, unit] : units) {
      if (unit && unit->info != nullptr && (unit->info->flags3() & 0x02) != 0) {
        found.push_back(cell_of_point({unit->area().left, unit->area().top}));
      }
    }
    std::sort(found.begin(), found.end());
    blocking_cells = std::move(found);
  }
  return *blocking_cells;
}

bool system_t::rect_has_barrier(const h_rect_t<int>& rect) {
  if (!barrier_cells) {
    std::vector<std::int32_t> found;
    cells.refresh();
    for (const unit::cell_entry& entry : cells.entries()) {
      const std::int32_t record = entry.object && entry.object->base_info != nullptr ? entry.object->base_info->id() : 0;
      if (record == barrier_record_low || record == barrier_record_high) found.push_back(entry.cell);
    }
    std::sort(found.begin(), found.end());
    barrier_cells = std::move(found);
  }
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int32_t x = rect.left; x < rect.right; ++x) {
      if (std::binary_search(barrier_cells->begin(), barrier_cells->end(), cell_of_point({x, y}))) return true;
    }
  }
  return false;
}

floor_exit_t system_t::find_floor_exit(const floor_exit_criteria_t& criteria) {
  floor_exit_t found{nullptr, criteria.kind, criteria.type, criteria.value, criteria.flag};
  bool second_taken = false;
  cells.refresh();
  for (const unit::cell_entry& entry : cells.entries()) {
    const auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(entry.object);
    if (!trap || trap->base_info == nullptr || trap->base_info->equip_classes() != exit_trap_class) continue;
    const auto type = static_cast<std::uint32_t>(trap->no);
    const bool final_exit = type == 0x80000003u || type == 0x80000005u || type == 0x80000007u;
    const bool taken = final_exit || type == 0x80000002u || (type == 0x80000001u && !second_taken);
    if (!taken) continue;
    second_taken = second_taken || type == 0x80000002u;
    found.trap = trap;
    found.kind = exit_kind;
    found.type = trap->no;
    if (final_exit) break;
  }
  return found;
}

std::vector<std::int32_t> system_t::floor_cells(const std::int32_t kind,
                                                const std::optional<h_rect_t<int>>& outside) const {
  std::vector<std::int32_t> cells;
  const stratum::floor_t* const map = floor.floor.get();
  if (map == nullptr) return cells;
  for (std::int32_t y = 0; y < stratum::grid_height; ++y) {
    for (std::int32_t x = 0; x < stratum::grid_width; ++x) {
      const stratum::cell_t& cell = stratum::cell_at(*map, {x, y});
      if (cell.flag == 0 || cell.kind == stratum::cell_wall || (kind != 0 && cell.kind != kind)) continue;
      if (outside && x >= outside->left && x < outside->right && y >= outside->top && y < outside->bottom) continue;
      cells.push_back(stratum::grid_index({x, y}));
    }
  }
  return cells;
}

}  // namespace tovrane::battle

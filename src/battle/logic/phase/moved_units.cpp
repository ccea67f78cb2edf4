// The position snapshot of a step of the computer-controlled units and the units that moved.
#include "battle/logic/phase/moved_units.h"

#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

std::int32_t unit_cell_index(const unit::unit_t& unit) {
  const h_rect_t<int> area = unit.area();
  return static_cast<std::int32_t>(stratum::grid_index_xy(area.left, area.top));
}

void refresh_position_snapshot(position_snapshot_t& snapshot, const system_t& system) {
  // Emptied before the early return, so units queued before this step are not reported even when
  // the entries are kept.
  moved_unit_list().clear();
  // The version covers the unit map, not positions: kept entries hold the cells last stored by
  // collect_moved_units.
  if (system.units_version != 0 && snapshot.version == system.units_version) return;
  snapshot.version = system.units_version;
  snapshot.entries.clear();
  snapshot.entries.reserve(system.units.size());
  for (const auto& [id, unit] : system.units) {
    if (!unit) continue;
    // The entry holds the unit weakly, so a snapshot does not keep a removed unit alive.
    snapshot.entries.push_back({unit, unit_cell_index(*unit)});
  }
}

position_snapshot_t take_position_snapshot(const system_t& system) {
  position_snapshot_t snapshot;
  refresh_position_snapshot(snapshot, system);
  return snapshot;
}

moved_units_t collect_moved_units(position_snapshot_t& snapshot) {
  moved_units_t moved;
  for (position_entry_t& entry : snapshot.entries) {
    std::shared_ptr<unit::unit_t> unit = entry.unit.lock();
    if (!unit) continue;
    const std::int32_t cell = unit_cell_index(*unit);
    if (cell == entry.cell) continue;
    // Copied first, because the assignment below moves the pointer away before it evaluates the
    // key.
    const std::int32_t id = unit->id;
    moved[id] = {std::move(unit), entry.cell};
    // The next collection then measures from here and does not report the same move twice.
    entry.cell = cell;
  }
  for (const std::weak_ptr<unit::unit_t>& queued : moved_unit_list()) {
    std::shared_ptr<unit::unit_t> unit = queued.lock();
    // A unit found by the first loop keeps its true old cell, and a unit queued twice is entered
    // once.
    if (!unit || moved.contains(unit->id)) continue;
    const std::int32_t cell = unit_cell_index(*unit);
    const std::int32_t id = unit->id;
    moved.emplace(id, moved_unit_t{std::move(unit), cell});
  }
  moved_unit_list().clear();
  return moved;
}

}  // namespace tovrane::battle::logic

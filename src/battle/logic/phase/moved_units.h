// Which units moved during a step of the computer-controlled units: a snapshot of every unit's
// cell before the step, and after it the units whose cell changed, with their old cells, joined
// by the units the effects queued for a view refresh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tovrane::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace tovrane::battle

namespace tovrane::battle::logic {

struct position_entry_t {
  std::weak_ptr<unit::unit_t> unit;
  std::int32_t cell = -1;  // x + y * grid width of the unit's area's top-left cell; -1 off the grid
};

struct position_snapshot_t {
  std::int32_t version = 0;  // the unit map's version the entries were taken at; 0 not yet taken
  std::vector<position_entry_t> entries;  // one per unit of the map, in map order
};

struct moved_unit_t {
  std::shared_ptr<unit::unit_t> unit;
  std::int32_t old_cell = -1;
};
// Keyed by unit id, so the refreshes that follow run in the same order on every replay of a
// battle (an order by address would follow the heap).
using moved_units_t = std::map<std::int32_t, moved_unit_t>;

// The unit's cell index on the current grid, -1 off it.
std::int32_t unit_cell_index(const unit::unit_t& unit);

// Empties the moved-unit list, then rebuilds the entries from the system's units when their map
// changed since they were taken (a map whose version was never raised is always rebuilt).
void refresh_position_snapshot(position_snapshot_t& snapshot, const system_t& system);
position_snapshot_t take_position_snapshot(const system_t& system);
// The units whose cell differs from their entry (with the entry's cell, which then takes the
// new one), then the queued units not yet among them (with their present cell). Gone units are
// skipped; the moved-unit list is emptied.
moved_units_t collect_moved_units(position_snapshot_t& snapshot);

}  // namespace tovrane::battle::logic

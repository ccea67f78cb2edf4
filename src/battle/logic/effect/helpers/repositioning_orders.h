// The orderings the repositioning, the combining and the equipment drop take their units and
// cells in, and the unit look-up by cell of the repositioning. Sorts called unstable here leave
// equal elements in no defined order; the direction sort keeps the input order of equal keys.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/logic/targets/target_area.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// What the repositioning keeps of an allied unit it may move. It owns nothing.
struct valet_slot_t {
  unit::unit_t* unit = nullptr;
  std::int32_t facing = 0;  // before the move
  std::int32_t x = 0;       // the cell before the move
  std::int32_t y = 0;
  std::uint8_t moved = 0;  // 1 once the unit has its new cell
  std::uint8_t held = 0;   // 1 when something held the unit as the list was made
};

// A cell the equipment drop considers: the cell and its distance, the sort key.
struct drop_cell_t {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t distance = 0;
};

// The first entry of the map (key order) with a unit whose area covers the cell; the end when
// there is none.
unit_map_t::const_iterator find_unit_on_cell(const unit_map_t& units, horizontal_t<int> cell);

// The ally order of the slots' units (`ally_order_before`); a slot without a unit counts as a
// unit of no ally order (0x7FFFFFFF, no flag).
bool valet_slot_less(const valet_slot_t& a, const valet_slot_t& b);
// Sorts by `valet_slot_less` (unstable).
void sort_valet_slots(std::vector<valet_slot_t>& slots);

// Sorts the cells (unstable) across the facing, from the facing unit's left hand to its right
// hand; a diagonal facing breaks ties along its other axis. A facing outside 0..7 leaves them.
void sort_cells_for_facing(std::vector<horizontal_t<int>>& cells, std::int32_t facing);

// The repositioning's ring order round its centre (nearest ring first, then by angle from the
// reference); the caller binds centre and reference angle into it.
using cell_less = std::function<bool(const horizontal_t<int>&, const horizontal_t<int>&)>;
// Sorts the cells (unstable) by `less`.
void sort_cells_around(std::vector<horizontal_t<int>>& cells, const cell_less& less);

// The repositioning's direction key of a cell (0..7 seen from its centre and facing); the caller
// binds centre and facing into it.
using cell_key = std::function<std::int32_t(const horizontal_t<int>&)>;
// Sorts the cells by ascending key, keeping the input order of equal keys.
void stable_sort_cells_by_direction(std::vector<horizontal_t<int>>& cells, const cell_key& key);

// Sorts the units (unstable) by the id at the head of their unit record, ascending; a unit
// without a record counts as id 0.
void sort_units_by_info_id(std::vector<unit::unit_t*>& units);

// Sorts the drop cells (unstable) by distance, ascending.
void sort_drop_cells(std::vector<drop_cell_t>& cells);

}  // namespace tovrane::battle::logic

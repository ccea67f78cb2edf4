// The candidate areas of the target evaluation and the helpers it runs on their cell and unit
// lists: row order (sort, unique, binary search), the farthest cell and the nearest unit from a
// point, the split of cells by facing, the overlap and flag screens on units, and the searches of
// the battle system's unit map.
//
// Distances are squared Euclidean distances in single precision; a cell or unit off the floor
// (0x80000000) measures NaN. Sorts and minimum searches order NaN after every number, so such an
// entry comes last and never displaces a number.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

using area_cell_list = std::vector<horizontal_t<int>>;
using area_unit_list = std::vector<std::shared_ptr<unit::unit_t>>;
using area_cell_iter = area_cell_list::iterator;
using area_unit_iter = area_unit_list::iterator;

// One candidate of the target evaluation: its rectangle, its cells and the units inside it.
struct target_area_t {
  h_rect_t<int> area{};
  area_cell_list cells;
  area_unit_list units;
};
using target_area_list = std::vector<target_area_t>;

// The builders append the new record and answer it; the lists handed over are left empty.
target_area_t& make_target_area(target_area_list& areas, const h_rect_t<int>& rect, area_cell_list&& cells,
                                area_unit_list&& units);
target_area_t& make_target_area_copy(target_area_list& areas, const h_rect_t<int>& rect, const area_cell_list& cells,
                                     area_unit_list&& units);
// The cells of a rectangle, row by row.
area_cell_list rect_cells(const h_rect_t<int>& rect);
// Every cell of the rectangle, in row order.
target_area_t& make_target_area_of_rect(target_area_list& areas, const h_rect_t<int>& rect, area_unit_list&& units);
// The one-cell rectangle of the cell.
target_area_t& make_target_area_at_cell(target_area_list& areas, horizontal_t<int> cell, area_cell_list&& cells,
                                        area_unit_list&& units);

// Row order: y, then x.
bool row_order_less(const horizontal_t<int>& a, const horizontal_t<int>& b);
void sort_pairs(area_cell_iter first, area_cell_iter last);
// Removes adjacent repeats of a sorted range; answers the new end.
area_cell_iter unique_pairs(area_cell_iter first, area_cell_iter last);
// The first cell of a sorted range not before the key.
area_cell_list::const_iterator binary_search_pairs(area_cell_list::const_iterator first,
                                                   area_cell_list::const_iterator last, horizontal_t<int> key);
// Whether a sorted list holds the key.
bool cell_list_contains(const area_cell_list& cells, horizontal_t<int> key);

// The cell farthest from the point; the first of equally far cells wins; `last` when empty.
area_cell_iter farthest_cell(area_cell_iter first, area_cell_iter last, stratum::grid_fpoint point);
// Removes, keeping order, the cells the straight-line test from the origin rejects.
using straight_line_test = std::function<bool(horizontal_t<int> origin, horizontal_t<int> cell)>;
area_cell_iter remove_blocked_cells(area_cell_iter first, area_cell_iter last, horizontal_t<int> origin,
                                    const straight_line_test& passes);
// Moves first the cells whose direction from the point is the unit's facing; answers the boundary.
// The point's own cell has no direction. The order inside each group is not kept.
area_cell_iter partition_cells_by_facing(area_cell_iter first, area_cell_iter last, horizontal_t<int> point,
                                         const unit::unit_t& unit);
// Sorts by distance from the point (not stable).
void sort_cells_by_distance(area_cell_iter first, area_cell_iter last, stratum::grid_fpoint point);

// Brings to the front the unit whose area centre is nearest the point (the first of equally near
// units); the caller keeps only the front.
void nearest_unit_first(area_unit_iter first, area_unit_iter last, stratum::grid_fpoint point);
// Keeps, in order, the units whose area overlaps the rectangle; answers the new end.
area_unit_iter keep_units_overlapping(area_unit_iter first, area_unit_iter last, const h_rect_t<int>& rect);
// Removes, keeping order, the player's unit (side bit 0); empty references stay.
area_unit_iter remove_flagged_units(area_unit_iter first, area_unit_iter last);

using unit_map_t = std::map<std::int32_t, std::shared_ptr<unit::unit_t>>;
using unit_filter = std::function<bool(unit::unit_t&)>;
// The first entry holding a unit the filter accepts; the end when none does.
unit_map_t::const_iterator find_unit_matching(const unit_map_t& units, const unit_filter& accepts);
// The same, the unit's area also overlapping the reference's grown by max(0, margin) cells.
unit_map_t::const_iterator find_unit_matching_near(const unit_map_t& units, const unit_filter& accepts,
                                                   const unit::unit_t& reference, std::int32_t margin);

}  // namespace tovrane::battle::logic

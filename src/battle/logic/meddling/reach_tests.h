// The reach test of the meddling check: does a rectangle lie on a cell of an area, and can the
// actor reach it in a straight line; and the gathering of hidden units' cells for an `ON_CELLS`
// scope.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// Cells sorted by y, then x, without duplicates (the order `can_reach_rect` bisects in).
using meddling_area_t = std::vector<horizontal_t<int>>;
// The cells put into that order.
meddling_area_t sorted_meddling_area(std::vector<horizontal_t<int>> cells);

struct hidden_cells_request_t {
  bool force = false;  // take the unit's cells even when it is not hidden
  std::deque<stratum::grid_no> cells;
};
// Appends the index of every cell of the unit's rectangle, row by row (-1 for a cell outside
// the grid); without `force` only for a hidden unit.
void add_hidden_unit_cells(hidden_cells_request_t& request, const unit::unit_t& unit);

// Some cell of `rect` lies in the (sorted) area and, with the line check, the actor reaches it:
// from a passage along the rows or columns that cover it, when touching, or along an exact
// diagonal of open cells; from a room any room target, a passage target judged from its side.
bool can_reach_rect(const unit::unit_t& actor, const h_rect_t<int>& rect, bool line_check,
                    const meddling_area_t& area);

}  // namespace tovrane::battle::logic

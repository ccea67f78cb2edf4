// Keeping a multi-cell unit's area in step with its figure. The logic never reads the
// presentation: the figure's position (in cell units) comes from the caller.
#pragma once

#include <functional>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Told the unit and its area before the move.
using relocated_t = std::function<void(unit::unit_t&, const h_rect_t<int>& old_area)>;

// A unit covering more than one cell moves its area's corner to the cell of the area nearest to
// `figure` (cells in row order, smallest squared distance, the first such cell); when the corner
// changes the area moves with its size kept and `moved` is told. A one-cell unit, a figure of
// NaN, an unplaced unit and an area wider or taller than 64 cells stay. Answers whether the unit moved.
bool relocate_unit(unit::unit_t& unit, stratum::grid_fpoint figure, const relocated_t& moved);

// `relocate_unit` writing the new area into the act action: the user's area when the unit is
// the action's user, else the area of the unit's subject, else the action's map of moving
// figures (a new entry keeps the old area; an entry already there takes the new one). The unit
// is then queued as moved (whether it moved or not).
bool relocate_unit_in_act(act::action_t& action, unit::unit_t& unit, stratum::grid_fpoint figure);

}  // namespace tovrane::battle::logic

// Keeping a multi-cell unit's area in step with its figure (the logic never reads the
// presentation: the figure's position, in cell units, comes from the caller), and a unit's area
// origin with its move to another cell.
#pragma once

#include <functional>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class object_t;
class unit_t;
}

namespace tovrane::battle::logic {

// The top-left cell of the unit's or floor object's area.
horizontal_t<int> area_origin(const unit::object_t& object);
// Moves the unit's area so that its top-left cell is `cell`, its size kept.
void move_area_to(unit::unit_t& unit, horizontal_t<int> cell);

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

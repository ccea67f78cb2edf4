// The view a unit looks at the floor with when the player points at it: its own sight, made
// sightless (only what lies within its range) while it stands in a passage.
#pragma once

#include "battle/unit/unit.h"

namespace tovrane::battle {

// The unit's sight, with `whole_floor` set while the cell under it is a passage.
unit::sight_t move_rule_of_unit(unit::unit_t& unit);

}  // namespace tovrane::battle

// The suborder of one unit joining the acting unit in a combination: the joining unit's figure
// turns toward the acting unit's and is carried onto it. The combine effect appends one per
// joining unit, in the order in which they join.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/suborders/suborders.h"
#include "battle/gameid.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

// The direction (0 to 7) from the centre of the joining unit's area to the centre of the acting
// unit's: atan2(dy, dx) + pi/2 by `angle_to_direction`; -1 when the centres coincide or an area
// is off the floor.
std::int32_t combine_direction(const h_rect_t<int>& joining, const h_rect_t<int>& acting);

// The suborder with the seven numbers in order (joining unit, its information id, direction,
// the acting unit's facing, the acting unit, its information id, the per-unit value); the held
// reference and the owned end record are moved in, leaving the sources empty.
std::unique_ptr<act::combine_t> make_combine(gameid::UNIT_ID joining, std::int32_t joining_info,
                                             std::int32_t direction, std::int32_t facing, gameid::UNIT_ID acting,
                                             std::int32_t acting_info, std::int32_t value,
                                             std::shared_ptr<void>&& held,
                                             std::unique_ptr<act::combine_ends_t>&& ends);

}  // namespace tovrane::battle::logic

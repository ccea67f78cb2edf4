// The sums behind the movement parts: how long a step holds, how long the user's move takes and
// how long a blow drives a unit. The parts themselves are declared with the others in parts.h.
#pragma once

#include <cstdint>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::act {

class pre_unit_t;
struct timing_t;

// Seconds between stepping out and stepping back: the anchor's moment (1: the approach plus
// moment 3; 2: moment 4; 3: moment 5; other: moment 7) plus `offset`, no later than moment 7,
// counted from `moment` and never negative.
double step_hold_seconds(std::int32_t anchor, double offset, const timing_t& timing, double moment);
// The user's walk from `from` to `to`: half a second per five cells between the centres; 0 when
// that is not positive (or no number).
double walk_seconds(const h_rect_t<int>& from, const h_rect_t<int>& to);
// When the user's move ends by `style` (0: at once; 1: moment 1; 2: moment 3; 3: moment 4; 4:
// moment 5; 5 and above: moment 7) plus `pace`, no later than moment 7, counted from `moment`
// and never negative.
double user_move_seconds(std::int32_t style, double pace, const timing_t& timing, double moment);
// A blow's slide between the first cells of two areas: the distance (its cube root when
// `cube_root`) times `cell_time` as a 4-byte real.
double blow_seconds(const h_rect_t<int>& from, const h_rect_t<int>& to, double cell_time, bool cube_root);
// The extra time a blow in `direction` takes: `knock` times 0.05 s for a direction 0 to 7.
double blow_direction_bonus(float knock, std::int32_t direction);
// Whether the unit's first cell changed in the action.
bool unit_moved(const pre_unit_t& unit);
// Where a falling user drops (`target`, the target area's centre) and settles (`home`, the
// centre of its end area), in 4-byte reals with unset coordinates as no number; both moved back
// by half the user's size when it has a master record.
struct fall_points_t {
  stratum::grid_fpoint home;
  stratum::grid_fpoint target;
};
fall_points_t fall_points(const pre_unit_t& user, const h_rect_t<int>& target_area);
// The unit's size in cells: the width of its area when it has a master record, else 1.
std::int32_t unit_size(const pre_unit_t& unit);

}  // namespace tovrane::battle::act

// The motion table and the small geometry helpers the battle presentation and logic share:
// angle wrapping and the yaw-pitch-distance matrix and point.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx9_math.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

// An animation request of a motion code: the animation, the face option and the face-fixed
// flag passed to the puppet. The code itself is the request's priority.
struct motion_entry_t {
  string_t name;
  std::int32_t option = -1;
  bool fixed = false;
};

// Motion codes with an animation of their own.
inline constexpr std::int32_t motion_stand = 1;
inline constexpr std::int32_t motion_freeze = 4;
inline constexpr std::int32_t motion_hug = 5;
inline constexpr std::int32_t motion_run = 111;

// The entry of a code; codes without animation (0, 112 and above, negative ones) give the
// empty entry. Built once; looking up allocates nothing.
const motion_entry_t& motion_code_name(std::int32_t code);

// `value` wrapped into [0, period): NaN for a NaN argument or an infinite period, 0 for a
// period of 0 or less, 0 for -infinity and the period for +infinity.
float wrap_to_period(float period, float value);

// The yaw that faces direction `direction` (0 to 7, clockwise from up): atan2(dy, dx) + pi/2 of
// its grid offset; NaN for any other value.
float direction_angle(std::int32_t direction);

// Translation(0, 0, distance), then turned by the pitch about X and the yaw about Y (row
// vectors); each step only when its value is not 0.
D3DXMATRIX rotation_matrix(float yaw, float pitch, float distance);
// The point at `distance` in the direction (yaw, pitch), given as (yaw, pitch, distance).
D3DXVECTOR3 polar_point(const D3DXVECTOR3& yaw_pitch_distance);

}  // namespace tovrane::Interface

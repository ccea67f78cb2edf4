// The bodies of the script functions that direct the battle camera during a scene on a floor:
// onto the bosses or the player, with optional view angles, distance, field of view and a light,
// and back onto the player, undoing what the last look changed. Both push their commands on the
// facade's main chain after the presentation already queued (nothing without a facade) and never
// wait. Main thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/d3d9/d3d9.h"

namespace tovrane::core {
class has_3d_t;
}  // namespace tovrane::core

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::visit {

// What a look at the bosses or the player takes after its target mode, as the script passes it;
// NaN means "not given".
struct look_request_t {
  static constexpr float none = std::numeric_limits<float>::quiet_NaN();
  // Player mode: the target's world x, z and height replaced. Boss mode: `x` and `height` are
  // added to the bosses' centre in cells (column and row); `z` is not read.
  float x = none;
  float z = none;
  float height = none;
  // The view: the two angles in degrees and the distance; a missing one keeps the camera's value,
  // and with none of the three the view does not turn.
  float yaw_degrees = none;
  float pitch_degrees = none;
  float distance = none;
  float field_of_view_degrees = none;  // widened on a window wider than the projection
  float light = none;                  // the intensity of a point light at the target
  float seconds = none;                // the duration of the move
};

// Target mode 0 looks at the player (the origin without one); any other at the centre of every
// living boss's corner cells. Ends the camera's regard and shows the light first; false (and no
// camera move) in boss mode when no living boss stands on the floor. Durations are 0 while the
// skip input is held. A view turned over more than a second is remembered for `look_player`.
bool look_boss(system_t& battle, std::int32_t mode, const look_request_t& request);

// The camera back on the player (the origin without one) over `seconds` (0 while the skip input
// is held): the regard ended, the look light let go, the field of view and the view restored;
// true.
bool look_player(system_t& battle, float seconds);

// The 3D part the facade draws with (the battle's own without a facade).
core::has_3d_t& facade_scene(system_t& battle);

// How much wider a field of view is made on a window whose aspect exceeds the projection's; 1
// when it does not.
double field_of_view_factor(double window_aspect, double projection_aspect);

// The look's point light: its colour the intensity, its position unset (NaN), its range the
// square of `distance` (at most sqrt(FLT_MAX)) and a linear fall-off of 1.
D3DLIGHT9 look_light_record(float intensity, float distance);

}  // namespace tovrane::battle::visit

// The swirl's circling pivot.
#include "effect/channels/orbit_pivot_channel.h"

#include <cmath>

namespace tovrane::efEffect {

// Interpolates an angle and a radius by one eased share of the life, which must not be zero.
bool TrackOrbitPivot2(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                      const float*) {
  const double x = clock / life;
  const float e = param.easing ? param.easing(x) : static_cast<float>(x);
  const float angle = start[0] + (start[1] - start[0]) * e;
  const float radius = x1[0] + (x1[1] - x1[0]) * e;
  out[0] = radius * std::sin(angle);
  // Angle 0 lies on negative y: radius 2 gives (0, -2).
  out[1] = -radius * std::cos(angle);
  return true;
}

}  // namespace tovrane::efEffect

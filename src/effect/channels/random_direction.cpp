// The random real and the direction helper.
#include "effect/channels/random_direction.h"

#include <cmath>

#include "tlib/sys/random.h"

namespace tovrane::efEffect {

// Scales two generator steps into a range, and turns two angles into a unit vector.
double RandomReal(const double low, const double high) {
  const double w1 = xorshift128_next();
  const double w2 = xorshift128_next();
  // Rounding to double can lift the largest fraction to 1, so high itself can be returned.
  const double u = (w1 + w2 * 4294967296.0) / 18446744073709551616.0;
  return low + (high - low) * u;
}

D3DXVECTOR3 DirectionFromAngles(const float a, const float b) {
  const float cos_b = std::cos(b);
  return D3DXVECTOR3(std::cos(a) * cos_b, std::sin(b), std::sin(a) * cos_b);
}

}  // namespace tovrane::efEffect

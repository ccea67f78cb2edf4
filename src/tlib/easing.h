// Easing curves: map an animation's linear progress through one of the numbered curves. The
// numbers are stored in animation data, so their meaning never changes.
#pragma once

#include <cstdint>

namespace tovrane {

// Curve n at progress t (0 = start, 1 = end). t is not clamped; curves 0 and 32 and above
// return t, curve 31 returns 1. Outside 0..1 the square-root curves (19 to 21) give NaN.
double ease_curve(std::uint32_t n, double t);

}  // namespace tovrane

// The effects' uniform random real, drawn from the program's one global generator, and the
// unit direction of two angles.
#pragma once

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// A double from low towards high, uniform: two steps of the global generator make a 64-bit
// fraction (w1 + w2 * 2^32) / 2^64, computed in doubles.
double RandomReal(double low, double high);

// (cos a cos b, sin b, sin a cos b): a turn a about the vertical axis, an elevation b (radians).
D3DXVECTOR3 DirectionFromAngles(float a, float b);

}  // namespace tovrane::efEffect

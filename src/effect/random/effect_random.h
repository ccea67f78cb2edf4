// The effects' random helpers over the program's one global generator: a double in 0 to 1, a
// double between two bounds, random unit directions, and the flicker easing that decides each
// call anew whether a particle shows.
#pragma once

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// RandomReal over 0 to 1 (two steps) with the floating-point unit at 53-bit precision.
double Random01();
// a when both bounds are equal (no draw); otherwise RandomReal over [smaller, larger), so the
// bounds may come in either order.
double RandomBetween(double a, double b);
// Two angles a then b, each uniform in 0 to 2 pi: (cos b cos a, sin a, sin b cos a).
void RandomDir3(D3DXVECTOR3* out);
// DirectionFromAngles of two angles a then b, each uniform in 0 to 2 pi.
D3DXVECTOR3 RandomDirectionFromAngles();
// One angle x uniform in 0 to 2 pi: (cos x, 0, sin x).
void RandomDirXZ(D3DXVECTOR3* out);
// One step of the generator: 0 when the new word is odd, else t.
float EaseFlicker(double t);

}  // namespace tovrane::efEffect

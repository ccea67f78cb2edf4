// The short hit looks: sparks, flashes, slashes, blood and a cross flash. Each recipe makes its
// particles and sounds at once and keeps nothing; the particles live in their layers' managers.
// p is the point, s the size, r a rotation in radians, D a delay (the particles start at clock
// -D). A particle its manager refuses is missing and the recipe goes on. Main thread only.
#pragma once

#include "effect/factory/effect_request.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// Ids 12 and 161: a ball spray, a double circle wave and a ring of 12 streaks.
void MakeParticles_12(const D3DXVECTOR3& p, float s);
// Id 160: a larger ball spray and a single circle wave.
void MakeParticles_160(const D3DXVECTOR3& p, float s);
// Id 162: a flash of streaks and two shine bursts.
void MakeParticles_162(const D3DXVECTOR3& p, float s);
// Ids 18 and 163: a flash, the two shine bursts of 162 and a ring of 12 streaks.
void MakeParticles_18(const D3DXVECTOR3& p, float s);
// Id 166: an orange scatter turned by r (with its streaks) and a ball burst.
void MakeParticles_166(const D3DXVECTOR3& p, float s, float r);
// Ids 167 and 609: 166 delayed by D, then a ring of streaks.
void MakeParticles_167(const D3DXVECTOR3& p, float s, float r, double D);
// Id 169: a long purple scatter without streaks, a ball burst and a ring.
void MakeParticles_169(const D3DXVECTOR3& p, float s, float r);
// Id 170: a blue scatter with streaks and a small ball burst.
void MakeParticles_170(const D3DXVECTOR3& p, float s, float r);
// Ids 171 and 659: 170's scatter, a larger ball burst and a ring.
void MakeParticles_171(const D3DXVECTOR3& p, float s, float r);
// Three glows of 0.2 s in the colour ("ball_02" 0.4 s, 0.9 s and "hit1" 1.2 s across).
void MakeParticles_285(const D3DXVECTOR3& p, D3DCOLOR colour, float s, double D);
// Two "circle_11" rings 1.5 s across at half the colour's alpha, the second 0.05 s later.
void MakeParticles_285b(const D3DXVECTOR3& p, D3DCOLOR colour, float s, double D);
// 16 balls in colour a thrown up and out, a shine burst from b to c; "sb002" up to s = 3, else
// "sb000".
void MakeParticles_295(const D3DXVECTOR3& p, D3DCOLOR a, float s, D3DCOLOR b, D3DCOLOR c);
// Ids 290 and 294: 295 in the variant colours of trunc(first value).
void MakeParticles_290(const EffectRequest& request);
// Id 154: a directed slash at the first value's angle (degrees; mirrored by a negative
// parameter), coloured by trunc(second value).
void MakeParticles_154(const EffectRequest& request, double D);
// Id 291: 154 at once and "sb024".
void MakeParticles_291(const EffectRequest& request);
// Id 591: three shrinking crosses 0.1 s apart and their sounds.
void MakeParticles_591(const D3DXVECTOR3& p, float s);
// Id 173: 12 blood splashes on layer 2, 5 ms apart.
void MakeParticles_173(const D3DXVECTOR3& p, float s);
// Id 174: 12 splashes with the other cells first, then a large one at the point.
void MakeParticles_174(const D3DXVECTOR3& p, float s);
// Ids 617 and 618: a double slash across the view at angle a (radians).
void MakeParticles_617(const D3DXVECTOR3& p, float s, float a);
// Two "hit2" streaks of life L turned by r, stretched x wide, the second 0.02 s later.
void SpawnSlashStreaks(const D3DXVECTOR3& p, float s, float r, float x, double life);
// The fourth root of t / 0.3 below 0.3, else 1: the cross shrinks within its first 30 per cent.
float EaseQuickFourthRoot(double t);

}  // namespace tovrane::efEffect

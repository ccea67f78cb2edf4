// The recipes of the blunt hits, each run with the whole effect request: P its position, S its
// scale, d its parameter (the facing sign that mirrors the look), h its value (a length) and D
// its extra value (a delay). They create everything at once and keep nothing. Main thread only.
#pragma once

#include "effect/factory/effect_request.h"
#include "effect/runtime/effect.h"

namespace tovrane::efEffect {

// Ids 130 and 150: two flat rings 0.3 above the point (the second 0.07 s later), a smoke puff
// and 12 white streaks leaning 25 degrees toward d from a disc 1.5 d aside, each up to 0.2 s late.
void MakeEffectModelSet_130(const EffectRequest& request);
// Id 132: the same without the puff, the streaks leaning 115 degrees.
void MakeEffectModel_132(const EffectRequest& request);
// Id 134: 12 stones flung up in the plane of the view and a smoke puff.
void MakeSmoke_134(const EffectRequest& request);
// Ids 135 and 152: four puffs along d and 12 streaks shooting sideways toward d.
void MakeSmoke_135(const EffectRequest& request);
// Ids 136 and 153: MakeSmoke_135, a shine burst, four rings facing the camera, a trail of
// int(h / 3) sparkle bursts along d (at most 256) and the lightning volt of length h along d,
// registered and started at the request's start clock, which it returns (null while the volt's
// class is not in the library).
CEffect* MakeEffectModelSet_136(const EffectRequest& request);
// Id 151: a shine burst and eight lightning rays fanning up from S d aside, three bolts up to
// the height h, the sounds, then MakeEffectModelSet_130; all D seconds late.
void MakeEffectModelSet_151(const EffectRequest& request);

}  // namespace tovrane::efEffect

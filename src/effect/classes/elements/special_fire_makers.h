// The factory's makers of the special fire (98 and 382 under the camera's look-at point, 670 at
// the request's position) and the composition of id 688, twenty explosion pictures along random
// directions with three fireball explosions. Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallSpecialFireMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

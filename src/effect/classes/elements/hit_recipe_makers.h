// The factory's makers of the hit and slash recipes under the id table's names, and the hit-look
// compositions (ids 11, 18, 168, 292, 293 and 295 to 302), whose colours come by variant from
// the colour sets. Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallHitRecipeMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

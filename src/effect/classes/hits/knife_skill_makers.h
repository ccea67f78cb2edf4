// The knife skills' makers and compositions, for the effect factory. Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

// Adds the knife skills' and knife flurries' makers under the id table's names, and the
// compositions 398, 435 and 658.
void InstallKnifeSkillMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

// The factory's makers of the concentrate burst, the smoke emitters and the explosion, under the
// id table's names, and the compositions of ids 580 (fire ring and smoke) and 594 (falling
// leaves and a smoke ball). Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallBlastMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

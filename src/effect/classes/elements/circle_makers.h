// The factory's makers of the battle status clouds (ids 493-504), the spell circles (ids 511 and
// 512), the ring sparks (ids 570-574 and 703) and the rising spark (a piece of id 691), under
// the id table's names, and the compositions of ids 9, 513 (magic squares) and 584 (the dark
// status cloud). Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallCircleMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

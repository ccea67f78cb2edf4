// The factory's makers of the fire spells under the id table's names: the bolts (96, 142 and the
// compositions 114 to 117 and 158, each after a shine burst), the fire balls (110 to 113, 118 to
// 120), the bursts (121 to 125), the ground flames (97, 126, 143) and the breaths (216 to 219 by
// name, 462). The bolts, balls, bursts and flames are handed back to their requester, who owns
// them. Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallFireMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

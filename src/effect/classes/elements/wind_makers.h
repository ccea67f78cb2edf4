// The factory's makers of the wind spells under the id table's names: the tornado (59), the
// moving tornado (341) and the wind sonic's recipes (57, 58, 339, 340). Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallWindMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

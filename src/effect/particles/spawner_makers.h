// The factory's makers of the spawners: the charge rings' billboards of composition 6 and the
// id table's rows that run a spawner (139 the glow, 172 and 505 the ball ring, 320 the ring
// model), registered by the id table's names. Main thread only.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallSpawnerMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

// The makers and compositions the factory brings itself (the pop-ups, the thunder ball, the
// placeholder, and the compositions whose constants the id table gives in full), handed to the
// registry on its first use.
#pragma once

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

// The factory's own makers and compositions, then every effect family's install function in turn.
void InstallFactoryMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);
// Forgets which ids already logged their missing maker.
void ResetLoggedPlaceholderIds();

}  // namespace tovrane::efEffect

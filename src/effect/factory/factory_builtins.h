// The makers and compositions the factory brings itself (the pop-ups, the thunder ball, the
// placeholder, and the compositions whose constants the id table gives in full), handed to the
// registry on its first use.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "effect/factory/effect_makers.h"

namespace tovrane::efEffect {

void InstallFactoryMakers(const std::function<void(std::string_view, EffectMaker)>& add_maker,
                          const std::function<void(std::int32_t, EffectComposition)>& add_composition);
// Forgets which ids already logged their missing maker.
void ResetLoggedPlaceholderIds();

}  // namespace tovrane::efEffect

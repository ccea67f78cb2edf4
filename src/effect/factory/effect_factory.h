// The effect factory: turns an effect request into running effects by the id's row, and the
// rules every entry follows (moved copies of the point, scaled sizes with floors, delays by
// clock, the entry's sounds, bases of classes built in place, the create-in-group-2 switch
// around combo pieces). Most made effects run on their own from the effect table; the ids of
// the returned set hand theirs back. An id outside 1 to 733, 106, 108, 109, or an entry whose
// maker is not registered shows the placeholder smoke at the position and hands back null.
// Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_id_table.h"
#include "effect/factory/effect_makers.h"
#include "effect/factory/effect_request.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"

namespace tovrane {

// The effect of the request's id for the ids of the returned set, else null.
CEffect* CreateEffectById(const EffectRequest& request);
// A request of the id at the position (start 0, no param, variant, value or extra) with the
// target copied from `target`, or zero when it is null.
CEffect* CreateEffectAt(std::int32_t id, const D3DXVECTOR3& position, float scale, const D3DXVECTOR3* target);
CEffect* CreateEffectAtScale1(std::int32_t id, const D3DXVECTOR3& position);

namespace efEffect {

// The arguments of a row for a request at `position` (the request's own or a moved copy).
FactoryArgs ArgsForRow(const EffectIdRow& row, const EffectRequest& request, const D3DXVECTOR3& position);
// factor x scale + offset, at least `floor`.
float ScaledSize(float factor, float scale, float offset = 0.0f, float floor = 0.0f);
// Delays a piece by setting its clock to -delay; null does nothing.
void DelayEffect(CEffect* effect, double delay);
void DelayParticle(CBillboard* particle, double delay);
// Plays the row's sounds in order at full volume, each `delay` seconds late.
void PlayEntrySounds(const EffectIdRow& row, double delay = 0.0);
// Runs `build` with the create-in-group-2 switch set and leaves the switch cleared.
template <typename Build>
void BuildInGroup2(Build&& build);
void SetCreateInGroup2(bool on);

// The placeholder: a smoke fountain at the position, owned by the effect table.
void MakePlaceholder(const EffectRequest& request);

template <typename Build>
void BuildInGroup2(Build&& build) {
  SetCreateInGroup2(true);
  build();
  SetCreateInGroup2(false);
}

}  // namespace efEffect
}  // namespace tovrane

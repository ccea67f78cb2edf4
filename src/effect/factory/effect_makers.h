// The makers the effect factory calls, found by the names the id table gives them, and the
// compositions registered by id. The libraries' effect classes and recipes register themselves
// here; the makers and compositions of the factory itself are there from the first look-up. Callers outside the id table (the puppets'
// smoke and glow events, the presentation's auras) find a maker by name and make nothing when
// there is none. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "effect/factory/effect_request.h"
#include "effect/runtime/effect.h"
#include "platform/kernel/types.h"

namespace tovrane::efEffect {

// What an entry hands a maker beyond the request, filled from the id's row: the point (the
// request's position or the entry's moved copy), the scale, the row's colours, numbers (the
// handed float fields in the row's order, then its constants), integers (its kinds, set numbers
// and flags, then a handed variant), sizes (factor x scale + offset), texture, the base of a
// class built in place, a life and the start clock (the request's for the ids that take it).
struct FactoryArgs {
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float scale = 1.0f;
  std::uint32_t colours[2] = {0, 0};
  float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::int32_t integers[4] = {0, 0, 0, 0};
  float sizes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const WCHAR* texture = nullptr;
  std::int32_t layer = 16;
  std::int32_t register_mode = 5;
  double life = 0.0;
  double start = 0.0;
};

// Makes the effect of a request; the effect (registered or not, as the maker leaves it) or null.
using EffectMaker = CEffect* (*)(const EffectRequest& request, const FactoryArgs& args);
// Runs a composition; false when one of its pieces has no maker (nothing was made then).
using EffectComposition = bool (*)(const EffectRequest& request, CEffect** returned);

// What a family's install function is handed: add a maker under a name, a composition under an id.
using AddEffectMaker = std::function<void(std::string_view name, EffectMaker maker)>;
using AddEffectComposition = std::function<void(std::int32_t id, EffectComposition composition)>;

// Registers (or replaces) the maker of a name.
void RegisterEffectMaker(std::string_view name, EffectMaker maker);
// The maker of a name, or null; the first look-up of each missing name writes one line to the
// detailed log.
EffectMaker FindEffectMaker(std::string_view name);
// Spawns through the maker of a name at `position` with `scale` (in the request and the
// arguments alike), with the effect runtime's group-2 switch set for the call; false when no
// maker of that name is registered. The puppets' puffs and the moves' glows spawn this way.
bool SpawnNamedInGroup2(std::string_view name, const D3DXVECTOR3& position, float scale);
// The same without the switch.
bool SpawnNamed(std::string_view name, const D3DXVECTOR3& position, float scale);
// Whether a maker of that name is registered, without logging.
bool HasEffectMaker(std::string_view name);

// Registers (or replaces) the composition of an id.
void RegisterEffectComposition(std::int32_t id, EffectComposition composition);
// The composition of an id, or null.
EffectComposition FindEffectComposition(std::int32_t id);

namespace test {
// Forgets every registered maker, composition and logged name; the factory's own stay.
void ResetEffectMakers();
}  // namespace test

}  // namespace tovrane::efEffect

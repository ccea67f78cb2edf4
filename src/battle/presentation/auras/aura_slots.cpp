// The actor's aura slots: which aura each kind makes, switching a slot, and binding the further
// emitters to a reloaded figure.
#include <algorithm>

#include "battle/presentation/auras/auras.h"
#include "core/node/pre_shared.h"

namespace tovrane::Interface {
namespace {

// The element of each element aura kind, from kind 14 on.
constexpr std::int32_t element_variants[] = {0, 1, 2, 3, 4, 5, 6, 12};
// Subtracted from the kind to index the table above: kind 14 reads entry 0 and kind 21 reads entry
// 7, which is variant 12. With eight entries, the table must grow along with any kind added after
// 21.
constexpr std::int32_t first_element_kind = 14;

}  // namespace

// The cases pass no self pointer, because pre_shared::make supplies the weak one that the aura
// constructors take first. The caller gets the owning pointer and must store it, since the actor
// and the lists refer to an aura weakly.
std::shared_ptr<aura_t> make_aura(const std::int32_t kind, const std::shared_ptr<actor_t>& actor,
                                  core::core_t* const core, const aura_params_t params) {
  const std::weak_ptr<actor_t> weak = actor;
  switch (kind) {
    case 1: return pre_shared::make<smoke_aura_t>(weak, core, params);
    case 2: return pre_shared::make<watery_aura_t>(weak, core, params);
    case 3: return pre_shared::make<smoke2_aura_t>(weak, core, params);
    case 4: return pre_shared::make<twinkle_aura_t>(weak, core, params);
    case 5: return pre_shared::make<red_aura_t>(weak, core, params);
    case 6: return pre_shared::make<pulse2_aura_t<4, 91>>(weak, core, params);
    case 7: return pre_shared::make<pulse2_aura_t<1, 92>>(weak, core, params);
    // This constructor takes the shared actor, unlike the others, which take the weak one.
    case 8: return pre_shared::make<angry_aura_t>(actor, core, params);
    case 9: return pre_shared::make<pulse2_aura_t<3, 93>>(weak, core, params);
    case 10: return pre_shared::make<pulse2_aura_t<2, 94>>(weak, core, params);
    case 11: return pre_shared::make<pulse2_aura_t<6, 95>>(weak, core, params);
    case 12: return pre_shared::make<pulse2_aura_t<7, 96>>(weak, core, params);
    case 13: return pre_shared::make<evasion_aura_t>(weak, core, params);
    default: break;
  }
  if (kind >= first_element_kind && kind < static_cast<std::int32_t>(aura_kinds))
    return pre_shared::make<element_aura_t>(weak, core, params, element_variants[kind - first_element_kind]);
  return nullptr;
}

void actor_t::set_aura(core::core_t* const core, const aura_request_t& request, const bool on) {
  place_aura(weak_from_this(), core, request, on);
}

void actor_t::place_aura(const std::weak_ptr<actor_t>& self, core::core_t* const core, const aura_request_t& request,
                         const bool on) {
  // The kind comes from act data and the battle system: one outside the slots changes nothing.
  if (request.kind < 0 || request.kind >= static_cast<std::int32_t>(aura_kinds)) return;
  std::shared_ptr<aura_t>& slot = auras[static_cast<std::size_t>(request.kind)];
  if (!on) {
    slot.reset();
    return;
  }
  // The pair is stored for kind 0 too, while switching a slot off leaves the last pair in place.
  aura_params = {request.first, request.second};
  // Switching on a kind that is already on replaces its aura, so a pulsing one starts again with a
  // countdown of 0. The new aura is built before the assignment releases the old one.
  slot = request.kind == 0 ? nullptr : make_aura(request.kind, self.lock(), core, aura_params);
}

void actor_t::rebind_auras() {
  for (const std::shared_ptr<emitter_t>& emitter : emitters) {
    if (emitter) emitter->rebind(weak_from_this(), invertible);
  }
}

void emitter_t::rebind(const std::weak_ptr<actor_t>& new_actor, const bool new_invertible) {
  actor = new_actor;
  invertible = new_invertible;
  effect.reset();
  // The minimum also revives an emitter whose countdown was endless: with an interval of 0.1,
  // infinity becomes 0.1, while a remaining 0.04 stays 0.04.
  countdown = actor.expired() ? aura_never : std::min(interval, countdown);
}

}  // namespace tovrane::Interface

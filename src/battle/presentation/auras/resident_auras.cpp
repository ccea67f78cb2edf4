// The resident aura, which owns one effect following its figure, and the cartoon aura.
#include <algorithm>
#include <cmath>

#include "battle/presentation/auras/auras.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/scene/core.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_factory.h"

namespace tovrane::Interface {
namespace {

constexpr std::int32_t twinkle_record = 38;

// The anger marks, two character-code pictures.
const std::vector<std::int32_t>& anger_marks() {
  static const std::vector<std::int32_t> marks{1019, 1020};
  return marks;
}

}  // namespace

pre_resident_aura_t::pre_resident_aura_t(const std::weak_ptr<actor_t>& actor, const singlyinf_t* const record,
                                         const aura_params_t params)
    : aura_t(actor, record, params), record(record) {}

// The weak `self` has to lock already while this constructor runs: without it the effect is still
// created, but nothing puts the aura on the advance list or enrols it. A missing record leaves
// `effect` empty and the aura off the list, though an invertible aura is still enrolled.
resident_aura_t::resident_aura_t(const std::weak_ptr<resident_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                                 core::core_t* const core, const aura_params_t params, const std::int32_t record_id)
    : pre_resident_aura_t(actor, find_singly(record_id), params), advancer::node_t(0) {
  const std::shared_ptr<resident_aura_t> shared = self.lock();
  if (record != nullptr) {
    aura_sample_t seen;
    // Any nonzero sample creates the effect at the sampled point, whereas `tick` moves an existing
    // one only for a positive sample.
    if (sample(seen) != 0) {
      {
        const core::join_group_2_scope_t group(!invertible);
        EffectRequest request;
        request.id = record->effect();
        request.start = 0.0;
        request.position = seen.point;
        request.scale = seen.scale * params.first;
        request.variant = 0;
        request.value = 0;
        request.extra = 0.0f;
        request.target = request.param = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        effect.reset(CreateEffectById(request));
        if (effect) {
          // `registered` keeps the state at creation, so that `tick` can later notice that the
          // table cleared the flag and drop the effect.
          effect->flags |= EffectOwnedElsewhere;
          registered = (effect->flags & EffectRegistered) != 0;
        }
      }
      // `set_alpha` dereferences `effect` unchecked, so a failed creation has to be caught here.
      if (effect) set_alpha(seen.alpha);
      if (core != nullptr && shared) core->advance_list().add(std::static_pointer_cast<advancer::node_t>(shared));
    }
  }
  if (invertible && shared) enrol_aura(std::static_pointer_cast<aura_i>(shared));
}

void resident_aura_t::set_alpha(const float alpha) {
  // An alpha of 0.5 gives 127.5 and is cut to 127, and 1.2 is held at 255. NaN passes through the
  // clamp unchanged and becomes 0 below, because converting it to an integer is undefined.
  const float level = std::clamp(std::trunc(alpha * 255.0f), 0.0f, 255.0f);
  effect->SetInt(std::isnan(level) ? 0 : static_cast<std::int32_t>(level));
}

void resident_aura_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  double seconds = state.delta;
  // A frozen owner stops the effect's time but not the call to `tick`, so the aura still follows
  // its figure and updates its alpha. A registered effect gets its time from the table, so the
  // freeze is not looked up for it.
  if (!registered && invertible) {
    if (const std::shared_ptr<actor_t> owner = actor.lock(); owner && owner->is_frozen()) seconds = 0.0;
  }
  tick(seconds);
}

void resident_aura_t::tick(const double seconds) {
  if (!effect) return;
  // An effect of the table that finished, or that the table let go, is only unlisted.
  if (registered && (effect->flags & EffectRegistered) == 0) {
    effect.reset();
    return;
  }
  aura_sample_t seen;
  const std::int32_t found = sample(seen);
  // A sample of 0 ends the effect for good, as `tick` creates no replacement.
  if (found == 0) {
    effect.reset();
    return;
  }
  set_alpha(seen.alpha);
  // A negative sample refreshes only the alpha and leaves the effect at its last position and
  // scale.
  if (found > 0) {
    shown_at = seen.point;
    effect->SetPosition(&shown_at);
    effect->SetFloat(seen.scale * params.first);
  }
  if (registered) return;  // the table advances it
  effect->clock += seconds;
  if (!effect->Update(seconds)) effect.reset();
}

twinkle_aura_t::twinkle_aura_t(const std::weak_ptr<twinkle_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                               core::core_t* const core, const aura_params_t params)
    : resident_aura_t(self, actor, core, params, twinkle_record) {}

manpu_aura_t::manpu_aura_t(const std::shared_ptr<actor_t>& actor, const aura_params_t params)
    : aura_t(actor, params) {}

void manpu_aura_t::set_params(const aura_params_t new_params) {
  // Equal parameters return early, so the overlay is resized only on a change. The new values are
  // stored even while there is no overlay.
  if (new_params == params) return;
  params = new_params;
  if (overlay) overlay->set_size(params.first);
}

angry_aura_t::angry_aura_t(const std::shared_ptr<actor_t>& actor, core::core_t* const core,
                           const aura_params_t params)
    : manpu_aura_t(actor, params) {
  if (actor) overlay = pre_shared::make<manpu_t>(core, actor, anger_marks(), params.first);
}

}  // namespace tovrane::Interface

// The emitting auras, what every aura samples of its figure, and the registry of the auras of
// invertible actors.
#include <algorithm>
#include <cmath>

#include "battle/presentation/auras/auras.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/graphic/camera_pull.h"
#include "core/scene/core.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/d3d_application.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_id_table.h"
#include "effect/factory/effect_makers.h"

namespace tovrane::Interface {
namespace {

// The second value of the smoke routines and of all the others.
constexpr float smoke_y_factor = 0.7f;
constexpr float glow_y_factor = 1.2f;

// The figure's width as the auras size themselves: 5 without an actor.
float aura_size_of(const std::weak_ptr<actor_t>& actor) {
  // An actor without info also counts as 5 wide, as its width is not asked for then.
  const std::shared_ptr<actor_t> owner = actor.lock();
  return owner && owner->info != nullptr ? owner->get_width() : 5.0f;
}

// A gone actor counts as not invertible. The constructors below copy the answer into the aura, so
// a later change of the actor's flag does not reach an aura that already exists.
bool invertible_of(const std::weak_ptr<actor_t>& actor) {
  const std::shared_ptr<actor_t> owner = actor.lock();
  return owner && owner->invertible;
}

}  // namespace

// The list is created on first use and shared by every caller. Its entries are weak, so whoever
// walks it has to lock each one and skip those that have expired.
std::vector<std::weak_ptr<aura_i>>& aura_emitters() {
  static std::vector<std::weak_ptr<aura_i>> emitters;
  return emitters;
}

void enrol_aura(const std::weak_ptr<aura_i>& aura) {
  std::vector<std::weak_ptr<aura_i>>& emitters = aura_emitters();
  // Expired entries are removed just here, when another aura enrols. Between two enrolments the
  // list may therefore still hold dead ones.
  std::erase_if(emitters, [](const std::weak_ptr<aura_i>& entry) { return entry.expired(); });
  emitters.push_back(aura);
}

// A missing record has to be handled first, since the other two branches read it. With a width of
// 5 and a scale rate of 1.4 the size becomes 7; with a NaN rate the actor's width plays no part.
base_aura_t::base_aura_t(const std::weak_ptr<actor_t>& actor, const singlyinf_t* const record,
                         const aura_params_t params)
    : actor(actor), invertible(invertible_of(actor)), params(params) {
  if (record == nullptr) {
    size = aura_size_of(actor);
    extent = 0.0f;
  } else if (std::isnan(record->scale_rate())) {
    size = record->scale();
    extent = record->extent2();
  } else {
    size = aura_size_of(actor) * record->scale_rate();
    extent = record->extent2();
  }
}

base_aura_t::base_aura_t(const std::weak_ptr<actor_t>& actor, const aura_params_t params)
    : actor(actor), invertible(invertible_of(actor)), params(params) {}

// The actor stays locked for the whole call, which keeps the figure reference valid. The opacity
// is written before the faintness test, so a result of -1 may still have changed alpha; point and
// scale are filled just for a result of 1.
std::int32_t base_aura_t::sample(aura_sample_t& out) const {
  const std::shared_ptr<actor_t> owner = actor.lock();
  if (!owner) return 0;
  if (!owner->puppet) return -1;
  const puppet::implement_t& figure = *owner->puppet->get();
  out.alpha = figure.opacity();
  // Written as a negated comparison so that a NaN opacity counts as too faint as well.
  if (!(out.alpha > 0.25f)) return -1;
  out.point = figure.base_position;
  // A size of 1.75 leaves the figure's own scale unchanged; a size of 7 on a figure with both
  // scales at 1 gives 4. The pull below takes this scale, so it has to be computed first.
  out.scale = figure.scale() * figure.horizontal_scale * size / 1.75f;
  // Without an application there is no eye to pull toward, and the point stays at the figure's
  // base position.
  if (const D3DApplication* const app = GetD3DApplication())
    graphic::pull_toward_camera(out.point, out.scale, figure.pull() + extent, app->eye);
  return 1;
}

void spawn_aura_particles(const std::string_view routine, const std::int32_t effect_id, const D3DXVECTOR3& point,
                          const float first, const float second, const std::int32_t variant, const float extra) {
  const efEffect::EffectMaker maker = efEffect::FindEffectMaker(routine);
  if (maker == nullptr) return;
  EffectRequest request;
  request.id = effect_id;
  request.position = point;
  request.scale = first;
  request.SetValue(second);
  request.variant = variant;
  request.extra = extra;
  efEffect::FactoryArgs args;
  // A known id lets its table row shape the arguments from the request and the point. An id
  // without a row still runs the maker, with just the position and scale set and the rest at their
  // defaults.
  if (const efEffect::EffectIdRow* const row = efEffect::EffectIdRowOf(effect_id)) {
    args = efEffect::ArgsForRow(*row, request, point);
  } else {
    args.position = point;
    args.scale = first;
  }
  maker(request, args);
}

pulse_aura_t::pulse_aura_t(const std::weak_ptr<pulse_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                           core::core_t* const core, const aura_params_t params, const std::int32_t record_id,
                           const double interval)
    : aura_t(actor, find_singly(record_id), params), advancer::node_t(0), interval(interval) {
  // The self pointer can already be locked here, while the object is still being constructed,
  // which is what lets an aura register itself. The derived parts do not exist yet, so nothing may
  // call emit_particles until construction has finished.
  const std::shared_ptr<pulse_aura_t> shared = self.lock();
  // Without a core the aura joins no advance list, and its countdown moves only when something
  // else calls tick.
  if (core != nullptr && shared) core->advance_list().add(std::static_pointer_cast<advancer::node_t>(shared));
  if (invertible && shared) enrol_aura(std::static_pointer_cast<aura_i>(shared));
}

void pulse_aura_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (invertible) {
    // A gone actor does not count as frozen: the call goes on to tick, which then finds the actor
    // missing and stops the countdown for good.
    if (const std::shared_ptr<actor_t> owner = actor.lock(); owner && owner->is_frozen()) return;
  }
  tick(state.delta);
}

void pulse_aura_t::tick(const double seconds) {
  // The countdown starts at 0, so the first tick already samples. Once it is infinite, subtracting
  // leaves it infinite and the test below returns every time.
  countdown -= seconds;
  if (countdown > 0.0) return;
  aura_sample_t seen;
  const std::int32_t found = sample(seen);
  if (found == 0) {
    countdown = aura_never;
    return;
  }
  if (found > 0) emit(seen.point, params, seen.scale);
  // A tick of 0.25 s with an interval of 0.1 s thus emits once, not twice. A figure that was too
  // faint also waits a whole interval before it is sampled again.
  countdown = interval;  // lateness is not carried over
}

void pulse_aura_t::emit(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  // Particles of actors that are not inverted with the scene join group 2.
  const core::join_group_2_scope_t group(!invertible);
  // This has to run while the scope object above is alive, so that the switch is in force when the
  // particles are made.
  emit_particles(point, with, scale);
}

smoke_aura_t::smoke_aura_t(const std::weak_ptr<smoke_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                           core::core_t* const core, const aura_params_t params)
    : pulse_aura_t(self, actor, core, params, 33, 0.1) {}

void smoke_aura_t::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  // The pair scales the sampled figure: a scale of 4 with the pair (0.5, 1) starts the routine
  // with 2 and 0.7. The second value does not depend on the figure's size.
  spawn_aura_particles("efEffect::SpawnRingSparks", 571, point, scale * with.first, with.second * smoke_y_factor);
}

smoke2_aura_t::smoke2_aura_t(const std::weak_ptr<smoke2_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                             core::core_t* const core, const aura_params_t params)
    : pulse_aura_t(self, actor, core, params, 37, 0.1) {}

void smoke2_aura_t::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  // The shift is a fixed one unit, applied after the sample's pull toward the camera and not
  // scaled with the figure.
  const D3DXVECTOR3 lower = point + D3DXVECTOR3(0.0f, 0.0f, -1.0f);
  spawn_aura_particles("efEffect::SpawnRingSparks", 571, lower, scale * with.first, with.second * smoke_y_factor);
}

watery_aura_t::watery_aura_t(const std::weak_ptr<watery_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                             core::core_t* const core, const aura_params_t params)
    : pulse_aura_t(self, actor, core, params, 36, 0.1) {}

void watery_aura_t::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  spawn_aura_particles("efEffect::MakeParticles_572", 572, point, scale * with.first, with.second * glow_y_factor);
}

red_aura_t::red_aura_t(const std::weak_ptr<red_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                       core::core_t* const core, const aura_params_t params)
    : pulse_aura_t(self, actor, core, params, 90, 0.075) {}

void red_aura_t::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  spawn_aura_particles("efEffect::MakeParticles_570", 570, point, scale * with.first, with.second * glow_y_factor);
}

evasion_aura_t::evasion_aura_t(const std::weak_ptr<evasion_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                               core::core_t* const core, const aura_params_t params)
    : pulse_aura_t(self, actor, core, params, 97, 0.15) {}

void evasion_aura_t::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  spawn_aura_particles("efEffect::MakeParticles_596", 596, point, scale * with.first, with.second * glow_y_factor);
}

// The variant is set after the base constructor has registered the aura. That order works because
// registering does not emit; the first emission comes from a later tick.
element_aura_t::element_aura_t(const std::weak_ptr<element_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                               core::core_t* const core, const aura_params_t params, const std::int32_t variant)
    : pulse_aura_t(self, actor, core, params, 98, 0.1), variant(variant) {}

void element_aura_t::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  spawn_aura_particles("efEffect::MakeParticles_703", 703, point, scale * with.first, with.second * glow_y_factor,
                       variant);
}

// Takes self as a pointer to the common pulse base, so every colour's instantiation can pass its
// own pointer and share this one constructor and routine.
pulse2_aura_t<0, 0>::pulse2_aura_t(const std::weak_ptr<pulse_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                                   core::core_t* const core, const aura_params_t params,
                                   const std::int32_t record_id, const std::int32_t variant)
    : pulse_aura_t(self, actor, core, params, record_id, 0.3), variant(variant) {}

void pulse2_aura_t<0, 0>::emit_particles(const D3DXVECTOR3& point, const aura_params_t with, const float scale) {
  // Row 574 reads the colour index from the extra value.
  spawn_aura_particles("efEffect::MakeParticles_574", 574, point, scale * with.first, with.second * glow_y_factor,
                       variant, static_cast<float>(variant));
}

}  // namespace tovrane::Interface

// Auras: lasting visuals on a battle figure that show a state of its unit. Emitting auras
// (`pulse_aura_t` and its leaves) sample the figure every interval and start a short particle
// routine of the effect library there; the resident aura (`twinkle_aura_t`) owns one long-lived
// effect that follows the figure; the cartoon aura (`angry_aura_t`) owns the anger marks over the
// head. An actor holds at most one aura per kind in its slots (`actor_t::set_aura`); the advance
// list and the registry hold them weakly, so clearing a slot is enough to stop one. Main thread
// only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "battle/presentation/actor/actor.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"
#include "effect/runtime/effect.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

struct singlyinf_t;
class manpu_t;

using aura_params_t = std::pair<float, float>;

inline constexpr double aura_never = std::numeric_limits<double>::infinity();

// What a sample of the figure found: its point, size and opacity.
struct aura_sample_t {
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
  float scale = 1.0f;
  float alpha = 0.0f;
};

// What an aura keeps of its actor and its record.
class base_aura_t {
 public:
  // Size and extent from the record (none: the actor's aura size and 0; a NaN scale rate: the
  // record's own scale and its extent; else the aura size times the rate and the extent).
  base_aura_t(const std::weak_ptr<actor_t>& actor, const singlyinf_t* record, aura_params_t params);
  // Size 1 and extent 0.
  base_aura_t(const std::weak_ptr<actor_t>& actor, aura_params_t params);

  // The figure: 0 when the actor is gone, -1 while it is too faint (alpha 0.25 or less) or has
  // no figure, 1 with its point pulled toward the camera, its scale and its alpha.
  std::int32_t sample(aura_sample_t& out) const;

  std::weak_ptr<actor_t> actor;
  float size = 1.0f;
  float extent = 0.0f;
  bool invertible = false;
  aura_params_t params;
};

// What an actor's aura slots hold.
class aura_t : public base_aura_t {
 public:
  using base_aura_t::base_aura_t;
  virtual ~aura_t() = default;
  virtual void set_params(aura_params_t new_params) { params = new_params; }
};

// Adds an aura of an invertible actor to the registry the fast-forward walks, dropping expired
// entries first.
void enrol_aura(const std::weak_ptr<aura_i>& aura);

// Calls the particle routine of that name, as the effect factory would for `effect_id`: the
// request carries the point as its position, `first` as its scale, `second` as its value, the
// variant and the extra value. A name without maker makes nothing.
void spawn_aura_particles(std::string_view routine, std::int32_t effect_id, const D3DXVECTOR3& point, float first,
                          float second, std::int32_t variant = 0, float extra = 0.0f);

// An aura that starts a particle routine at its figure every interval.
class pulse_aura_t : public aura_t, public aura_i, public advancer::node_t {
 public:
  // On running frames: paused while an invertible actor is frozen, else ticks by the frame.
  void advance(const advancer::state_t& state) override;
  // Counts down; at the deadline samples and emits (not while too faint; never again once the
  // actor is gone) and waits a whole interval again.
  void tick(double seconds) override;
  // Starts the routine with the group-2 switch set for an actor that is not invertible.
  void emit(const D3DXVECTOR3& point, aura_params_t with, float scale);
  // The routine itself.
  virtual void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) = 0;

  double interval;
  double countdown = 0.0;

 protected:
  // Looks its record up, registers in the core's advance list and, for an invertible actor, in
  // the registry.
  pulse_aura_t(const std::weak_ptr<pulse_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
               aura_params_t params, std::int32_t record_id, double interval);
};

class smoke_aura_t final : public pulse_aura_t {
 public:
  smoke_aura_t(const std::weak_ptr<smoke_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
               aura_params_t params);
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;
};

// The smoke a little lower along z.
class smoke2_aura_t final : public pulse_aura_t {
 public:
  smoke2_aura_t(const std::weak_ptr<smoke2_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                aura_params_t params);
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;
};

class watery_aura_t final : public pulse_aura_t {
 public:
  watery_aura_t(const std::weak_ptr<watery_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                aura_params_t params);
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;
};

class red_aura_t final : public pulse_aura_t {
 public:
  red_aura_t(const std::weak_ptr<red_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
             aura_params_t params);
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;
};

class evasion_aura_t final : public pulse_aura_t {
 public:
  evasion_aura_t(const std::weak_ptr<evasion_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                 aura_params_t params);
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;
};

// The elemental glow of one element (`variant`).
class element_aura_t final : public pulse_aura_t {
 public:
  element_aura_t(const std::weak_ptr<element_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                 aura_params_t params, std::int32_t variant);
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;

  std::int32_t variant;
};

// The pulsing rings in one of six colours: `Variant` is the colour, `RecordId` the record.
template <std::int32_t Variant, std::int32_t RecordId>
class pulse2_aura_t;

template <>
class pulse2_aura_t<0, 0> : public pulse_aura_t {
 public:
  void emit_particles(const D3DXVECTOR3& point, aura_params_t with, float scale) override;

  std::int32_t variant;

 protected:
  pulse2_aura_t(const std::weak_ptr<pulse_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                aura_params_t params, std::int32_t record_id, std::int32_t variant);
};

template <std::int32_t Variant, std::int32_t RecordId>
class pulse2_aura_t final : public pulse2_aura_t<0, 0> {
 public:
  pulse2_aura_t(const std::weak_ptr<pulse2_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                aura_params_t params)
      : pulse2_aura_t<0, 0>(self, actor, core, params, RecordId, Variant) {}
};

// What a resident aura keeps: its record and the effect it owns.
class pre_resident_aura_t : public aura_t {
 public:
  pre_resident_aura_t(const std::weak_ptr<actor_t>& actor, const singlyinf_t* record, aura_params_t params);

  const singlyinf_t* record;
  std::unique_ptr<CEffect> effect;  // marked owned elsewhere: the effect table never deletes it
  bool registered = false;  // the effect joined the effect table
  D3DXVECTOR3 shown_at{0.0f, 0.0f, 0.0f};
};

// An aura owning one effect that follows its figure every frame; it never makes it again.
class resident_aura_t : public pre_resident_aura_t, public aura_i, public advancer::node_t {
 public:
  // On running frames; an effect the aura updates itself stands still while an invertible
  // actor is frozen.
  void advance(const advancer::state_t& state) override;
  // Follows the figure's point, scale and alpha; an effect the table left, or a gone actor,
  // deletes it.
  void tick(double seconds) override;

 protected:
  // Makes the effect of the record's effect id at the sampled figure.
  resident_aura_t(const std::weak_ptr<resident_aura_t>& self, const std::weak_ptr<actor_t>& actor,
                  core::core_t* core, aura_params_t params, std::int32_t record_id);

 private:
  void set_alpha(float alpha);
};

class twinkle_aura_t final : public resident_aura_t {
 public:
  twinkle_aura_t(const std::weak_ptr<twinkle_aura_t>& self, const std::weak_ptr<actor_t>& actor, core::core_t* core,
                 aura_params_t params);
};

// A cartoon aura: the cycling picture overlay it made over the figure's head. Not advanced.
class manpu_aura_t : public aura_t, public pre_shared::enable_pre_shared_from_this<manpu_aura_t> {
 public:
  // A changed pair resizes the pictures, keeping their turns.
  void set_params(aura_params_t new_params) override;

  std::shared_ptr<manpu_t> overlay;

 protected:
  manpu_aura_t(const std::shared_ptr<actor_t>& actor, aura_params_t params);
};

// The anger marks 1019 and 1020 taking turns over the head, sized by the first parameter.
class angry_aura_t final : public manpu_aura_t {
 public:
  angry_aura_t(const std::shared_ptr<actor_t>& actor, core::core_t* core, aura_params_t params);
};

// The aura of a kind 1 to 21 for the actor; null for any other kind.
std::shared_ptr<aura_t> make_aura(std::int32_t kind, const std::shared_ptr<actor_t>& actor, core::core_t* core,
                                  aura_params_t params);

// An emitter an actor keeps beside its slots (`actor_t::emitters`): after a reload it is bound to
// the new figure, its effect deleted and its countdown shortened to at most one interval.
class emitter_t : public aura_i {
 public:
  // The actor and its invertible flag; a countdown that never ends without an actor.
  void rebind(const std::weak_ptr<actor_t>& new_actor, bool new_invertible);

  std::weak_ptr<actor_t> actor;
  bool invertible = false;
  std::unique_ptr<CEffect> effect;
  double interval = 0.0;
  double countdown = 0.0;
};

}  // namespace tovrane::Interface

// The actor callbacks of visibility, fades, the erase burst and the overlays, and the facade's
// fade query.
#include "battle/presentation/callbacks/visibility_callbacks.h"

#include <algorithm>
#include <utility>

#include "battle/presentation/actor/fader.h"
#include "battle/presentation/facade/interface.h"
#include "core/scene3d/effect_runtime.h"
#include "core/sound/sound_player.h"
#include "effect/factory/effect_makers.h"
#include "tlib/sys/random.h"

namespace tovrane::Interface {
namespace {

// The depths toward the camera of the burst's two rings.
constexpr float near_ring_depth = 3.3f;
constexpr float far_ring_depth = 6.65f;

// One ring of four glows at `height` above `base` and `depth` toward the camera, each moved by a
// vertical offset r1 and a sideways offset r2 drawn in that order.
void burst_ring(const D3DXVECTOR3& base, const std::int32_t n, const float height, const float depth) {
  // A negative n is allowed: the bounds are ordered with min and max, so n = -2 gives the same
  // range, -2 to 2, as n = 2, while the glow size keeps the sign of n.
  const float reach = static_cast<float>(n);
  const random_float_range_t range{std::min(-reach, reach), std::max(-reach, reach)};
  // For n = 0 the lambda returns without touching the global generator, so the values drawn later
  // elsewhere are not shifted. Otherwise one ring takes eight values from it.
  const auto offset = [&range, n] { return n == 0 ? 0.0f : random_float(range); };
  const float size = static_cast<float>(n) * 10.0f;
  for (int i = 0; i < 4; ++i) {
    // Two named locals pin the order of the draws. Written inside the braced position below, which
    // is evaluated left to right, the sideways offset would be drawn first and the same generator
    // state would give another picture.
    const float r1 = offset();
    const float r2 = offset();
    // Toward the camera is the negative z direction here, so the depth is subtracted. With n = 2
    // and the base at the origin, a near-ring glow has size 20, x between -2 and 2, y between 0
    // and 4, and z = -3.3.
    efEffect::SpawnNamedInGroup2("efEffect::SpawnWhiteGlow", {base.x + r2, base.y + height + r1, base.z - depth},
                                 size);
  }
}

}  // namespace

// Works without an actor, from a plain point. For n = 1 the near ring is centred 1 unit above the
// base and the far ring 2 units above it, and for n other than 0 the two rings together draw
// sixteen random values.
void erase_burst(const D3DXVECTOR3& base, const std::int32_t n) {
  // The scope object has to be named and declared ahead of the rings: it lives until the function
  // returns and so covers all eight spawns, whereas an unnamed temporary would end at its own
  // semicolon.
  const core::join_group_2_scope_t group_2;
  const float reach = static_cast<float>(n);
  // The near ring goes first, so it uses the first eight random values; swapping the two calls
  // would change the positions in both rings.
  burst_ring(base, n, reach, near_ring_depth);
  burst_ring(base, n, 2.0f * reach, far_ring_depth);
  sound::play(u"sc113", 1.0f, 0.0f);
}

// Only the unit's id is stored, and the actor is looked up when the callback runs, so the callback
// may be made before the actor exists. The closure holds the keeper weakly: a callback waiting in
// a chain does not prolong the keeper's life, and the keeper may be gone by the time the callback
// runs.
actor_callback_ptr make_show_actor_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                            std::weak_ptr<const void> keeper, const fade_speed_t approach,
                                            const fade_speed_t return_speed, const std::int32_t priority) {
  return make_actor_callback(owner, unit, [keeper = std::move(keeper), approach, return_speed,
                                           priority](actor_t& actor) {
    actor.show(keeper, approach, return_speed, priority);
  });
}

// Differs from the show callback in carrying a target opacity and going through the actor's fade
// requests. The priority and both speeds are fixed when the callback is made; a later change in
// the caller has no effect.
actor_callback_ptr make_fade_actor_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                            std::weak_ptr<const void> keeper, const fade_speed_t approach,
                                            const fade_speed_t return_speed, const std::int32_t priority,
                                            const double target) {
  return make_actor_callback(owner, unit, [keeper = std::move(keeper), approach, return_speed, priority,
                                           target](actor_t& actor) {
    actor.push_fade(keeper, approach, return_speed, priority, target);
  });
}

actor_callback_ptr make_time_alpha_callback(implement_t& owner, const gameid::UNIT_ID unit, const double alpha,
                                            const double duration, const double fade_in, const double fade_out) {
  return make_actor_callback(owner, unit, [alpha, duration, fade_in, fade_out](actor_t& actor) {
    actor.time_alpha(alpha, duration, fade_in, fade_out);
  });
}

actor_callback_ptr make_erase_actors_callback(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t n) {
  // The standing point is read when the callback runs, not when it is made, so the burst appears
  // where the actor is at that moment.
  return make_actor_callback(owner, unit, [n](actor_t& actor) { erase_burst(actor.base_position, n); });
}

actor_callback_ptr make_footer_callback(implement_t& owner, const gameid::UNIT_ID unit, const wstring_t& text) {
  // The text is captured by value, because the caller's string may be gone before the chain
  // reaches this node.
  return make_actor_callback(owner, unit, [text](actor_t& actor) { actor.footer(text); });
}

actor_callback_ptr make_footer_hp_callback(implement_t& owner, const gameid::UNIT_ID unit, const double hp,
                                           const double max_hp, const std::int32_t mode) {
  // The order of arguments changes here: the maker takes hp, max_hp, mode, but the actor takes
  // mode first. All three are numbers that convert into each other, so a mix-up would still
  // compile.
  return make_actor_callback(owner, unit, [hp, max_hp, mode](actor_t& actor) { actor.footer_hp(mode, hp, max_hp); });
}

actor_callback_ptr make_footer_auto_callback(implement_t& owner, const gameid::UNIT_ID unit, const wstring_t& text,
                                             const std::int32_t mode, const double hp, const double max_hp) {
  return make_actor_callback(owner, unit,
                             [text, mode, hp, max_hp](actor_t& actor) { actor.footer_auto(text, mode, hp, max_hp); });
}

actor_callback_ptr make_conditions_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                            std::vector<std::int32_t> ids, std::vector<aura_request_t> auras) {
  // Both lists are moved into the closure, which is not mutable, so the actor is handed const
  // lists and the closure keeps its own contents.
  return make_actor_callback(owner, unit, [ids = std::move(ids), auras = std::move(auras)](actor_t& actor) {
    actor.conditions(ids, auras);
  });
}

actor_callback_ptr make_change_aura_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                             const aura_request_t& aura, const bool on) {
  // The owner is captured by reference and its core is read only when the callback runs, so the
  // owner must outlive this callback.
  return make_actor_callback(owner, unit, [&owner, aura, on](actor_t& actor) { actor.set_aura(owner.core, aura, on); });
}

actor_callback_ptr make_hide_marker_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                             std::weak_ptr<const void> token) {
  return make_actor_callback(owner, unit, [token = std::move(token)](actor_t& actor) { actor.hide_marker(token); });
}

actor_callback_ptr make_radar_hide_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                            std::weak_ptr<const void> token) {
  return make_actor_callback(owner, unit, [token = std::move(token)](actor_t& actor) {
    // The token is tested when the callback runs. One that has died while the callback waited in
    // its chain leaves the list wholly untouched, without even the trimming below.
    if (token.expired()) return;
    // Taken by reference, since the actor's own list is edited. Trimming stops at the first live
    // entry from the back: live A, dead B, dead C becomes A and the new token, but dead A, live B
    // keeps both and gains the token. Expired entries can therefore remain in front of live ones.
    std::vector<std::weak_ptr<const void>>& hidden = actor.marker_state.radar_hide;
    while (!hidden.empty() && hidden.back().expired()) hidden.pop_back();
    hidden.push_back(token);
  });
}

actor_callback_ptr interface_t::show_actor(const gameid::UNIT_ID unit, std::weak_ptr<const void> keeper,
                                           const fade_speed_t approach, const fade_speed_t return_speed,
                                           const std::int32_t priority) const {
  // The facade's members only build a callback against the implementation behind `impl`; nothing
  // happens to the figure until the callback is run. `impl` is dereferenced here and must be set.
  return make_show_actor_callback(*impl, unit, std::move(keeper), approach, return_speed, priority);
}

actor_callback_ptr interface_t::fade_actor(const gameid::UNIT_ID unit, std::weak_ptr<const void> keeper,
                                           const fade_speed_t approach, const fade_speed_t return_speed,
                                           const std::int32_t priority, const double target) const {
  return make_fade_actor_callback(*impl, unit, std::move(keeper), approach, return_speed, priority, target);
}

actor_callback_ptr interface_t::fade_in_out(const gameid::UNIT_ID unit, const bool fade_in, const bool instant) const {
  // Built here directly, as this fade has no free maker beside it; both flags are copied into the
  // closure.
  return make_actor_callback(*impl, unit, [fade_in, instant](actor_t& actor) { actor.fade(fade_in, instant); });
}

actor_callback_ptr interface_t::time_alpha(const gameid::UNIT_ID unit, const double alpha, const double duration,
                                           const double fade_in, const double fade_out) const {
  return make_time_alpha_callback(*impl, unit, alpha, duration, fade_in, fade_out);
}

actor_callback_ptr interface_t::footer(const gameid::UNIT_ID unit, const wstring_t& text) const {
  return make_footer_callback(*impl, unit, text);
}

actor_callback_ptr interface_t::footer_hp(const gameid::UNIT_ID unit, const double hp, const double max_hp,
                                          const std::int32_t mode) const {
  return make_footer_hp_callback(*impl, unit, hp, max_hp, mode);
}

actor_callback_ptr interface_t::footer_auto(const gameid::UNIT_ID unit, const wstring_t& text, const std::int32_t mode,
                                            const double hp, const double max_hp) const {
  return make_footer_auto_callback(*impl, unit, text, mode, hp, max_hp);
}

actor_callback_ptr interface_t::conditions(const gameid::UNIT_ID unit, std::vector<std::int32_t> ids,
                                           std::vector<aura_request_t> auras) const {
  // The lists arrive by value and are moved at each hand-over, so a caller that passes temporaries
  // pays for no copy of their elements.
  return make_conditions_callback(*impl, unit, std::move(ids), std::move(auras));
}

// Unlike the makers above, this answers at once, from the state at the time of the call. A unit
// without an actor, or an actor whose fader has not been made yet, counts as not fading.
bool interface_t::is_actor_fading(const gameid::UNIT_ID unit) const {
  // The shared pointer keeps the actor, and with it the fader, alive while the query runs.
  const std::shared_ptr<actor_t> actor = impl->find_actor(unit);
  return actor && actor->fader && actor->fader->has_live_request();
}

}  // namespace tovrane::Interface

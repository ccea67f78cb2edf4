// The presentation-wide callbacks, the footer suppression and the one-second fast-forward.
#include "battle/presentation/callbacks/presentation_callbacks.h"

#include <utility>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/presentation/callbacks/effect_callbacks.h"
#include "core/scene3d/effect_runtime.h"

namespace tovrane::Interface {
namespace {

// Footers whose gauge the suppression hides.
bool footer_suppressible(const std::int32_t kind) { return kind == 12 || kind == 13; }

// Effects of this group (the aura particles) stand still during the fast-forward.
constexpr std::uint32_t aura_particle_mask = 0xfffffffdu;
// The count and the step belong together: 30 steps of 1/30 s make one second, so changing one
// alone changes the time covered.
constexpr int fast_forward_steps = 30;
constexpr double fast_forward_step = 1.0 / 30.0;

}  // namespace

callback_ptr interface_t::add_actor(std::shared_ptr<const actor_init_t> init) const {
  // `owner` is captured by reference here and in the other makers, so it must outlive the chains
  // that hold these callbacks.
  implement_t& owner = *impl;
  return make_callback(owner, [&owner, init = std::move(init)] { owner.add_actor(init); });
}

callback_ptr interface_t::erase_actor(const gameid::UNIT_ID unit) const {
  implement_t& owner = *impl;
  return make_callback(owner, [&owner, unit] { owner.erase_actor(unit); });
}

callback_ptr interface_t::reload_model(const gameid::UNIT_ID unit, const std::int32_t part,
                                       const std::int32_t presentation_id) const {
  implement_t& owner = *impl;
  // The record, the actor and the figure are all looked up when the chain arrives, because the
  // unit may have been erased or replaced since the maker was called. If one of them is absent,
  // the model stays unchanged.
  return make_callback(owner, [&owner, unit, part, presentation_id] {
    const actorinf_t* const record = find_actorinf(presentation_id);
    if (record == nullptr) return;
    const std::shared_ptr<actor_t> actor = owner.find_actor(unit);
    if (!actor || !actor->puppet || actor->puppet->get() == nullptr) return;
    // Bit 0x10 of the record's second flags is reduced to a bool for the part replacement.
    actor->puppet->get()->replace_part(part, model_path(*record), (record->flags2() & 0x10u) != 0);
  });
}

callback_ptr interface_t::voice_line(const gameid::UNIT_ID unit, const std::int32_t kind,
                                     const voice_replies_t& replies) const {
  implement_t& owner = *impl;
  // The request is built now and copied into the callback. The cast to unsigned means a negative
  // kind would wrap, for example -1 to 4294967295.
  const sound::voice_t request{static_cast<std::uint32_t>(kind), 0, static_cast<std::uint32_t>(unit)};
  return make_callback(owner, [&owner, request, replies] { speak(*owner.core, request, replies); });
}

callback_ptr interface_t::voice_list(voice_list_ptr list, const voice_replies_t& replies) const {
  return make_speak_callback(*impl, std::move(list), replies);
}

callback_ptr make_speak_callback(implement_t& owner, voice_list_ptr list, const voice_replies_t& replies) {
  return make_callback(owner, [&owner, list = std::move(list), replies] {
    if (list) speak_any(*owner.core, *list, replies);
  });
}

callback_ptr interface_t::voice(std::vector<sound::voice_t>&& list, const voice_replies_t& replies) const {
  // The list is moved into shared, constant storage, so copies of the callback share one list
  // instead of duplicating it.
  return voice_list(std::make_shared<const std::vector<sound::voice_t>>(std::move(list)), replies);
}

callback_ptr make_preload_callback(implement_t& owner, std::vector<std::int32_t>&& presentation_ids) {
  return make_callback(owner, [&owner, ids = std::move(presentation_ids)] { owner.presentation_preload_list(ids); });
}

void suppress_footers(implement_t& owner, const std::shared_ptr<const void>& token) {
  // Expired tokens are removed from the back only, stopping at the first live one. With dead,
  // live, dead in the list, the last is dropped, and the new token is appended after the live one
  // while the first dead entry stays.
  std::vector<std::weak_ptr<const void>>& tokens = suppression_tokens();
  while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
  // The token is registered before the footers are touched, so anything their suppression reads
  // from this list already includes it.
  tokens.emplace_back(token);
  for (const auto& [unit, actor] : owner.actors) {
    const std::shared_ptr<footer_t>& footer = actor->footer_overlay;
    // A footer that is already suppressed is skipped, so overlapping tokens do not suppress it
    // twice.
    if (footer && footer_suppressible(footer->kind) && !footer->suppressed) footer->suppress();
  }
}

callback_ptr make_footer_suppress_callback(implement_t& owner, const std::shared_ptr<const void>& token) {
  std::weak_ptr<const void> watched = token;
  return make_callback(owner, [&owner, watched = std::move(watched)] {
    // Locking holds the token alive for the whole call. If it expired before the chain arrived,
    // neither the token list nor the footers change.
    if (const std::shared_ptr<const void> live = watched.lock()) suppress_footers(owner, live);
  });
}

callback_ptr make_marker_blind_callback(implement_t& owner, const bool blind) {
  // Only the shared switch is set, without refreshing markers here, which is why the owner is not
  // captured.
  return make_callback(owner, [blind] { marker_blind() = blind; });
}

callback_ptr make_update_markers_callback(implement_t& owner, const bool keep_known) {
  return make_callback(owner, [&owner, keep_known] { owner.refresh_markers(keep_known); });
}

callback_ptr interface_t::update_marker(const std::set<gameid::UNIT_ID>& units) const {
  implement_t& owner = *impl;
  auto selected = std::make_shared<const std::set<gameid::UNIT_ID>>(units);
  return make_callback(owner, [&owner, selected = std::move(selected)] {
    for (const auto& [unit, actor] : owner.actors) {
      // Actors outside the set are deselected, so the set replaces the earlier selection. With the
      // set {3} and actors 3 and 5, actor 3 becomes selected and 5 does not. An empty set
      // deselects everyone.
      actor->marker_state.selected = selected->contains(actor->unit);
      actor->marker_state.refresh(owner);
    }
  });
}

callback_ptr interface_t::reset_markers(const std::set<gameid::UNIT_ID>& units) const {
  implement_t& owner = *impl;
  auto chosen = std::make_shared<const std::set<gameid::UNIT_ID>>(units);
  return make_callback(owner, [&owner, chosen = std::move(chosen)] {
    for (const auto& [unit, actor] : owner.actors) {
      // Here, in contrast to `update_marker`, actors outside the set are left untouched, and an
      // empty set does nothing.
      if (chosen->contains(actor->unit)) actor->marker_state.reset(owner);
    }
  });
}

void fast_forward_effects() {
  core::effect_table_state_t& table = core::effect_table_state();
  // The mask is shared state that other effect updates use as well, so it is saved before the loop
  // and put back after it.
  const std::int32_t saved_mask = table.running_group_mask;
  std::vector<std::weak_ptr<aura_i>>& emitters = aura_emitters();
  for (int step = 0; step < fast_forward_steps; ++step) {
    // A tick may add emitters: walk by position.
    for (std::size_t at = 0; at < emitters.size();) {
      // The lock keeps the emitter alive while it ticks, even if its tick releases the last
      // outside reference.
      const std::shared_ptr<aura_i> emitter = emitters[at].lock();
      if (!emitter) {
        // Erasing shifts the next emitter into this position, so `at` must not advance or that
        // emitter would miss the step.
        emitters.erase(emitters.begin() + static_cast<std::ptrdiff_t>(at));
        continue;
      }
      emitter->tick(fast_forward_step);
      ++at;
    }
    // Mask 0xfffffffd has every bit set except the one of value 2. It is set after the ticks in
    // each step, so the effects advance with it whatever a tick did to the mask.
    table.running_group_mask = static_cast<std::int32_t>(aura_particle_mask);
    effect_step(fast_forward_step);
  }
  table.running_group_mask = saved_mask;
}

}  // namespace tovrane::Interface

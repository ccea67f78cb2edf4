// What each timed event of an animation does when the player reaches it. An event keeps no
// state of its own; what it shows lives in the playing animation's scope record, so it ends
// with that animation.
#include <string>

#include "core/sound/sound_player.h"
#include "effect/factory/effect_makers.h"
#include "puppet/animation/anime_scope.h"
#include "puppet/attachments/accessory.h"
#include "puppet/definitions/events.h"

namespace tovrane::puppet {
namespace {

// The slot of an accessory event when the puppet has such a slot; a negative slot or one past
// the accessories does nothing.
bool has_slot(const implement_t& implement, const std::int32_t slot) {
  return slot >= 0 && static_cast<std::size_t>(slot) < implement.accessory_count();
}

// The handles of the playing animation's scope record, or null.
std::vector<std::shared_ptr<void>>* show_handles(const implement_t& implement) {
  anime_scope_t* const scope = implement.existing_anime_scope();
  return scope != nullptr ? scope->show_handles.get() : nullptr;
}

}  // namespace

void sound_t::fire(puppet_t*, implement_t&) const {
  // The sound plays on without its handle.
  sound::play(name.empty() ? std::u16string() : std::u16string(name.c_str()), volume, 0.0f);
}

void callback_t::fire(puppet_t* owner, implement_t& implement) const {
  if (implement.event_callback && owner != nullptr) implement.event_callback(owner, value, argument);
}

void smoke_t::fire(puppet_t*, implement_t& implement) const {
  const std::unique_ptr<locater_t> point = implement.get_locater_by_index(locater);
  if (!point) return;
  efEffect::SpawnNamedInGroup2(smoke ? "efEffect::MakeSmoke_3" : "efEffect::SpawnWhiteGlow", *point->position(),
                               implement.scale() * implement.horizontal_scale * size);
}

void show_accessory_t::fire(puppet_t*, implement_t& implement) const {
  if (!has_slot(implement, slot)) return;
  anime_scope_t* const scope = implement.anime_scope();
  if (scope == nullptr) return;
  if (!scope->show_handles) scope->show_handles = std::make_unique<std::vector<std::shared_ptr<void>>>();
  auto& handles = *scope->show_handles;
  if (handles.size() < static_cast<std::size_t>(slot) + 1) handles.resize(static_cast<std::size_t>(slot) + 1);
  std::shared_ptr<void>& handle = handles[static_cast<std::size_t>(slot)];
  if (handle) return;  // shown once per play of the animation
  handle = std::make_shared<std::int32_t>(slot);
  if (implement_t::accessory_t* const accessory = implement.accessory(slot)) {
    accessory->show(offset, rotation, scale, handle);
  }
}

void hide_accessory_t::fire(puppet_t*, implement_t& implement) const {
  if (!has_slot(implement, slot)) return;
  auto* const handles = show_handles(implement);
  if (handles == nullptr || handles->size() < static_cast<std::size_t>(slot) + 1) return;
  (*handles)[static_cast<std::size_t>(slot)].reset();
}

void anime_accessory_t::fire(puppet_t*, implement_t& implement) const {
  if (!has_slot(implement, slot) || show_handles(implement) == nullptr) return;
  implement.animate_accessory(slot, animation, follow_up);
}

void begin_locus_t::fire(puppet_t*, implement_t& implement) const { implement.begin_trail(slot, params); }

}  // namespace tovrane::puppet

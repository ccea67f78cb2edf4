// The sound mute: one per process, found through a weak reference; two volume limits that it
// moves each running frame, the music's sent to the player as it changes.
#include <algorithm>
#include <string>

#include "app/settings/volume_levels.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/overlays.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "script/sound/story_music.h"

namespace tovrane::Interface {
namespace {

std::weak_ptr<sound_mute_t>& sound_mute_instance() {
  static std::weak_ptr<sound_mute_t> instance;
  return instance;
}

}  // namespace

void sound_mute_t::factor_t::set(const double factor) {
  if (factor == value) return;
  value = factor;
  SetVolumeLimit(identifier, factor);
}

sound_mute_t::sound_mute_t(const std::weak_ptr<sound_mute_t>& self, core::core_t& core)
    : advancer::node_t(-1),  // before the nodes that may play a sound this frame
      music{AddVolumeLimit(1.0, true, false)},
      sounds{AddVolumeLimit(1.0, false, true)} {
  const std::shared_ptr<sound_mute_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
}

sound_mute_t::~sound_mute_t() {
  if (music.value < 1.0) {
    music.set(1.0);
    send_music_volume();
  }
  RemoveVolumeLimit(music.identifier);
  RemoveVolumeLimit(sounds.identifier);
}

std::shared_ptr<const void> sound_mute_t::acquire(core::core_t& core) {
  std::weak_ptr<sound_mute_t>& instance = sound_mute_instance();
  std::shared_ptr<sound_mute_t> mute = instance.lock();
  if (!mute || mute->holder_list() == nullptr) {
    mute = pre_shared::make<sound_mute_t>(core);
    instance = mute;
  }
  if (std::shared_ptr<const void> live = mute->token.lock()) return live;
  auto token = std::make_shared<const int>(0);
  mute->token = token;
  return token;
}

void sound_mute_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (!token.expired()) {
    if (sounds.value > 0.0) sounds.set(0.0);
    if (music.value > 0.0) {
      music.set(std::max(0.0, music.value - state.delta));
      send_music_volume();
    }
    return;
  }
  if (sounds.value < 1.0) sounds.set(1.0);
  music.set(music.value + state.delta);
  send_music_volume();
  if (music.value >= 1.0) suicide();  // may destroy the mute
}

void sound_mute_t::send_music_volume() {
  const std::int32_t volume = get_scaled_volume();
  record_cockpit_call("music volume " + std::to_string(volume));
  script::send_music_volume(volume);
}

}  // namespace tovrane::Interface

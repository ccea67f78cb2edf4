// The scoped volume guard.
#include "core/sound/volume_scope.h"

#include <algorithm>

#include "app/settings/volume_levels.h"

namespace tovrane::sound {

// Saves both channel levels, lowers them in place and writes the saved values back on destruction,
// so nested scopes must end in reverse order.
volume_scope_t::volume_scope_t(const double factor)
    : saved_sound_(VolumeLevels().sound), saved_voice_(VolumeLevels().voice) {
  ChannelLevels& levels = VolumeLevels();
  if (!(factor > 0.0)) {  // NaN silences too
    levels.sound = 0;
    levels.voice = 0;
  } else if (factor < 1.0) {
    const int lowered = gain_to_volume(factor);
    levels.sound = std::min(lowered, saved_sound_);
    levels.voice = std::min(lowered, saved_voice_);
  }
}

volume_scope_t::~volume_scope_t() {
  ChannelLevels& levels = VolumeLevels();
  // Level changes made by others during the scope are overwritten here.
  levels.sound = saved_sound_;
  levels.voice = saved_voice_;
}

}  // namespace tovrane::sound

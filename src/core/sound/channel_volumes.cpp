// The sound player's settings: the effect and voice channel levels under the active limits.
#include "core/sound/channel_volumes.h"

#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"

namespace tovrane::sound {

int scaled_effect_volume() { return scale_volume(VolumeLevels().sound); }
int scaled_voice_volume() { return scale_volume(VolumeLevels().voice); }
bool voice_power() { return Settings().VoicePower != 0; }

}  // namespace tovrane::sound

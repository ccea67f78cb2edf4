// The sound player's settings; full volume until the settings values exist.
#include "core/sound/channel_volumes.h"

namespace tovrane::sound {

int scaled_effect_volume() { return 10000; }
int scaled_voice_volume() { return 10000; }
bool voice_power() { return false; }

}  // namespace tovrane::sound

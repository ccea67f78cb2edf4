// The settings the sound player reads: the effect and voice channel levels under the active
// volume limits, and whether voices are decoded louder.
#pragma once

namespace tovrane::sound {

int scaled_effect_volume();
int scaled_voice_volume();
bool voice_power();

}  // namespace tovrane::sound

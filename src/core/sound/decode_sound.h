// Whole-file sound decoding for decoders outside the sound player's cache, and its wiring into
// the device layer's music player (which learns loop-file sizes through it).
#pragma once

#include "platform/kernel/types.h"
#include "platform/sound/wave_format.h"

namespace tovrane::sound {

// DecodeSoundFile with no byte limit: the PCM byte count, 0 on failure. `data` as
// DecodeSoundFile's samples (null = format and size only).
DWORD decode_sound(LPCWSTR path, BYTE** data, WAVEFORMATEX* format, float gain);

// Makes the music player use decode_sound; called once at start-up.
void install_music_decoder();

}  // namespace tovrane::sound

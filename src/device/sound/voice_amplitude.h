// The loudness of a playing sound around its play cursor, which moves a speaking character's
// mouth. Main thread only.
#pragma once

#include <cstdint>

namespace tovrane {

class DSSound;

// The mean absolute sample value (16-bit scale: 8-bit samples measured from their silence at
// 128 and scaled by 256) over 100 ms of the buffer centred on the play cursor and clipped to the
// buffer. 0 when the sound is not PCM of 8 or 16 bits, its cursor cannot be read or the span holds
// no whole frame.
std::int32_t voice_amplitude(const DSSound& sound);

}  // namespace tovrane

// decode_sound and its installation into the music player.
#include "core/sound/decode_sound.h"

#include "device/sound/music_player.h"
#include "device/sound/sound_decode.h"

namespace tovrane::sound {

DWORD decode_sound(LPCWSTR path, BYTE** data, WAVEFORMATEX* format, float gain) {
  return DecodeSoundFile(path, format, data, 0, gain);
}

void install_music_decoder() { SetWholeSoundDecoder(decode_sound); }

}  // namespace tovrane::sound

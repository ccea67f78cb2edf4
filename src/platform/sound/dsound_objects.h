// Construction of the DirectSound buffer objects, shared by the device and its buffers.
// Internal to the platform layer.
#pragma once

#include <memory>

#include "platform/sound/dsound.h"

namespace platform::sound {
class Mixer;

// Validates the description and creates a primary or secondary buffer with one reference.
HRESULT NewSoundBuffer(const std::shared_ptr<Mixer>& mixer, LPCDSBUFFERDESC desc, IDirectSoundBuffer** out);
// Marks every live secondary buffer lost.
void LoseAllBuffers();
// Drops a destroyed buffer from the live list.
void ForgetBuffer(void* buffer);
}  // namespace platform::sound

// Plays a sound effect file (file-name kind 8, e.g. "se001") once at the sound-effect level; the
// shell's menu sounds and the story's window buttons share it.
#pragma once

namespace tovrane {

void PlaySoundEffect(const char16_t* name);

}  // namespace tovrane

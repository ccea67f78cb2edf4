// The music stream's current sound and the check that it still lives: TouchMusicSound finds it
// in the DirectSound object's list of live sounds and moves it to the front, so the next poll
// finds it first.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane {

class DSSound;

// The music stream's current sound, null when there is none; it holds that sound's one
// reference.
DSSound* GetMusicSound();
void SetMusicSound(DSSound* sound);

// 1 when the DirectSound object exists and lists the current music sound (which then becomes
// the first entry), else 0. Takes the sound lock for the walk only; touches no reference.
int TouchMusicSound();

}  // namespace tovrane

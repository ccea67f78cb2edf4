// Plays a sound effect file (file-name kind 8, e.g. "se001") once at the sound-effect level; the
// shell's menu sounds and the story's window buttons share it.
#pragma once

#include <string>
#include <vector>

namespace tovrane {

void PlaySoundEffect(const char16_t* name);

}  // namespace tovrane

namespace tovrane::core::test {
// While on, the sounds played are recorded by name instead of played; switching it on empties
// the record. Main thread only.
void RecordSoundPlays(bool on);
std::vector<std::u16string> RecordedSoundPlays();
}  // namespace tovrane::core::test

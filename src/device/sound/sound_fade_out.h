// The fade-out list: groups of sounds whose owners went away, faded out together in 100 ms
// steps (about a second from full volume) and released when silent or ended.
#pragma once

#include <cstddef>
#include <vector>

namespace tovrane {

class DSSound;

// Takes over the group's references (the group is left empty). While the application is
// closing, they are dropped at once instead. Main thread only (the fade timer is a thread
// timer of the caller).
void sound_fade_defer(std::vector<DSSound*>& group);
// Marks the application as closing (or not); set before the windows go.
void SetSoundApplicationClosing(bool closing);

namespace test {
// Sounds still waiting in the list.
std::size_t FadingSoundCount();
}  // namespace test

}  // namespace tovrane

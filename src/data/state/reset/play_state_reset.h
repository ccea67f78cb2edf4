// The play state's reset that the story reset runs after the effects are gone: a camp or battle
// process body still held is let go and the battle system puts back its running values.
#pragma once

namespace tovrane::data {

// Releases one reference of the stepping ("Battle") and the immediate ("Camp") body when one is
// still held, then runs the running-values hook. Calling it twice equals calling it once.
void reset_play_state();

// The battle system's running values back to their start (empty: nothing). Registered at
// start-up, on the main thread.
using play_state_hook_t = void (*)();
void set_running_values_reset(play_state_hook_t hook);

}  // namespace tovrane::data

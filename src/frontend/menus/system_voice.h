// The scripts' hooks on the system operations: the Lua table "system_voice" may hold a function
// for each step of saving, loading, returning to the title and quitting ("pre_save",
// "post_load", "pre_quit" ...). A hook answering true took care of the step (a voice, say) and
// the step's default sound stays silent. Main thread only.
#pragma once

namespace tovrane::frontend {

// Calls system_voice[name] without arguments under a protected call (the engine's traceback
// function as its message handler). True when it ran and its last result is true in Lua's
// sense; otherwise `default_sound` (when given) plays as a sound effect and the answer is false.
// A missing or raising hook is not reported. The Lua stack is left as it was found.
bool play_system_voice(const char* name, const char16_t* default_sound);

}  // namespace tovrane::frontend

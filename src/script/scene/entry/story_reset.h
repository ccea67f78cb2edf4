// The story engine's return to its start: the message windows' reset (with the scene objects and
// the model runtime when full) and the whole story state's reset that start-up, shutdown, a full
// load and the restart from the start script run. Main thread only.
#pragma once

namespace tovrane::script {

// Both message windows and the window furniture back to their start. With `full` the scene
// objects go too (unless a load set the one-shot keep-objects flag, which is cleared here either
// way), the model runtime restarts and the reaction records and stand touch areas are emptied.
void reset_message_windows(bool full);

// The full story reset is `reset_story_state` (save/scene_calls.h), defined here.

}  // namespace tovrane::script

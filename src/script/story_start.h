// The story engine's steps of the program's start-up and shutdown: the engine with its script
// variables before the first frame, the start script, and the engine's release at the end.
#pragma once

namespace tovrane::script {

// Lets the game data read the script variables, registers the story engine's device-reset
// listener (when a Direct3D application exists) and initialises the script variables for a
// new run, which creates the engine.
void StartStoryEngine();
// Enters the start script "start" at its label "top"; whether it was entered.
bool RunStartScript();
// Releases the scenes' state, closes the Lua state and ends the script processes still running.
void ShutdownStoryEngine();

}  // namespace tovrane::script

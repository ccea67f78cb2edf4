// A snapshot of the story state written into the debug trace for script writers and testers:
// the current save header, the system flags that are set, the process stack with the script of
// each story scene, the message system and the active menu's items. It changes nothing.
#pragma once

namespace tovrane::script {

// Writes the snapshot while the debug trace is on (system flag 26); nothing otherwise.
void dump_story_state();

}  // namespace tovrane::script

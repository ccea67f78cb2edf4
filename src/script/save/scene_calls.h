// The calls the save and load code makes up into the story scene built on top of it. They are
// plain functions defined by the scene's own parts (named beside each), so a missing one fails
// the link rather than doing nothing. Main thread only.
#pragma once

namespace tovrane::script {

// An automatic slot waits for the thumbnail of the next quiet moment.
// Defined in scene/draw/save_snapshot.cpp.
void queue_pending_thumbnail(int slot);
// A manual or the interrupt slot gets the scene's snapshot as its thumbnail; true when written.
// Defined in scene/draw/save_snapshot.cpp.
bool write_snapshot_thumbnail(int slot);
// The full story reset, in its fixed order (start-up, shutdown, a full load, the restart from
// the start script). Afterwards a fresh script engine exists (the script variables are
// initialised last) and the system-menu command is enabled. Defined in scene/entry/story_reset.cpp.
void reset_story_state();
// The scene rebuilds itself up to the restored save point; false without a script stack.
// Defined in scene/entry/fast_forward.cpp.
bool replay_after_load();

}  // namespace tovrane::script

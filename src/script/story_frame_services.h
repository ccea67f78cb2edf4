// What the frame loop asks of the story engine: whether a script is running (the script stack
// holds a frame) and whether the save snapshot is wanted after the frame drawn so far.
#pragma once

namespace tovrane::script {

// True when the script stack exists and holds at least one script.
bool ScriptStackRunning();
// True when the save snapshot is wanted after the frame drawn so far.
bool SaveThumbnailRequested();
// Takes the save snapshot from the frame drawn so far (and writes the thumbnails waiting for it).
void CaptureSaveThumbnail();

}  // namespace tovrane::script

// What the frame loop asks of the story engine: whether a script is running (the script stack
// holds a frame) and, until the save slots exist, that no save thumbnail waits.
#pragma once

namespace tovrane::script {

// True when the script stack exists and holds at least one script.
bool ScriptStackRunning();
// True when a save thumbnail waits for the frame drawn so far.
bool SaveThumbnailRequested();
// Copies the frame drawn so far, scaled, into the pending save thumbnails.
void CaptureSaveThumbnail();

}  // namespace tovrane::script

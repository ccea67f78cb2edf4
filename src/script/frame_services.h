// What the frame loop asks of the story engine. Until the story engine exists every question
// answers "none": no script is running and no save thumbnail waits.
#pragma once

namespace tovrane::script {

// True when the script stack exists and holds at least one script.
bool ScriptStackRunning();
// True when a save thumbnail waits for the frame drawn so far.
bool SaveThumbnailRequested();
// Copies the frame drawn so far, scaled, into the pending save thumbnails.
void CaptureSaveThumbnail();

}  // namespace tovrane::script

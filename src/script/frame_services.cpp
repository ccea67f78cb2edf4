// The story engine's answers to the frame loop; none until the story engine exists.
#include "script/frame_services.h"

namespace tovrane::script {

bool ScriptStackRunning() { return false; }
bool SaveThumbnailRequested() { return false; }
void CaptureSaveThumbnail() {}

}  // namespace tovrane::script

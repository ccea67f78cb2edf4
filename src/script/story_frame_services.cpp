// The story engine's answers to the frame loop.
#include "script/story_frame_services.h"

#include "script/engine/script_engine.h"

namespace tovrane::script {

bool ScriptStackRunning() {
  const ScriptEngine* engine = GetScriptEngine();
  return engine && !engine->stack.empty();
}

bool SaveThumbnailRequested() { return false; }
void CaptureSaveThumbnail() {}

}  // namespace tovrane::script

// The story engine's answers to the frame loop.
#include "script/story_frame_services.h"

#include "script/engine/script_engine.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/state/scene_state.h"

namespace tovrane::script {

bool ScriptStackRunning() {
  const ScriptEngine* engine = GetScriptEngine();
  return engine && !engine->stack.empty();
}

bool SaveThumbnailRequested() { return scene_state().snapshot_wanted != 0; }
void CaptureSaveThumbnail() { take_snapshot(); }

}  // namespace tovrane::script

// The engine core's record of the story engine (core/lua/story_engine.h), filled from this
// engine: its Lua state and error handler, the script stack and scripts started by label.
#pragma once

#include "script/engine/engine_calls.h"

namespace tovrane::script {

// `InstallStoryEngineRecord` (fills the record's entries) and `PublishScriptState` (points the
// record at the engine's current Lua state) are called by the engine's life: they are declared
// with its other calls up.

}  // namespace tovrane::script

// The engine core's record of the story engine (core/lua/story_engine.h), filled from this
// engine: its Lua state and error handler, the script stack and scripts started by label.
#pragma once

namespace tovrane::script {

// Fills the record's entries; the state and the handler follow the engine's Lua state.
void InstallStoryEngineRecord();
// Points the record at the engine's current Lua state (none: null state and handler).
void PublishScriptState();

}  // namespace tovrane::script

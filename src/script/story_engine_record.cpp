// The story engine's answers to the engine core; auto and skip modes are the scene's system
// flags.
#include "script/story_engine_record.h"

#include <string>
#include <vector>

#include "core/lua/story_engine.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_engine.h"
#include "script/engine/traceback.h"
#include "script/protocol/script_stack.h"
#include "script/scene/entry/entry_points.h"
#include "script/message/mode_switches.h"
#include "script/scene/frame/system_flags.h"
#include "script/sound/story_voices.h"

namespace tovrane::script {
namespace {

std::vector<std::u16string> StackPaths() {
  std::vector<std::u16string> paths;
  if (const ScriptEngine* engine = GetScriptEngine()) {
    for (const ScriptFrame& frame : engine->stack) paths.push_back(frame.path);
  }
  return paths;
}

// An empty path means the script on top of the stack.
bool CallScriptLabel(const std::u16string& path, const std::u16string& label) {
  return call_script_path(path, platform::Utf16ToUtf8(label));
}

}  // namespace

void InstallStoryEngineRecord() {
  story::story_engine_t& record = story::story_engine();
  record.character_voice_volume = character_voice_volume;
  record.script_stack = StackPaths;
  record.call_script_label = CallScriptLabel;
  record.clear_auto_mode = story_clear_auto_mode;
  record.skip_mode = story_skip_mode;
  record.toggle_skip_mode = scene_toggle_skip;
  PublishScriptState();
}

void PublishScriptState() {
  story::story_engine_t& record = story::story_engine();
  record.state = GetScriptState();
  record.error_handler = record.state ? ScriptMessageHandler : nullptr;
}

}  // namespace tovrane::script

// The script entry points: exec and call by label, and the restart from the start script.
#include "script/scene/entry/entry_points.h"

#include <optional>
#include <utility>

#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/save/load_game.h"
#include "script/save/scene_calls.h"
#include "script/save/slot_files.h"
#include "script/state/scene_waits.h"

namespace tovrane::script {
namespace {

// The path of a named script, or (null name) the top frame's; none with an empty stack.
std::optional<std::u16string> TargetPath(const char16_t* const script) {
  if (script) return ScriptPath(script);
  const ScriptEngine* const engine = GetScriptEngine();
  if (!engine || engine->stack.empty()) return std::nullopt;
  return engine->stack.back().path;
}

}  // namespace

bool exec_script_label(const char16_t* const script, const std::string& label) {
  InitScriptEngine();
  const std::optional<std::u16string> path = TargetPath(script);
  return path && ExecScript(*path, label);
}

bool call_script_label(const char16_t* const script, const std::string& label) {
  InitScriptEngine();
  const std::optional<std::u16string> path = TargetPath(script);
  return path && CallScript(*path, label, u": CallScript:");
}

bool call_script_path(const std::u16string& path, const std::string& label) {
  InitScriptEngine();
  const std::optional<std::u16string> target = path.empty() ? TargetPath(nullptr) : path;
  return target && CallScript(*target, label, u": CallScript:");
}

void restart_script() {
  InitScriptEngine();
  std::u16string path = ScriptPath(u"start");
  if (path.empty()) path = TargetPath(nullptr).value_or(std::u16string());
  reset_story_state();
  InitScriptEngine();
  ExecScript(path, "restart");
}

void load_requested_slot() {
  const std::int32_t slot = std::exchange(scene_waits().load_request, -1);
  if (slot >= 0) LoadGameData(kLoadSlotId + static_cast<UINT>(slot), false, kFullLoad);
}

}  // namespace tovrane::script

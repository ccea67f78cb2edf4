// The scene frame's commands.
#include "script/bindings/scene_frame_commands.h"

#include "app/process/process.h"
#include "script/protocol/script_process.h"
#include "script/state/scene_waits.h"

namespace {

tovrane::script::CScriptProcess* TopScript() {
  // The lookup goes by name alone and the cast is unchecked, so a process found under `kName` must
  // be a `CScriptProcess`. A null result stays null.
  return static_cast<tovrane::script::CScriptProcess*>(tovrane::FindProcess(tovrane::script::CScriptProcess::kName));
}

}  // namespace

void frame_cmd_SetCancelLabel(const char* const label) {
  auto* const script = TopScript();
  if (!script) return;
  if (label && *label) {
    script->cancel_label = label;
    return;
  }
  // Clearing also drops a cancel that has already come, while setting a new label leaves
  // `cancel_input` as it was.
  script->cancel_label.clear();
  script->cancel_input = false;
}

const char* frame_cmd_GetCancelLabel() {
  const auto* const script = TopScript();
  // The pointer leads into the process's own string, so use it before the label changes or the
  // process goes.
  return script && !script->cancel_label.empty() ? script->cancel_label.c_str() : nullptr;
}

bool frame_cmd_IsCancelInput() {
  const auto* const script = TopScript();
  return script && script->cancel_input;
}

void frame_cmd_FromStartScript() { tovrane::script::scene_waits().restart_request = true; }

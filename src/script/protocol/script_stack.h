// The script protocol. A script file defines "_<id>_exist_", "_<id>_jump_" and "_<id>_loop_";
// entered scripts stand on the engine's script stack, and once a frame `RunScript` calls the
// top script's loop function, whose first result is a code letter: 'c' calls a script on top,
// 'e' replaces the top one, 'j' re-enters it at a label, 'r' returns to the caller, nil waits
// for the next frame.
//
// Events reach the engine's event handler: 0 after an outermost exec, 1 after an outermost
// call, 2 after an outermost jump (each with its result), 3 after a return asks whether the
// caller may go on now, 4 after every push (with the jump function's result), 5 after every
// pop. The default handler keeps one `CScriptProcess` on the process stack per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "script/engine/engine_calls.h"  // ScriptPath, LoadScript, ScriptEventHandler
#include "script/engine/script_engine.h"

namespace tovrane::script {

enum ScriptEvent : std::int32_t {
  kEventExec = 0,
  kEventCall = 1,
  kEventJump = 2,
  kEventMayResume = 3,
  kEventPushed = 4,
  kEventPopped = 5,
};

// The frame entered at `label` for the script at `path`.
ScriptFrame MakeScriptFrame(const std::u16string& path, const std::string& label);

// Enters the script at `label` on top of the stack; `context` names the operation in errors.
bool CallScript(const std::u16string& path, const std::string& label, const std::u16string& context);
// Replaces the top frame by the script at `label`.
bool ExecScript(const std::u16string& path, const std::string& label);
// Re-enters the top script at `label`.
bool JumpScript(const std::string& label);
// One step of the script stack; false when it failed (the story then stands still until the
// error count is reset).
bool RunScript();
// Whether the script at `path` (none: the top script) defines `label`.
bool IsExistLabel(const std::u16string* path, const std::string& label);
// The name and the label of the frame `depth` places below the top; none past the bottom.
std::optional<std::u16string> ScriptNameAt(std::size_t depth);
std::optional<std::string> ScriptLabelAt(std::size_t depth);


}  // namespace tovrane::script

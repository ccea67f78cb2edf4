// The easing curve a timeline key names by a global script function.
#include "field/timeline/field_timeline.h"
#include "script/engine/script_call.h"

namespace tovrane::dunsoke {

float EvalScriptEasing(const char* name, const double progress) {
  const auto linear = static_cast<float>(progress);
  if (!name || !*name || !script::GetScriptEngine()) return linear;
  const script::ScriptValues arguments{script::ScriptValue::Number(progress)};
  script::ScriptValues results;
  if (!script::CallFunction(name, &results, 1, &arguments)) return linear;
  if (!results.empty() && results.front().type == LUA_TNUMBER) return static_cast<float>(results.front().number);
  return 0.0f;
}

}  // namespace tovrane::dunsoke

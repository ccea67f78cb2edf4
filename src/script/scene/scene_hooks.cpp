// The scene's hooks record and its calls.
#include "script/scene/scene_hooks.h"

namespace tovrane::script {

SceneHooks& scene_hooks() {
  static SceneHooks hooks;
  return hooks;
}

void reset_auto_wait() {
  if (const auto hook = scene_hooks().reset_auto_wait) hook();
}

void log_add_voice(const std::u16string&) {}

}  // namespace tovrane::script

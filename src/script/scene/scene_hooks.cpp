// The scene's hooks record and its calls.
#include "script/scene/scene_hooks.h"

namespace tovrane::script {

SceneHooks& scene_hooks() {
  static SceneHooks hooks;
  return hooks;
}

void set_me_flag(const std::string& name) {
  if (const auto hook = scene_hooks().set_me_flag) hook(name);
}

}  // namespace tovrane::script

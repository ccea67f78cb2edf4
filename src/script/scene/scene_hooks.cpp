// The scene's hooks record and its calls.
#include "script/scene/scene_hooks.h"

namespace tovrane::script {

SceneHooks& scene_hooks() {
  static SceneHooks hooks;
  return hooks;
}

void set_face(const std::u16string& name) {
  if (const auto hook = scene_hooks().set_face) hook(name);
}

void apply_page(CLayer& layer, const std::int32_t page) {
  if (const auto hook = scene_hooks().apply_page) hook(layer, page);
}

void play_layer_animation(CLayer& layer, const std::string& name) {
  if (const auto hook = scene_hooks().play_layer_animation) hook(layer, name);
}

void set_me_flag(const std::string& name) {
  if (const auto hook = scene_hooks().set_me_flag) hook(name);
}

}  // namespace tovrane::script

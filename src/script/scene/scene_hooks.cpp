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

void close_backlog() {
  if (const auto hook = scene_hooks().close_backlog) hook();
}

void reset_window_pair() {
  if (const auto hook = scene_hooks().reset_window_pair) hook();
}

void request_page_snapshot() {
  if (const auto hook = scene_hooks().request_page_snapshot) hook();
}

void build_save_image(const std::u16string& title, const std::string& label, const bool write) {
  if (const auto hook = scene_hooks().build_save_image) hook(title, label, write);
}

void set_face(const std::u16string& name) {
  if (const auto hook = scene_hooks().set_face) hook(name);
}

void log_add_voice(const std::u16string&) {}

}  // namespace tovrane::script

// The scene's hooks record and its calls.
#include "script/scene/frame/scene_hooks.h"

namespace tovrane::script {

// The record is created on the first call with every pointer null, and each caller gets a
// reference to that same object. A hook assigned through it therefore takes effect at the next
// call of its wrapper.
SceneHooks& scene_hooks() {
  static SceneHooks hooks;
  return hooks;
}

// The pointer is copied once, so the test and the call use the same value; the other wrappers
// follow this pattern.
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

// The strings reach the hook by reference, so it must copy whatever it keeps after the call.
void build_save_image(const std::u16string& title, const std::string& label, const bool write) {
  if (const auto hook = scene_hooks().build_save_image) hook(title, label, write);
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

void refresh_link_hover(CSprite& sprite) {
  if (const auto hook = scene_hooks().refresh_link_hover) hook(sprite);
}

void set_me_flag(const std::string& name) {
  if (const auto hook = scene_hooks().set_me_flag) hook(name);
}

void draw_scene_for_capture(const float scale) {
  if (const auto hook = scene_hooks().draw_scene_for_capture) hook(scale);
}

}  // namespace tovrane::script

// The installed field scene and effect runtime, and the scopes over their shared state.
#include "core/scene3d/effect_runtime.h"
#include "core/scene3d/field_scene.h"

namespace tovrane::core {
namespace {

// Holds two plain pointers, to the field scene and the effect runtime, and forwards calls to what
// is installed. The effect functions fetch the runtime at each call and do nothing while it is
// null, so their callers need no check. The scope classes change shared state when built and put
// the earlier values back when they end, so nested scopes must end in the reverse order of their
// start.
field_scene_t* installed_field_scene = nullptr;
effect_runtime_t* installed_effect_runtime = nullptr;

}  // namespace

field_scene_t* field_scene() { return installed_field_scene; }
void install_field_scene(field_scene_t* const scene) { installed_field_scene = scene; }

model_table_hold_t::model_table_hold_t() {
  if (field_scene_t* const scene = field_scene()) {
    was_held_ = scene->model_table_hold();
    scene->set_model_table_hold(true);
  }
}

// With one hold inside another, the inner one found the table held and puts that back without
// recomputing. The outer one found it free, so it lifts the hold first and then recomputes once
// for everything done under both.
model_table_hold_t::~model_table_hold_t() {
  field_scene_t* const scene = field_scene();
  if (!scene) return;
  scene->set_model_table_hold(was_held_);
  if (!was_held_) scene->recompute_model_table();
}

effect_table_state_t& effect_table_state() {
  // Built at the first call, so it is ready even for code that runs during static initialisation.
  static effect_table_state_t state;
  return state;
}

effect_runtime_t* effect_runtime() { return installed_effect_runtime; }
void install_effect_runtime(effect_runtime_t* const runtime) { installed_effect_runtime = runtime; }

void update_effect_view() {
  if (effect_runtime_t* const runtime = effect_runtime()) runtime->update_view();
}
void apply_effect_lights() {
  if (effect_runtime_t* const runtime = effect_runtime()) runtime->apply_lights();
}
void update_all_effects(const double seconds) {
  if (effect_runtime_t* const runtime = effect_runtime()) runtime->update_all(seconds);
}
void draw_effect_layer(const std::int32_t layer, const std::uint32_t mask) {
  if (effect_runtime_t* const runtime = effect_runtime()) runtime->draw_layer(layer, mask);
}
void clear_all_effects() {
  if (effect_runtime_t* const runtime = effect_runtime()) runtime->clear_all();
}
void play_effect_sound(const char16_t* name, const std::int32_t percent, const double delay) {
  if (effect_runtime_t* const runtime = effect_runtime()) runtime->play_sound(name, percent, delay);
}
double effect_random_between(const double low, const double high) {
  effect_runtime_t* const runtime = effect_runtime();
  // Without a runtime nothing is drawn at random and the larger bound comes back: (2, 5) and (5,
  // 2) both give 5.
  if (!runtime) return high < low ? high : low;
  return runtime->random_between(low, high);
}

effect_group_scope_t::effect_group_scope_t(const std::int32_t mask, const bool join_group_2)
    : saved_(effect_table_state()) {
  effect_table_state().running_group_mask = mask;
  effect_table_state().join_group_2 = join_group_2 ? 1 : 0;
}

// Writes the two fields back one by one, so whatever else the table state holds keeps the changes
// made inside the scope.
effect_group_scope_t::~effect_group_scope_t() {
  effect_table_state().running_group_mask = saved_.running_group_mask;
  effect_table_state().join_group_2 = saved_.join_group_2;
}

join_group_2_scope_t::join_group_2_scope_t(const bool on) : saved_(effect_table_state().join_group_2) {
  effect_table_state().join_group_2 = on ? 1 : 0;
}

join_group_2_scope_t::~join_group_2_scope_t() { effect_table_state().join_group_2 = saved_; }

}  // namespace tovrane::core

// The 3D part's advance: the eye's glide to its goal, the approach of the applied camera and
// perspective, the camera shakes, the field and the effects.
#include <algorithm>
#include <cmath>

#include "app/process/process.h"
#include "core/scene/core.h"
#include "core/scene3d/effect_runtime.h"
#include "core/scene3d/field_scene.h"
#include "core/scene3d/has_3d.h"
#include "fieldbase/field_camera.h"

namespace tovrane::core {
namespace {

// One frame for the smoothing: factors are measured against sixtieths of a second, whatever dt a
// pass brings.
constexpr double kFrameStep = 1.0 / 60.0;
constexpr float kGoalReached = 0.01f;

SFieldCamera FieldCameraOf(const graphic::raw_camera_t& camera) {
  return {camera.target(), camera.yaw, camera.pitch, camera.distance};
}

SFieldPerspective FieldPerspectiveOf(const graphic::_FLDPERS& perspective) {
  return {perspective.fov, perspective.aspect, perspective.near_plane, perspective.far_plane};
}

// One component's glide: a factor above 1 closes part of the way, else the goal is taken.
float Glide(const float current, const float goal, const float factor, const double dt) {
  if (factor <= 1.0f) return goal;
  if (dt <= 0.0) return current;
  // A step closes 1 / (1 + factor * kFrameStep / dt) of the gap, so a longer pass closes more:
  // with factor 9, a pass of 1/60 s closes a tenth and one of 1/30 s closes 1 / 5.5, about 18
  // percent.
  return current + static_cast<float>((goal - current) / (1.0 + factor / (dt / kFrameStep)));
}

// The process above the scene's own is the story scene.
bool StoryAboveScene(const core_t* const owner) {
  const CProcess* const top = GetTopProcess();
  return owner && top && top != owner->current_process() && top->name == "Script";
}

}  // namespace

void has_3d_t::implement_t::advance(const advancer::state_t& state) {
  // While frozen, the camera and its shakes run on frame_time; the field and the effects get delta
  // in either case.
  update_camera(state.frozen ? state.frame_time : state.delta);
  update_effects(state);
  effect_table_state_t& effects = effect_table_state();
  if (effects.view_changed[0]) effects.view_changed[0] = effects.view_changed[1] = 0;
}

void has_3d_t::implement_t::update_camera(const double dt) {
  // The glide goes first, since it writes the applied camera that the approach below starts from.
  if (context_->eye_goal) update_eye_goal(dt);
  SFieldSetting& applied = context_->applied;
  ApproachFieldCamera(applied, dt, kFrameStep, FieldCameraOf(*context_->camera));
  ApproachFieldPerspective(applied, dt, kFrameStep, FieldPerspectiveOf(*context_->perspective));
  update_shakes(dt);
}

void has_3d_t::implement_t::update_now() {
  settle_eye_goal();
  // A frame step of 0 takes every value at once.
  ApproachFieldCamera(context_->applied, 0.0, 0.0, FieldCameraOf(*context_->camera));
  ApproachFieldPerspective(context_->applied, 0.0, 0.0, FieldPerspectiveOf(*context_->perspective));
  apply_camera();
}

void has_3d_t::implement_t::update_eye_goal(const double dt) {
  const eye_goal_t& goal = *context_->eye_goal;
  SFieldCamera& current = context_->applied.camera;
  D3DXVECTOR3 eye = ComputeCameraEye(current);
  eye.x = Glide(eye.x, goal.eye.x, goal.factors[0], dt);
  eye.y = Glide(eye.y, goal.eye.y, goal.factors[1], dt);
  eye.z = Glide(eye.z, goal.eye.z, goal.factors[2], dt);
  // Each axis is tested by itself. With a factor above 1 Glide closes only a share of the gap, so
  // this tolerance ends it: at factor 9 and 1/60 s per pass, a gap of 1 falls under 0.01 after 44
  // passes.
  const bool reached = std::fabs(eye.x - goal.eye.x) <= kGoalReached && std::fabs(eye.y - goal.eye.y) <= kGoalReached &&
                       std::fabs(eye.z - goal.eye.z) <= kGoalReached;
  if (reached) eye = goal.eye;
  // The eye moved in x, y and z, but the applied camera is kept as angles and zoom, so these are
  // worked out anew around the followed camera's target.
  const graphic::raw_camera_t around = graphic::raw_camera_t::from_eye_and_target(eye, context_->camera->target());
  current.axis = around.yaw;
  current.angle = around.pitch;
  current.zoom = around.distance;
  if (reached) settle_eye_goal();
}

void has_3d_t::implement_t::update_shakes(const double dt) {
  std::vector<context_t::shake_t>& shakes = context_->shakes;
  // Nothing needs resetting here: the pass that drops the last shake still runs to the end and
  // stores 0.
  if (shakes.empty()) return;
  float largest = 0.0f;
  std::erase_if(shakes, [&largest, dt](context_t::shake_t& shake) {
    shake.elapsed += dt;
    if (shake.elapsed >= shake.duration) return true;
    const double left = shake.duration == 0.0 ? 1.0 : 1.0 - shake.elapsed / shake.duration;
    // The fade is linear from start, not from the last amplitude: start 4 over 2 seconds gives 3
    // at 0.5 s. Shakes running together do not add up; the strongest counts.
    shake.amplitude = static_cast<float>(shake.start * left);
    largest = std::max(largest, shake.amplitude);
    return false;
  });
  context_->applied.shake = largest;
}

void has_3d_t::implement_t::update_effects(const advancer::state_t& state) {
  const std::shared_ptr<effect_hold_t> hold = effect_hold.lock();
  // While the hold is live, the return below also skips the field scene's advance.
  if (hold && hold->live != 0) {
    update_effect_view();
    apply_effect_lights();
    const effect_group_scope_t group_2(2, true);
    update_all_effects(state.delta);
    return;
  }
  if (field_map_) {
    if (field_scene_t* const scene = field_scene()) scene->advance(*field_map_, state.delta);
  }
  update_effect_view();
  apply_effect_lights();
  if (StoryAboveScene(owner_)) {
    const effect_group_scope_t all_but_top(0x7fffffff, true);
    update_all_effects(state.delta);
  } else {
    update_all_effects(state.delta);
  }
}

}  // namespace tovrane::core

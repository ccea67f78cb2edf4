// One animation step of a character model: motions and their chaining, eye blink, expressions,
// mouse follow, breathing, physics, lip sync and pose.
#include <algorithm>
#include <limits>

#include "script/model/lapp_model.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/model_setting_json.h"
#include "tlib/sys/random.h"

namespace tovrane::script {

void LAppModel::UpdateFrame() {
  if (!model_) return;
  const float dt = static_cast<float>(model_step() * speed);
  user_time_ += dt;
  motion_time_ += dt;

  drag_manager_.update(dt);
  drag_x_ = drag_manager_.x();
  drag_y_ = drag_manager_.y();
  model_->load_parameters();

  bool motion_changed = false;
  if (!motion_manager_.finished()) {
    motion_changed = motion_manager_.update(*model_, dt);
  } else {
    StartNextMotion(dt);
  }

  model_->save_parameters();
  opacity_ = model_->opacity() * opacity_factor;

  if (EyeBlinkEx* blink = eye_blink(); blink && !motion_changed && blink->switched_on) blink->Update(*model_, dt);

  for (std::size_t part = 0; part < expression_managers_.size(); ++part)
    if (expression_managers_[part] && part < part_expressions_.size() && !part_expressions_[part].empty())
      expression_managers_[part]->update(*model_, dt);

  const float x = std::clamp(drag_x_, -1.0f, 1.0f) * drag_scale_;
  const float y = std::clamp(drag_y_, -1.0f, 1.0f) * drag_scale_;
  model_->add_parameter(angle_x_, x * 30.0f);
  model_->add_parameter(angle_y_, y * 30.0f);
  model_->add_parameter(angle_z_, x * y * -30.0f);
  model_->add_parameter(body_angle_x_, x * 10.0f);
  model_->add_parameter(eye_ball_x_, x);
  model_->add_parameter(eye_ball_y_, y);

  if (BreathEx* b = breath()) b->Update(*model_, dt);
  if (physics_) physics_->evaluate(*model_, dt);
  if (lip_sync_) ApplyLipSync();
  if (pose_) pose_->update_parameters(*model_, dt);
  model_->update();
}

// The motions have ended: on the first such step the idle drivers wake; then the next motion of
// the queued or base group starts, after the entry's delay.
void LAppModel::StartNextMotion(float dt) {
  if (!idle_started_) {
    idle_started_ = true;
    if (EyeBlinkEx* blink = eye_blink()) {
      blink->Capture(*model_);
      if (!blink->switched_on) {
        blink->state = EyeBlinkEx::kFirst;
        blink->state_start_time = 0.0f;
        blink->user_time = 0.0f;
      }
      blink->switched_on = true;
    }
    if (BreathEx* b = breath()) b->SetFade(true, breath_weight_, 1.0f);
  }
  if (!settings_) return;

  const bool queued = !queued_group_.empty();
  const std::string& group = queued ? queued_group_ : base_group_;
  std::int32_t jump = -1;
  float delay = 0.0f;
  if (queued) {
    jump = settings_->GetMotionJumpIndex(group, current_index_);
    delay = std::max(settings_->GetMotionEndDelay(group, current_index_), 0.0f);
    if (jump <= current_index_) jump = -1;  // a queued group only moves forward, so it ends
  } else if (chain_mode_ == kMotionChained) {
    jump = settings_->GetMotionJumpIndex(group, current_index_);
    delay = settings_->GetMotionEndDelay(group, current_index_);
  }
  if (jump < -1) jump = -1;

  if (delay < 0.0f) return;  // the model stays still after this motion
  if (delay > 0.0f) {
    if (wait_until_ == 0.0f) wait_until_ = user_time_ + delay;
    if (user_time_ < wait_until_) return;
    wait_until_ = 0.0f;
  }

  std::int32_t next = jump >= 0 ? jump : current_index_ + 1;
  std::int32_t started = 0;
  if (queued) {
    if (next < settings_->GetMotionCount(group)) {
      started = BeginMotion(group, next, 1);
    } else {
      queued_group_.clear();
      next = 0;
    }
  }
  if (queued_group_.empty() && started == 0 && !base_group_.empty()) {
    const std::int32_t count = settings_->GetMotionCount(base_group_);
    if (chain_mode_ == kMotionChained) started = BeginMotion(base_group_, count == 0 ? 0 : next % count, 1);
    else started = BeginRandomMotion(base_group_, 1);
  }
  if (started > 0) motion_manager_.update(*model_, dt);
}

// The mouth value goes to each lip-sync id inside its time window after the motion started.
void LAppModel::ApplyLipSync() {
  const float value = last_lip_sync_value_;
  for (std::size_t i = 0; i < lip_sync_ids_.size(); ++i) {
    const float weight = i < lip_weights_.size() ? lip_weights_[i] : 1.0f;
    const float start = i == 0 || lip_timers_.empty() || i - 1 >= lip_timers_.size() ? 0.0f : lip_timers_[i - 1];
    const float end = i < lip_timers_.size() && lip_timers_[i] >= 0.0f ? lip_timers_[i] : std::numeric_limits<float>::max();
    const bool inside = start <= motion_time_ && motion_time_ < end;
    model_->add_parameter(lip_sync_ids_[i], inside ? value : 0.0f, weight);
  }
}

}  // namespace tovrane::script

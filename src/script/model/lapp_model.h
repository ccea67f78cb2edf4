// One animated character of the story scenes: a model loaded from its settings file, its
// motions played in named groups that chain by themselves (a queued group plays through once
// and hands back to the base group), expressions in numbered parts, lip sync by time windows,
// eye blink, breathing and mouse follow, placed on the screen by the scene.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/model/parameter_drivers.h"
#include "script/model/runtime/matrices.h"
#include "script/model/runtime/renderer.h"
#include "script/model/runtime/user_model.h"

namespace tovrane::script {

class ModelSettingJsonEx;  // script/model/model_setting_json.h

// Where the scene puts a model: pixels of the screen, radians.
struct ModelPlacement {
  float pivot_x = 0.0f, pivot_y = 0.0f;
  float x = 0.0f, y = 0.0f;
  float scale_x = 1.0f, scale_y = 1.0f;
  float rotation = 0.0f;
};

// PlayMotionGroup's modes.
inline constexpr std::int32_t kMotionQueued = 1;
inline constexpr std::int32_t kMotionChained = 2;
inline constexpr std::int32_t kMotionRandom = 3;

// Expressions play in parts 0 to 63; a settings file naming another part means part 0.
inline constexpr std::int32_t kExpressionParts = 64;

class LAppModel : public charmodel::UserModel {
 public:
  LAppModel();
  ~LAppModel() override;

  // Loads the settings file and what it names; on success the model joins the manager's list.
  bool LoadModelFile(const std::u16string& path, std::int32_t texture_option);
  // Loads this model's files into `target` and gives it this model's placement, motions and
  // expressions.
  bool DuplicateInto(LAppModel& target) const;

  void LoadMotionGroup(const std::string& group);
  // Mode 1 queues the group to play through once; any other mode makes it the base group with
  // that chain mode (3 starts at a random motion). The motion's handle, 0 when none started.
  std::int32_t PlayMotionGroup(const std::string& group, std::int32_t mode);
  // Priority -1 is the current one + 1. The handle, -1 when refused, 0 when nothing started.
  std::int32_t BeginMotion(const std::string& group, std::int32_t index, std::int32_t priority);
  // A random motion of the group; -1 when it has none.
  std::int32_t BeginRandomMotion(const std::string& group, std::int32_t priority);
  void SetExpressionByName(const std::string& name);
  void SetPartExpression(const std::string& name, std::int32_t part);
  // The group's "Memo"; an empty group asks the queued group, else the base group.
  std::string GetMotionMemo(const std::string& group) const;
  // Whether a point of the view hits the named area's drawable; false while the model is not
  // fully opaque.
  bool HitAreaTest(const std::string& name, float x, float y) const;
  bool hit_test(const char* area_name, float x, float y) override;
  // One animation step by the manager's step x speed.
  void UpdateFrame();
  void motion_event_fired(const std::string& text) override;

  // Draws the model (once initialised, not loading, and not hidden by its opacity factor) with
  // the view's render mode; every device state it changes is put back.
  void DrawFrame();
  // The named hit area's rectangle in screen pixels, moved and sized by the area's offsets and
  // scales; false while the model is not fully opaque, or without the area or its vertices.
  bool GetHitAreaRect(const std::string& name, float& left, float& top, float& right, float& bottom) const;
  // Before a device reset: the offscreen picture and the renderer go. After it: the renderer
  // and the textures come back.
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects();
  charmodel::OffscreenFrame& own_frame() { return own_frame_; }
  const std::vector<std::uint64_t>& bound_texture_ids() const { return bound_texture_ids_; }

  // The layout matrix moved by the placement, in view units.
  charmodel::Matrix44 PlacedModelMatrix() const;

  // Stops every motion; with the stop-on-restart switch the pending flag is set.
  void StopAllMotions();

  const ModelSettingJsonEx* settings() const { return settings_.get(); }
  bool initialized() const { return initialized_; }
  bool updating() const { return updating_; }
  float opacity() const { return opacity_; }
  EyeBlinkEx* eye_blink() const { return static_cast<EyeBlinkEx*>(eye_blink_.get()); }
  BreathEx* breath() const { return static_cast<BreathEx*>(breath_.get()); }
  const std::string& base_group() const { return base_group_; }
  const std::string& queued_group() const { return queued_group_; }
  const std::string& last_group() const { return last_group_; }
  std::int32_t current_index() const { return current_index_; }
  std::int32_t chain_mode() const { return chain_mode_; }
  float user_time() const { return user_time_; }
  const std::vector<std::string>& part_expressions() const { return part_expressions_; }
  const std::u16string& source_path() const { return source_path_; }
  void set_debug_mode(bool on) { debug_mode_ = on; }

  // The scene's members.
  ModelPlacement placement;
  float opacity_factor = 1.0f;  // 0 hides the model; multiplies the core model's opacity
  double speed = 1.0;
  bool release_mark = false;  // the manager has scheduled the model for deletion
  bool lip_sync_enabled() const { return lip_sync_; }
  void set_lip_sync(bool on) { lip_sync_ = on; }
  float lip_value() const { return last_lip_sync_value_; }
  void set_lip_value(float value) { last_lip_sync_value_ = value; }
  // How far the eyes and head follow the drag target (the mouse-follow angles' factor).
  float look_weight() const { return drag_scale_; }
  void set_look_weight(float weight) { drag_scale_ = weight; }
  // The group a script started to play through once; empty once it handed back.
  const std::string& scripted_motion_name() const { return queued_group_; }
  std::string motion_group;  // the group the reactions last started
  float drag_target_x() const { return drag_manager_.x(); }
  float drag_target_y() const { return drag_manager_.y(); }
  void set_drag_target(float x, float y) { drag_manager_.set(x, y); }
  bool stop_on_restart = false;
  bool stop_pending = false;

 private:
  bool LoadAssets(const std::u16string& folder, const std::u16string& file);
  void SetupModel(std::unique_ptr<ModelSettingJsonEx> settings);
  std::u16string FilePath(const std::string& relative) const;
  std::shared_ptr<charmodel::Motion> LoadMotionFile(const std::string& group, std::int32_t index, const char* name);
  void StartNextMotion(float dt);
  void ApplyLipSync();
  void Initialise();
  void SetupTextures();
  void ReleaseTextures();

  std::unique_ptr<ModelSettingJsonEx> settings_;
  std::u16string home_folder_;
  float user_time_ = 0.0f;
  std::vector<const charmodel::Id*> eye_blink_ids_;
  std::vector<const charmodel::Id*> lip_sync_ids_;
  std::map<std::string, std::shared_ptr<charmodel::Motion>> motions_;
  std::vector<std::pair<std::string, std::shared_ptr<charmodel::Expression>>> expressions_;
  const charmodel::Id* angle_x_;
  const charmodel::Id* angle_y_;
  const charmodel::Id* angle_z_;
  const charmodel::Id* body_angle_x_;
  const charmodel::Id* breath_id_;
  const charmodel::Id* eye_ball_x_;
  const charmodel::Id* eye_ball_y_;
  std::u16string source_path_;
  std::int32_t texture_option_ = 1;
  std::string base_group_;
  std::string queued_group_;
  std::string last_group_;
  std::int32_t chain_mode_ = kMotionChained;
  std::int32_t current_index_ = 0;
  float wait_until_ = 0.0f;
  std::int32_t current_priority_ = 0;
  bool idle_started_ = false;
  float motion_time_ = 0.0f;
  std::vector<std::string> part_expressions_;
  std::map<std::string, std::int32_t> expression_parts_;
  std::int32_t last_part_ = 0;
  std::vector<std::unique_ptr<charmodel::MotionManager>> expression_managers_;
  float drag_scale_ = 1.0f;
  float breath_weight_ = 1.0f;
  std::vector<float> lip_weights_;
  std::vector<float> lip_timers_;
  std::vector<std::uint64_t> bound_texture_ids_;
  charmodel::OffscreenFrame own_frame_;
};

}  // namespace tovrane::script

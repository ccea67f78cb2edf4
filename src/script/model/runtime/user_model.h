// The base of a program's character model: the core model with its motion manager, drag
// target, model matrix, pose, physics and user data, the switches a model keeps, and the loads
// of each file from its bytes. A refused file is logged (one line) and leaves its piece out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "script/model/runtime/expression.h"
#include "script/model/runtime/extras.h"
#include "script/model/runtime/matrices.h"
#include "script/model/runtime/model.h"
#include "script/model/runtime/motion.h"
#include "script/model/runtime/motion_manager.h"
#include "script/model/runtime/renderer.h"
#include "script/model/runtime/target_point.h"

namespace tovrane::charmodel {

// A driver of a few parameters (eye blink, breathing) that a model owns.
class ParameterDriver {
 public:
  virtual ~ParameterDriver() = default;
};

class UserModel {
 public:
  UserModel();
  virtual ~UserModel();
  UserModel(const UserModel&) = delete;
  UserModel& operator=(const UserModel&) = delete;

  // Called with the text of each motion event an update of the motion manager passes.
  virtual void motion_event_fired(const std::string& text);
  // The program's hit test by area name; none here.
  virtual bool hit_test(const char* area_name, float x, float y);

  // Loads from a file's bytes. The model file is checked whole; on success the model matrix
  // is made for its canvas.
  void load_model(const void* bytes, std::size_t size);
  std::shared_ptr<Expression> load_expression(const void* bytes, std::size_t size, const char* name);
  // A motion without an end handler; `name` only labels a refusal (may be null).
  std::shared_ptr<Motion> load_motion(const void* bytes, std::size_t size, const char* name);
  void load_physics(const void* bytes, std::size_t size);
  void load_pose(const void* bytes, std::size_t size);
  void load_user_data(const void* bytes, std::size_t size);

  // Whether a point in model units lies within the drawable's current vertex bounds.
  bool is_hit(const Id* drawable, float x, float y) const;

  Model* model() const { return model_.get(); }
  MotionManager& motion_manager() { return motion_manager_; }
  ModelMatrix* model_matrix() const { return model_matrix_.get(); }
  TargetPoint& drag_manager() { return drag_manager_; }
  Physics* physics() const { return physics_.get(); }
  Pose* pose() const { return pose_.get(); }
  ModelUserData* user_data() const { return user_data_.get(); }

  // The model's renderer (made anew by create; none without a core model).
  void create_renderer(std::int32_t mask_buffers);
  void delete_renderer() { renderer_.reset(); }
  Renderer* renderer() const { return renderer_.get(); }

 protected:
  std::unique_ptr<Model> model_;
  MotionManager motion_manager_;
  std::unique_ptr<ParameterDriver> eye_blink_;
  std::unique_ptr<ParameterDriver> breath_;
  std::unique_ptr<ModelMatrix> model_matrix_;
  std::unique_ptr<Pose> pose_;
  TargetPoint drag_manager_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<ModelUserData> user_data_;
  std::unique_ptr<Renderer> renderer_;
  bool initialized_ = false;
  bool updating_ = false;
  float opacity_ = 1.0f;
  bool lip_sync_ = false;
  float last_lip_sync_value_ = 0.0f;
  float drag_x_ = 0.0f, drag_y_ = 0.0f;
  bool moc_consistency_ = true;
  bool debug_mode_ = false;
};

}  // namespace tovrane::charmodel

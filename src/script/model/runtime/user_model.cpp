// Loads and the drawable hit test of the model base.
#include "script/model/runtime/user_model.h"

#include <algorithm>

#include "script/model/runtime/file_rules.h"
#include "script/model/runtime/framework.h"

namespace tovrane::charmodel {
namespace {

// Runs a reader; a refusal is logged with the file's kind and answers null.
template <class Read>
auto read_or_log(const char* kind, const char* name, Read&& read) -> decltype(read()) {
  // Only a refused file and a failed allocation are turned into null; other exceptions go on to
  // the caller. The reader's own return type is kept, so it must be one that null converts to,
  // such as a smart pointer.
  try {
    return read();
  } catch (const FileRefused& refusal) {
    if (name && *name) log_message(LogLevel::Error, "%s file \"%s\" refused: %s", kind, name, refusal.what());
    else log_message(LogLevel::Error, "%s file refused: %s", kind, refusal.what());
  } catch (const std::bad_alloc&) {
    log_message(LogLevel::Error, "%s file refused: no memory for it", kind);
  }
  return nullptr;
}

}  // namespace

UserModel::UserModel() {
  // The handler holds a bare pointer to this object, which stays good because the class can't be
  // copied. The call is virtual, so an override in a derived model receives the events.
  motion_manager_.set_event_handler([this](const std::string& text) { motion_event_fired(text); });
}

// Members go in reverse order of declaration, so the renderer is destroyed before the model it
// holds a reference to. Keep that order in the class.
UserModel::~UserModel() = default;

void UserModel::motion_event_fired(const std::string& text) {
  log_message(LogLevel::Info, "motion event: %s", text.c_str());
}

bool UserModel::hit_test(const char* /*area_name*/, float /*x*/, float /*y*/) { return false; }

void UserModel::create_renderer(std::int32_t mask_buffers) {
  renderer_.reset();
  if (model_) renderer_ = std::make_unique<Renderer>(*model_, mask_buffers);
}

// A refused file leaves the earlier model, matrix and renderer in place. After a successful load
// there is no renderer until create_renderer is called again.
void UserModel::load_model(const void* bytes, std::size_t size) {
  std::shared_ptr<const ModelData> data = read_or_log("model", nullptr, [&] { return read_model_file(bytes, size); });
  if (!data) return;
  renderer_.reset();  // it draws the model it was made for
  model_ = std::make_unique<Model>(std::move(data));
  model_matrix_ = std::make_unique<ModelMatrix>(model_->canvas_width(), model_->canvas_height());
}

std::shared_ptr<Expression> UserModel::load_expression(const void* bytes, std::size_t size, const char* name) {
  std::shared_ptr<const ExpressionData> data =
      read_or_log("expression", name, [&] { return read_expression_file(bytes, size); });
  return data ? std::make_shared<Expression>(std::move(data)) : nullptr;
}

std::shared_ptr<Motion> UserModel::load_motion(const void* bytes, std::size_t size, const char* name) {
  std::shared_ptr<const MotionData> data = read_or_log("motion", name, [&] { return read_motion_file(bytes, size); });
  return data ? std::make_shared<Motion>(std::move(data)) : nullptr;
}

// Unlike load_model, a refusal here assigns null and so drops the physics loaded before; the pose
// and user data loads work the same way.
void UserModel::load_physics(const void* bytes, std::size_t size) {
  physics_ = read_or_log("physics", nullptr, [&] { return read_physics_file(bytes, size); });
}

void UserModel::load_pose(const void* bytes, std::size_t size) {
  pose_ = read_or_log("pose", nullptr, [&] { return read_pose_file(bytes, size); });
}

void UserModel::load_user_data(const void* bytes, std::size_t size) {
  user_data_ = read_or_log("user data", nullptr, [&] { return read_user_data_file(bytes, size); });
}

// Tests the box around the vertices, not the drawn shape: with vertices (0,0), (2,0) and (0,3),
// the point (1.9, 2.9) is a hit although it lies outside the triangle. Edges count as inside.
bool UserModel::is_hit(const Id* drawable, float x, float y) const {
  if (!model_) return false;
  const std::int32_t index = model_->drawable_index(drawable);
  if (index < 0) return false;
  const std::span<const float> positions = model_->vertex_positions(index);
  if (positions.empty()) return false;
  // The positions are x, y pairs in one flat list. Starting from the first vertex instead of 0
  // keeps the box from stretching to the origin.
  float left = positions[0], right = positions[0], bottom = positions[1], top = positions[1];
  for (std::size_t i = 2; i + 1 < positions.size(); i += 2) {
    left = std::min(left, positions[i]);
    right = std::max(right, positions[i]);
    bottom = std::min(bottom, positions[i + 1]);
    top = std::max(top, positions[i + 1]);
  }
  return left <= x && x <= right && bottom <= y && y <= top;
}

}  // namespace tovrane::charmodel

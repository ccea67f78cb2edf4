// The scene atmosphere's records and their setters.
#include "effect/scene/scene_info.h"

#include <numbers>

namespace tovrane {

SceneInfo& SceneInfo::Instance() {
  static SceneInfo info;
  return info;
}

void SceneInfo::Set(const std::int32_t new_kind, const char* const name, const float new_speed, const float new_size,
                    const double new_rate) {
  kind = new_kind;
  speed = new_speed;
  size = new_size;
  rate = new_rate;
  if (kind >= 0 && kind <= 4) SetBox(50.0f, kind == 1 ? 20.0f : 50.0f, kind == 1 ? -20.0f : -50.0f);
  const bool default_name = name == nullptr || name[0] == '\0' || name[0] == '*';
  texture_name = default_name ? (kind == 1 ? "firefly" : "ball_02") : name;
}

void SceneInfo::SetBox(const float half_extent, const float new_top, const float new_bottom) {
  half_width = half_depth = half_extent;
  top = new_top;
  bottom = new_bottom;
}

ScenePan& ScenePan::Instance() {
  static ScenePan pan;
  return pan;
}

void ScenePan::Set(const double new_duration, const float yaw, const float pitch, const float roll) {
  const float turned[3] = {yaw * SceneDegree, pitch * SceneDegree, roll * SceneDegree};
  for (int i = 0; i < 3; ++i) {
    start[i] = new_duration != 0.0 ? end[i] : turned[i];
    end[i] = turned[i];
  }
  duration = new_duration;
  elapsed = 0.0;
}

void ScenePan::SetFov(const float degrees) { fov = degrees * SceneDegree; }

float ScenePan::FieldOfView() const { return fov == 0.0f ? std::numbers::pi_v<float> / 3.0f : fov; }

namespace efEffect::test {
void ResetSceneRecords() {
  SceneInfo::Instance() = SceneInfo{};
  ScenePan::Instance() = ScenePan{};
}
}  // namespace efEffect::test

}  // namespace tovrane

// The scene atmosphere's records and their setters.
#include "effect/scene/scene_info.h"

#include <algorithm>
#include <cmath>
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

float ScenePan::FieldOfView() const {
  // A script's value that is no number, or no finite one, counts as unset.
  return fov == 0.0f || !std::isfinite(fov) ? std::numbers::pi_v<float> / 3.0f : fov;
}

void ScenePan::Orientation(D3DXVECTOR3* const look, D3DXVECTOR3* const up) const {
  D3DXQUATERNION from, to, now;
  D3DXQuaternionRotationYawPitchRoll(&from, start[0], start[1], start[2]);
  D3DXQuaternionRotationYawPitchRoll(&to, end[0], end[1], end[2]);
  // A duration that is no positive number has no turn to make: the end at once.
  const double s = duration > 0.0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
  D3DXQuaternionSlerp(&now, &from, &to, static_cast<float>(s));
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &now);
  *look = D3DXVECTOR3(m._13, m._23, m._33);
  *up = D3DXVECTOR3(m._12, m._22, m._32);
  const auto finite = [](const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(*look) || !finite(*up)) {
    // Angles that are no numbers turn nothing.
    *look = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    *up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  }
}

namespace efEffect::test {
void ResetSceneRecords() {
  SceneInfo::Instance() = SceneInfo{};
  ScenePan::Instance() = ScenePan{};
}
}  // namespace efEffect::test

}  // namespace tovrane

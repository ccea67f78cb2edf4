// The orbit camera's eye and its inverse.
#include "core/graphic/camera.h"

#include <cmath>

namespace tovrane::graphic {

// Starts `distance` behind the target on the Z axis, then turns by pitch and after that by yaw.
// With both angles 0 and distance 10, the eye is at target + (0, 0, -10).
D3DXVECTOR3 raw_camera_t::eye() const {
  D3DXMATRIX pitch_turn, yaw_turn, turn;
  D3DXMatrixRotationX(&pitch_turn, pitch);
  D3DXMatrixRotationY(&yaw_turn, yaw);
  D3DXMatrixMultiply(&turn, &pitch_turn, &yaw_turn);
  const D3DXVECTOR3 behind(0.0f, 0.0f, -distance);
  D3DXVECTOR3 offset;
  D3DXVec3TransformCoord(&offset, &behind, &turn);
  return target() + offset;
}

raw_camera_t raw_camera_t::from_eye_and_target(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
  const D3DXVECTOR3 between = eye - target;
  const float distance = D3DXVec3Length(&between);
  raw_camera_t camera{};
  camera.target_x = target.x;
  camera.target_y = target.y;
  camera.target_z = target.z;
  camera.distance = distance;
  camera.yaw = std::atan2(target.x - eye.x, target.z - eye.z);
  // Avoids dividing 0 by 0 when eye and target coincide. An eye 10 above its target gives asin(10
  // / 10), also a quarter turn.
  camera.pitch = distance == 0.0f ? static_cast<float>(M_PI / 2) : std::asin((eye.y - target.y) / distance);
  return camera;
}

}  // namespace tovrane::graphic

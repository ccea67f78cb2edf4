/*
 * Shortens the vector from the eye to the position and scales the caller's factor by the same
 * ratio; every false return leaves both untouched.
 */
#include "core/graphic/camera_pull.h"

#include <algorithm>
#include <cmath>

namespace tovrane::graphic {

bool pull_toward_camera(D3DXVECTOR3& position, float& factor, const float distance, const D3DXVECTOR3& eye) {
  if (distance == 0.0f) return false;
  const D3DXVECTOR3 away = position - eye;
  const float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
  // Written as a negated test so that a NaN length is rejected along with zero, before the
  // divisions by it.
  if (!(length > 0.0f)) return false;
  // At length 20 and distance 18 the floor of 5 beats the remaining 2, so the ratio is 0.25.
  const float kept = std::max(std::min(length, 5.0f), length - distance);
  if (!(kept > 0.0f)) return false;
  position = eye + away * (kept / length);
  factor *= kept / length;
  return true;
}

}  // namespace tovrane::graphic

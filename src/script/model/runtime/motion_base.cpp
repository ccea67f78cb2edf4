// The fade shared by motions and expressions.
#include "script/model/runtime/motion_base.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovrane::charmodel {

float MotionBase::fade_weight(float elapsed, float time) {
  if (time <= 0.0f) return 1.0f;
  const float progress = std::clamp(elapsed / time, 0.0f, 1.0f);
  return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * progress);
}

}  // namespace tovrane::charmodel

// The drag target's exponential approach.
#include "script/model/runtime/target_point.h"

#include <cmath>

namespace tovrane::charmodel {

void TargetPoint::update(float dt) {
  constexpr float kTimeConstant = 0.15f;  // seconds to close 1 - 1/e of the way
  const float share = 1.0f - std::exp(-dt / kTimeConstant);
  x_ += (target_x_ - x_) * share;
  y_ += (target_y_ - y_) * share;
}

}  // namespace tovrane::charmodel

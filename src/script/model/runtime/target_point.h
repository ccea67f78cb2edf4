// The drag target: a point that follows the one it is given, closing 1 - e^(-dt / 0.15) of the
// distance each step.
#pragma once

namespace tovrane::charmodel {

class TargetPoint {
 public:
  void set(float x, float y) {
    target_x_ = x;
    target_y_ = y;
  }
  void update(float dt);
  float x() const { return x_; }
  float y() const { return y_; }

 private:
  float target_x_ = 0.0f, target_y_ = 0.0f;
  float x_ = 0.0f, y_ = 0.0f;
};

}  // namespace tovrane::charmodel

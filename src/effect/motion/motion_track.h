// The keyframes of the effects' camera motion: a key of 13 floats (target point in 0 to 2, yaw
// in 9, pitch in 10, distance in 12), the component-wise key operations that interpolate it,
// and a track of keys with their times.
#pragma once

#include <array>
#include <vector>

namespace tovrane {

struct EffectMotionKey {
  std::array<float, 13> values{};

  static constexpr int kTargetX = 0;
  static constexpr int kYaw = 9;
  static constexpr int kPitch = 10;
  static constexpr int kDistance = 12;
};

EffectMotionKey operator-(const EffectMotionKey& a, const EffectMotionKey& b);
EffectMotionKey operator+(const EffectMotionKey& a, const EffectMotionKey& b);
EffectMotionKey operator*(const EffectMotionKey& key, float factor);

struct EffectMotionTrack {
  std::vector<EffectMotionKey> keys;
  double mode = 0.0;              // 0: the track always yields its last key
  std::vector<double> key_times;  // one per key, ascending

  // Writes the pose at t into out and returns out; out is left alone when there are no keys.
  EffectMotionKey& Evaluate(double t, EffectMotionKey& out) const;
};

}  // namespace tovrane

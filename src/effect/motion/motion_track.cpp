// Key arithmetic and the track's evaluation: the last key at or past the end, the first at or
// before the start, a plain blend between two keys (their times ignored), else the bracketing
// pair by the key times.
#include "effect/motion/motion_track.h"

#include <algorithm>
#include <cstddef>

namespace tovrane {

EffectMotionKey operator-(const EffectMotionKey& a, const EffectMotionKey& b) {
  EffectMotionKey out;
  for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = a.values[i] - b.values[i];
  return out;
}

EffectMotionKey operator+(const EffectMotionKey& a, const EffectMotionKey& b) {
  EffectMotionKey out;
  for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = a.values[i] + b.values[i];
  return out;
}

EffectMotionKey operator*(const EffectMotionKey& key, const float factor) {
  EffectMotionKey out;
  for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = key.values[i] * factor;
  return out;
}

EffectMotionKey& EffectMotionTrack::Evaluate(const double t, EffectMotionKey& out) const {
  if (keys.empty()) return out;
  if (t >= 1.0 || mode == 0.0) return out = keys.back();
  if (t <= 0.0 || keys.size() == 1) return out = keys.front();
  if (keys.size() == 2) return out = keys[0] + (keys[1] - keys[0]) * static_cast<float>(t);
  const std::size_t pairs = std::min(keys.size(), key_times.size());
  for (std::size_t i = 0; i + 1 < pairs; ++i) {
    if (key_times[i] <= t && t < key_times[i + 1]) {
      const double s = (t - key_times[i]) / (key_times[i + 1] - key_times[i]);
      return out = keys[i] + (keys[i + 1] - keys[i]) * static_cast<float>(s);
    }
  }
  return out = keys.back();
}

}  // namespace tovrane

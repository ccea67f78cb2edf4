// What every animation set here holds, whatever interface it shows (keyframed or compressed):
// per output its scale, rotation and translation keys, sorted by time, and the set's callback
// keys, also sorted; with the sampling, the periodic position and the search for the callback
// keys a track passes. The controller reads sets through AnimationSource.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_anim.h"

namespace platform::d3dx {

struct AnimationKeys {
  std::string name;  // the output it drives
  std::vector<D3DXKEY_VECTOR3> scale;
  std::vector<D3DXKEY_QUATERNION> rotation;
  std::vector<D3DXKEY_VECTOR3> translation;
};

struct AnimationData {
  std::string name;
  double ticks_per_second = 4800.0;
  D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
  std::vector<AnimationKeys> animations;
  std::vector<D3DXKEY_CALLBACK> callbacks;  // by time
  double period = 0.0;                      // seconds: the last key's time

  // Sorts the keys of one animation and brings the period up to date.
  void Settle(AnimationKeys& keys);
  double PeriodicPosition(double position) const;
  void Sample(const AnimationKeys& keys, double periodic_position, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
              D3DXVECTOR3* translation) const;
  // Calls found(callback_data, track_position) for every callback key at a track position in (from, to],
  // in order, across loops (at most `limit` calls).
  template <class Found>
  void ForEachCallbackPassed(double from, double to, Found&& found, int limit = 4096) const;
};

// The set's data, for the controller; every set made here is one.
class AnimationSource {
 public:
  virtual const AnimationData& Data() const = 0;

 protected:
  ~AnimationSource() = default;
};

// Our compressed form of a set's keys (the callback keys are not in it) and its reading back;
// a buffer that is not one gives false.
std::vector<BYTE> CompressKeys(const AnimationData& data);
bool DecompressKeys(const BYTE* bytes, std::size_t size, AnimationData& data);

template <class Found>
void AnimationData::ForEachCallbackPassed(const double from, const double to, Found&& found, int limit) const {
  if (callbacks.empty() || !(to > from) || !(period > 0.0) || !(ticks_per_second > 0.0)) return;
  // Key k of pass n sits at track position n * P + k (ping-pong passes alternate direction;
  // a play-once set has only pass 0).
  const double first_pass = std::floor(from / period);
  const double last_pass = playback == D3DXPLAY_ONCE ? 0.0 : std::floor(to / period);
  for (double pass = std::max(first_pass, 0.0); pass <= last_pass && limit > 0; ++pass) {
    const bool backward = playback == D3DXPLAY_PINGPONG && std::fmod(pass, 2.0) == 1.0;
    for (std::size_t i = 0; i < callbacks.size() && limit > 0; ++i) {
      const D3DXKEY_CALLBACK& key = callbacks[backward ? callbacks.size() - 1 - i : i];
      const double local = key.Time / ticks_per_second;
      const double at = pass * period + (backward ? period - local : local);
      if (at > from && at <= to) {
        found(key.pCallbackData, at);
        --limit;
      }
    }
  }
}

}  // namespace platform::d3dx

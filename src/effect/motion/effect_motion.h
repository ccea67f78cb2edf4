// The effects' shared camera motion: a timed, eased walk along a keyframe track that places
// the device camera each frame while it is enabled. The large special effects fill and enable
// it; UpdateAllEffects advances and applies it, ClearAllEffects resets it. Main thread only.
#pragma once

#include "effect/easing/effect_easing.h"
#include "effect/motion/motion_track.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

struct EffectMotion {
  double duration = 0.0;  // seconds; 0 = not running
  double elapsed = 0.0;
  EasingFunction easing = nullptr;  // none: the progress is used as it is
  EffectMotionTrack track;

  // The current pose.
  D3DXVECTOR3 look_at{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
  float yaw = 0.0f;
  float pitch = 0.0f;
  float distance = 0.0f;
  bool enabled = false;

  // While running: elapsed += dt, the pose of the (eased) progress taken from the track; the
  // duration becomes 0 once the progress reaches 1.
  void Advance(double dt);
  // While enabled with keys: the device camera at `distance` from the look-at point, turned
  // by pitch about x and yaw about y, then the effect view refreshed.
  void Apply() const;
  // Keys, key times, duration and elapsed time cleared; disabled.
  void Reset();
};

}  // namespace tovrane::efEffect

namespace tovrane {
// The one motion, made on first use.
efEffect::EffectMotion& effect_motion_instance();
}  // namespace tovrane

// Advancing, applying and resetting the effects' camera motion.
#include "effect/motion/effect_motion.h"

#include "device/d3d/d3d_application.h"
#include "effect/view/effect_view.h"

namespace tovrane::efEffect {

void EffectMotion::Advance(const double dt) {
  // Zero marks a stopped motion and also keeps the division below defined. Stopping leaves the
  // enabled flag and the pose alone, so Apply goes on holding the last pose.
  if (duration == 0.0) return;
  elapsed += dt;
  const double progress = elapsed / duration;
  const double t = easing ? easing(progress) : progress;
  EffectMotionKey pose;
  track.Evaluate(t, pose);
  // Without keys Evaluate leaves the zeros in pose, so the current pose is kept; the clock still
  // runs.
  if (!track.keys.empty()) {
    look_at = D3DXVECTOR3(pose.values[EffectMotionKey::kTargetX], pose.values[EffectMotionKey::kTargetX + 1],
                          pose.values[EffectMotionKey::kTargetX + 2]);
    yaw = pose.values[EffectMotionKey::kYaw];
    pitch = pose.values[EffectMotionKey::kPitch];
    distance = pose.values[EffectMotionKey::kDistance];
  }
  // The raw progress ends the motion, so an easing that does not reach 1 still stops.
  if (progress >= 1.0) duration = 0.0;
}

void EffectMotion::Apply() const {
  if (!enabled || track.keys.empty()) return;
  D3DXMATRIX back, turn_x, turn_y, to_target;
  D3DXMatrixTranslation(&back, 0.0f, 0.0f, -distance);
  D3DXMatrixRotationX(&turn_x, pitch);
  D3DXMatrixRotationY(&turn_y, yaw);
  D3DXMatrixTranslation(&to_target, look_at.x, look_at.y, look_at.z);
  // Row vectors meet the factors left to right. With distance 10, pitch 0 and yaw pi / 2 the
  // origin goes to (0, 0, -10), then (-10, 0, 0), and last is shifted by look_at.
  const D3DXMATRIX placement = back * turn_x * turn_y * to_target;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 eye;
  D3DXVec3TransformCoord(&eye, &origin, &placement);
  D3D_SetCamera(&eye, &look_at, &up);
  EffectView::Update();
}

// The easing, track mode, up vector and last pose keep their values for the next motion.
void EffectMotion::Reset() {
  track.keys.clear();
  track.key_times.clear();
  duration = 0.0;
  elapsed = 0.0;
  enabled = false;
}

}  // namespace tovrane::efEffect

namespace tovrane {

efEffect::EffectMotion& effect_motion_instance() {
  static efEffect::EffectMotion motion;
  return motion;
}

}  // namespace tovrane

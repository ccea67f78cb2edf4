// CEffectBeam: a beam or trail that follows a moving head point. Its history of up to 129
// points (the oldest dropped) ages with the clock; it is drawn as a screen-space strip that either
// fades its colour or narrows with each point's age, and particles attached to it glow at the
// newest point. It lives while a point or an attached particle lives. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "device/d3d/texture.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"

namespace tovrane {

inline constexpr std::int32_t BeamMaxPoints = 129;

class CEffectBeam : public CEffect {
 public:
  // Layer 5, group 1 (2 under the create-in-group-2 switch), draw mask 1, registered in a free
  // slot; no points yet.
  CEffectBeam(D3DCOLOR color, std::uint8_t fade_mode, double point_life, float width, float v_speed);
  // Deletes the attached particles and releases the texture.
  ~CEffectBeam() override;

  // Ages the points (and moves their v), advances the attached particles with the beam's clock;
  // false once every point is dead and no particle is left.
  bool Update(double dt) override;
  // The strip through the points (two or more), then the attached particles at the newest point,
  // each again at 0.75 of its size with the colour modulated four times.
  bool Draw() override;

  std::uint8_t all_dead = 0;
  std::int32_t last_index = -1;  // -1: no point
  double ages[BeamMaxPoints] = {};
  D3DXVECTOR3 points[BeamMaxPoints] = {};
  D3DCOLOR color;
  float vs[BeamMaxPoints] = {};
  std::vector<CBillboard*> particles;  // owned; null where one ended
  D3DTexture* texture = nullptr;
  float u_left = 0.0f;
  float u_right = 1.0f;
  float width;
  double point_life;
  float v_speed;  // texture units per second
  std::uint8_t fade_mode;
  std::uint8_t depth_test = 1;
};

namespace efEffect {
// Appends a head point: the 130th drops the oldest. The first point is born expired with v 0;
// a later one's v adds its distance from the one before times (u right - u left) / (2 width)
// (nothing for a width of 0 or less).
void TrailAppend(CEffectBeam* beam, const D3DXVECTOR3& point);
// Moves the newest point there and recomputes its v; nothing without a point.
void TrailMoveHead(CEffectBeam* beam, const D3DXVECTOR3& point);
}  // namespace efEffect

}  // namespace tovrane

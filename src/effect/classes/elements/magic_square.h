// Spell circles on the ground under a caster: CMagicSquare keeps laying a turning ring every
// tenth of a second for a fixed time (or while its owner holds it); CSkill raises a fountain of
// thin light streaks around the point and four widening bands of light, then ends. What they
// spawn lives out its own life. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CMagicSquare final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot; ends at the duration. The rings turn by `turn_rate` radians a second (its
  // sign is the direction).
  CMagicSquare(const D3DXVECTOR3& position, D3DCOLOR colour, float size, float turn_rate, double duration);

  // An "s_ring0" lying flat 0.3 above the position on every 0.1 s mark passed, turned by the
  // clock; false once the clock reached the duration while the end flag is set.
  bool Update(double dt) override;
  void SetPosition(const D3DXVECTOR3* at) override;
  // 0 lets it end at its duration again; anything else keeps it emitting.
  void SetFlag(std::int32_t value) override;

  bool end_at_duration = true;
  double duration;
  float size;
  D3DCOLOR colour;
  float turn_rate;
};

class CSkill final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot. Size s, band height and the speed factor k that quickens everything.
  CSkill(const D3DXVECTOR3& position, D3DCOLOR colour, float size, float band_height, double speed);

  // A streak every 0.02 / k s and a band every 0.1 / k s; false with the fourth band, or at once
  // after SetFlag(0).
  bool Update(double dt) override;
  void SetPosition(const D3DXVECTOR3* at) override;
  // 0 stops the circle at its next update.
  void SetFlag(std::int32_t value) override;

  bool stopped = false;
  ResourceList resources;
  float size;
  float band_height;
  std::int32_t bands = 0;
  D3DCOLOR colour;
  double speed;

 private:
  void Streak() const;
  void Band() const;
};

}  // namespace tovrane::efEffect

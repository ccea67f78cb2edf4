// Three large skill effects. CLaser fires a long beam along a horizontal direction, pulsing with
// rings and flaring tubes at its origin. CLastCurse gathers dark light into a point, raises
// streaks, collapses three rings, explodes in a flash and fades the screen to black, all on a
// clock that runs at twice real time. CVeskStrike drops a field model from 25 units above its
// point, squashes it on impact with smoke and rings, and fades it out. Each registers itself
// (layer 16, group 1 or 2 under the create-in-group-2 switch, draw mask 1, a free slot); what it
// spawned runs on by itself. Their makers reach the factory through InstallLaserCurseStrikeMakers.
// Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/models/effect_mesh.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CLaser final : public CEffect {
 public:
  // Along (sin angle, 0, cos angle) from the origin: adds the beam, `length` long, opening to
  // `width` and closing again over the duration.
  CLaser(float angle, float length, const D3DXVECTOR3* origin, float width, double duration);

  // A ring and a tube per 0.05 s tick until 0.9 of the duration; alive while the clock is below
  // the duration.
  bool Update(double dt) override;

  double duration;
  D3DXVECTOR3 origin;
  D3DXVECTOR3 direction;
  float length;
  float width;
};

class CLastCurse final : public CEffect {
 public:
  CLastCurse(const D3DXVECTOR3* centre, float size);

  // Adds dt to the clock once more (the table has added it once), then runs the step of the
  // doubled clock: gathering and streaks until 3.0, then rings at 3.8, 3.9 and 4.0, the flash
  // at 4.5 and the screen fade at 5.5 (one of these a frame), and the end at 6.5.
  bool Update(double dt) override;

  std::int32_t stage = 0;
  double duration = 3.0;
  D3DXVECTOR3 centre;
  float size;
};

class CVeskStrike final : public CEffect {
 public:
  // Loads the field model "effect\obj033" afresh and, when it loaded, shows it at scale 0 25
  // units above the point.
  CVeskStrike(const D3DXVECTOR3* position, float scale, float angle);

  // Drops the model to the point over 0.5 s, squashes it until 0.85 s with the impact at 0.5 s,
  // fades it from 1.0 s; false at 1.5 s, or at once without a model.
  bool Update(double dt) override;

  EffectMesh mesh;
  double drop_time = 0.5;
  double squash_time = 0.5;
  double fade_time = 0.5;
  float model_scale;
  float impact_size;
  float drop_height = 25.0f;
  float angle;
};

// Adds the maker of id 221 and the compositions of ids 208 and 220.
void InstallLaserCurseStrikeMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

// Small hit looks: CBubblePoison blows a cone of bubbles along a direction for a second; the
// blood splash (MakeParticles_26) and splat (MakeParticles_467); the blue swirl of rising strands
// with two glows (MakeParticles_141); and MakeCutIn_406, which starts a cut-in picture in group 2.
// The family's makers reach the effect factory through InstallBubbleBloodMakers. Main thread only.
#pragma once

#include <cstdint>

#include "effect/classes/elements/cut_in.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

class CBubblePoison final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, a free slot; plays
  // "ef807z", "ef703" and "ef061". `direction` is expected of unit length.
  CBubblePoison(float size, const D3DXVECTOR3& position, const D3DXVECTOR3& direction, D3DCOLOR colour);

  // Ten "bubble_00" sprites for every tenth of a second passed, each flying out to a point up to
  // 1.2 sizes along the direction and spread around it; alive while the clock is below 1 s.
  bool Update(double dt) override;

  float size;
  D3DXVECTOR3 source;
  D3DXVECTOR3 direction;
  D3DCOLOR colour;
  D3DXMATRIX turn;  // turns (0, 1, 0) onto the direction
};

// The rotation that turns (0, 1, 0) onto the unit direction; straight down turns by pi about a
// perpendicular axis, straight up not at all.
D3DXMATRIX TurnUpOnto(const D3DXVECTOR3& direction);

// 24 small "blood_00" splashes sprayed around the point after 0.28 s, 0.02 s apart, and one large
// splash at once, all sized by size / 3; sounds "ef098", "sb022" and "sb023".
void MakeParticles_26(const D3DXVECTOR3& position, float size);
// One large "blood_01" splat of size / 3; sound "se089".
void MakeParticles_467(const D3DXVECTOR3& position, float size);
// 20 rising, turning "ball_02" strands from below the point, one every 0.05 s, and two growing
// "ball_03" glows; sound "ef104".
void MakeParticles_141(const EffectRequest& request);
// A cut-in of the picture and letter, scaled and mirrored (variant 1 plays the fuller sound),
// built with the create-in-group-2 switch set and left with the switch cleared.
CCutIn* MakeCutIn_406(std::int32_t picture, std::int32_t letter, float scale, std::uint8_t mirrored,
                      std::int32_t variant);

// Adds the makers of ids 26, 141, 406, 467, 514, 578, 579 and 607.
void InstallBubbleBloodMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

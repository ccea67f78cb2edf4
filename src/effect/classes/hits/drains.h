// Drains: CDrain is a glowing head that rises from a source, curves toward a target and flies
// there, dragging a beam trail and dropping sparks; on arrival the head fades out and the drain
// ends while its beam fades by itself. The creators launch three (or six) drains 0.1 s apart in a
// blue, purple or green scheme. MakeParticles_83 and MakeParticles_314 raise 120 soft motes from
// a disc (the receiving side). The makers reach the effect factory through InstallDrainMakers.
// Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {
class CEffectBeam;
}

namespace tovrane::efEffect {

struct DrainColours {
  D3DCOLOR beam;
  D3DCOLOR head;
  D3DCOLOR spark;
};
inline constexpr DrainColours BlueDrain{0xC82828B4u, 0x78283CFFu, 0xA05050B4u};
inline constexpr DrainColours PurpleDrain{0xC8B428B4u, 0x78FF3CFFu, 0xA0B450B4u};
inline constexpr DrainColours GreenDrain{0xC828B428u, 0x7828FF3Cu, 0xA050B450u};

class CDrain final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, a free slot; the
  // creators fill the fields.
  CDrain();
  // The beam is an effect of its own and fades by itself.
  ~CDrain() override = default;

  // The first call builds the beam and its head; then the head turns from its launch direction
  // toward the target over its first scaled second and moves 60 units a second, one trail point
  // per sixtieth and one spark per forty-fifth of a scaled second (at most one each a frame).
  // False in the frame it arrives, when the head starts its 0.3 s fade.
  bool Update(double dt) override;

  std::uint8_t arrived = 0;
  double fade_time = 0.3;
  D3DXVECTOR3 target{0.0f, 0.0f, 0.0f};  // `position` is the head
  D3DXVECTOR3 launch{0.0f, 1.0f, 0.0f};
  float size = 0.0f;
  std::uint8_t blue = 0;
  CEffectBeam* beam = nullptr;  // not owned
  double speed = 1.0;
  DrainColours colours = PurpleDrain;
};

// One drain of a row: number i leaves 0.1 i + delay seconds late with its "ef048".
CDrain* LaunchDrain(std::int32_t i, const D3DXVECTOR3& source, const D3DXVECTOR3& target, float size, double speed,
                    const DrainColours& colours, std::uint8_t blue, double delay);

void MakeDrain_315(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float scale);
void MakeDrain_72(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float scale);
void MakeDrain_81(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float scale, double delay);
void MakeDrain_82(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float scale, double delay);
void MakeDrain_567(const D3DXVECTOR3& source, const D3DXVECTOR3& target, float scale, double delay);
// Six fast purple drains from the position moved by (second parameter x parameter, third
// parameter, 0) to the position.
void MakeDrain_155(const EffectRequest& request);

// 120 motes of the colour (alpha 0.6 x floor(A^2 / 255)) rising from the disc of the radius
// around the centre on the layer, one every 0.01 s; sound "ef077b".
void MakeParticles_83(const D3DXVECTOR3& centre, D3DCOLOR colour, float radius, std::int32_t layer);
void MakeParticles_314(const D3DXVECTOR3& centre, float radius);

// Adds the drain and mote makers (ids 72, 81-83, 155, 311-316, 403, 453, 567) and the
// composition 399 (the drain back from the target after the effect of MakeEffectModelSet_63).
void InstallDrainMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

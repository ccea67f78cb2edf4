// The point cure: a cure landing on one spot. For 0.3 s coloured wind swirls spin around the
// point in randomly tilted planes; in the frame that passes 0.4 s a ring of 32 sparks bursts
// outward, a cross flash opens and closes (the large form adds a second cross and a glowing
// circle) and a chime sounds 0.1 s later, and the effect ends. It registers itself (layer 16,
// group 1 or 2 under the create-in-group-2 switch, draw mask 1, a free slot); what it spawned
// runs on by itself. Its makers reach the factory through InstallPointCureMakers. Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CPointCure final : public CEffect {
 public:
  // Copies the arguments and plays "ef70z" at once (a start delay set afterwards does not hold
  // the sound back).
  CPointCure(float size, const D3DXVECTOR3* position, D3DCOLOR colour, std::uint8_t large, float flash_scale);

  void SetPosition(const D3DXVECTOR3* position) override;
  // The colour's alpha becomes the low byte of the value; its red, green and blue stay.
  void SetFlag(std::int32_t value) override;
  // Swirls per 0.03 s tick while the clock is below 0.3 s; the burst, then false, in the frame
  // that passes 0.4 s.
  bool Update(double dt) override;

  float size;
  D3DCOLOR colour;
  std::uint8_t large;
  float flash_scale;
};

// Adds the maker of ids 213, 214 and 693-697 under the id table's name.
void InstallPointCureMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect

// The stat-up columns: a raised (or lowered) status shown on a character. Every 0.05 s a thin
// tube flares at its top rim and collapses to the ground, while 60 motes (one per 0.005 s) stream
// out and up from a ring around the feet; the effect ends on its 60th mote. The colour tells the
// status; on particle layer 5 a colour whose red, green and blue are all 0 cycles through seven
// colours (tubes and motes each with a counter shared by every column). CUpper registers itself
// (layer 16, group 1 or 2 under the create-in-group-2 switch, draw mask 1, a free slot); its
// tubes and motes run on by themselves. The makers reach the factory through
// InstallStatUpMakers. Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CUpper final : public CEffect {
 public:
  // A height factor of 0 is taken as 1. With `play_sounds` set it plays "ef064", "ef109" and
  // "ef802" at once.
  CUpper(const D3DXVECTOR3* position, D3DCOLOR colour, float height, std::uint8_t play_sounds,
         std::int32_t particle_layer, float size);

  // Later tubes and motes rise from the new point.
  void SetPosition(const D3DXVECTOR3* position) override;
  // A tube per 0.05 s tick, then a mote per 0.005 s tick; false at once on the 60th mote.
  bool Update(double dt) override;

  float size;
  D3DCOLOR colour;
  std::int32_t motes = 0;
  float height;
  std::int32_t particle_layer;
};

// The one-column recipes, at the point with the size: 41 orange, 42 red, 45 (and 148) white.
void MakeUpper_41(const D3DXVECTOR3* position, float size);
void MakeUpper_42(const D3DXVECTOR3* position, float size);
void MakeUpper_45(const D3DXVECTOR3* position, float size);
// Three batches 0.3 s apart of a black and an orange column on layer 2, then "ef026" and "ef098".
void MakeUpper_460(const D3DXVECTOR3* position, float size);
// The same, low (height 0.3) with a red second column, then "ef026", "ef098", "sb022", "sb023".
void MakeUpper_729(const D3DXVECTOR3* position, float size);

// Adds the maker of the class (the factory's rows, its compositions and the camp read the
// colour from colours[0], the height from numbers[0], the sound switch from integers[0], the
// layer from integers[1] and the size from sizes[0]) and the recipes' makers.
void InstallStatUpMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

namespace test {
// Puts both colour counters back to the first cycling colour.
void ResetUpperColourCounters();
}  // namespace test

}  // namespace tovrane::efEffect

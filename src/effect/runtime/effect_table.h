// The one global effect table and its per-frame loops. Slot i holds the effect whose table
// index is i, or null; null slots' indices wait in the free list and are reused last in, first
// out, so the table stays as long as the most effects alive at once. Per-layer live counts let
// an empty layer's pass return without a scan. The running-groups mask and the
// create-in-group-2 switch live in the core's effect_table_state(), where the scenes below
// this library set them. Main thread only; the loops set and reset the switches around each
// call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effect/runtime/effect.h"

namespace tovrane {

class EffectTable {
 public:
  static EffectTable& Instance();

  // A free index (the most recently freed) when there is one, else Append; the slot gets the effect.
  static std::int32_t Allocate(CEffect* effect);
  // Appends at the end (index = the count before).
  static void Append(CEffect* effect);
  static std::int32_t AppendIndex(CEffect* effect);
  // Inserts at index 0: every entry moves up one place, and so do the free indices and the
  // moved effects' table indices. Returns 0.
  static std::int32_t InsertFront(CEffect* effect);
  // Frees the array and empties the free list.
  static void Release();
  // DrawEffect for every slot in index order.
  static void DrawAll();

  // The live count of a layer; 0 for a layer outside 0 to 16.
  std::int32_t LiveCount(std::int32_t layer) const;

  std::vector<CEffect*> entries;
  std::vector<std::int32_t> free_indices;
  std::array<std::int32_t, EffectLayerCount> live_counts{};
  double time_step = 0.0;                 // the dt of the running UpdateAllEffects, else 0
  std::int32_t draw_layer = 16;           // the layer DrawEffect draws
  std::uint32_t draw_mask = 0xFFFFFFFFu;  // the mask DrawEffect tests
  std::int32_t inherited_percentage = 100;  // copied into every new effect
};

// One step of one effect; false when it finished (and was deleted, unless owned elsewhere)
// or is null.
bool UpdateEffect(CEffect* effect);
// Draws the effect when it started, its delay ran out, and it is in the current layer and mask.
void DrawEffect(CEffect* effect);
// The per-frame step: the camera motion, every effect present at the start, the sound
// cool-downs. Returns true.
bool UpdateAllEffects(double dt);
// One layer pass with its device states (layer 3 is drawn inside the passes of 2 and 5;
// layers 1 and 4 twice). Returns true.
bool DrawEffectLayer(std::int32_t layer, std::uint32_t mask);
// Deletes every effect (effects owned elsewhere are only unregistered) until the table is
// empty, empties the sound cool-downs, puts the inherited percentage back to 100 and resets
// the camera motion.
void ClearAllEffects();

}  // namespace tovrane

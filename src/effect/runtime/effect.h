// The base of every spell effect, particle manager, model strip, beam, camera move and delayed
// sound. An effect belongs to the one global effect table from its registration on: the table
// advances it once a frame while its group runs, draws it in its layer, and deletes it when its
// update reports it finished, unless it is owned elsewhere (flag 4), when the table only
// unregisters it and its owner deletes it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// Flag bits of an effect.
inline constexpr std::uint32_t EffectRegistered = 1;    // the table holds it
inline constexpr std::uint32_t EffectStarted = 2;       // its update has run once
inline constexpr std::uint32_t EffectOwnedElsewhere = 4;  // the table must not delete it

inline constexpr std::int32_t EffectLayerCount = 17;  // layers 0 to 16

// One moving part's rectangle (left, top, right, bottom), as AppendPoints fills it.
struct EffectPoint {
  float values[4];
};
static_assert(sizeof(EffectPoint) == 16);

class CEffect {
 public:
  // Takes the group mask 2 while the table's create-in-group-2 switch is set (a mask of -1
  // stays -1), the table's inherited percentage, and registers with `register_mode` unless
  // it is 0. A negative start clock delays the first update by that many seconds.
  CEffect(std::int32_t layer, std::uint32_t group_mask, std::uint32_t draw_mask, double start_clock,
          std::int32_t register_mode);
  // Unregisters the effect when it is registered.
  virtual ~CEffect();
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;

  virtual void SetPosition(const D3DXVECTOR3* position);
  virtual void SetFloat(float value);
  virtual void SetInt(std::int32_t value);
  virtual void SetFlag(std::int32_t value);
  virtual void SetBool(std::int32_t value, std::int32_t extra);
  virtual void SetPair(std::int32_t first, std::int32_t second);
  // Advances by dt seconds; false means finished.
  virtual bool Update(double dt) = 0;
  // Draws in the current layer pass.
  virtual bool Draw();
  virtual bool Test(std::int32_t value);
  // Appends one rectangle per moving part.
  virtual void AppendPoints(std::vector<EffectPoint>* points);

  std::int32_t table_index = -1;  // slot in the effect table; -1 when it has none
  std::int32_t layer;             // draw layer, 0 to 16
  std::uint32_t flags = 0;
  std::uint32_t group_mask;  // receives time only while it meets the running-groups mask
  std::uint32_t draw_mask;   // drawn only by passes whose mask meets it
  std::int32_t percentage;   // scales the volume of the sounds it starts
  double clock;              // seconds since the start; while negative, the delay left
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
};

// Puts the effect into the table by mode (1 free slot else append, 2 front, 3 append, 4 front
// for layers 1 and 2 else as 1, 5 append for layers 1 and 2 else as 1). Nothing happens when
// it is registered already, or for another mode.
void RegisterEffect(CEffect* effect, std::int32_t mode);
// Clears flag 1, empties its slot, frees the index, lowers its layer's live count.
void UnregisterEffect(CEffect* effect);

}  // namespace tovrane

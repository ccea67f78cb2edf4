// Markers: billboards an effect builds for its hit rectangle and its life alone. A marker gets
// no texture, is never handed to a particle manager (so never drawn) and is advanced by its
// effect with the effect's own frame time (0 while the effect's group is paused). The rectangles
// go to the effect test scene through AppendPoints. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"

namespace tovrane::efEffect {

class EffectMarker final : public CBillboard {
 public:
  using CBillboard::CBillboard;
  // clock += dt, then the channels; false once the life has passed.
  bool Advance(double dt);
};

// The rectangle of a particle at (x, y) with half size (w, h) and pivot (px, py), in the x-y
// plane: (x - (1 + px) w, y + (1 + py) h, x + (1 - px) w, y - (1 - py) h).
EffectPoint ParticleRect(const CBillboard& particle);
// The whole rectangle, and its middle 60 per cent (each side moved in by a fifth of the width
// or height).
void AppendMarkerRect(const CBillboard& marker, std::vector<EffectPoint>* points);
void AppendMarkerRectMiddle60(const CBillboard& marker, std::vector<EffectPoint>* points);

// The base of the effects that hold one marker, which they own.
class has_marker : public CEffect {
 public:
  using CEffect::CEffect;
  ~has_marker() override;

  EffectMarker* marker = nullptr;
};

}  // namespace tovrane::efEffect

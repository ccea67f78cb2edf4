// Where the 2D drawing puts a part of the shown cell: its screen corners before rotation and its
// texture rectangle after mirroring. The drawing and the bounds of the shown cell share this.
#pragma once

#include "core/sprite/sprite.h"

namespace tovrane {

struct SpritePartPlacement {
  float x0, y0, x1, y1;  // screen corners; x1 < x0 or y1 < y0 with a negative scale
  RECT source;           // texture rectangle, left and right (top and bottom) swapped when mirrored
};

SpritePartPlacement PlaceSpritePart(const ISprite& sprite, const SpritePart& part);
// Grows `bounds` to hold the placed part, cut to whole numbers.
void GrowSpriteBounds(RECT& bounds, const SpritePartPlacement& placement);
// Bounds that hold nothing yet: (INT_MAX, INT_MAX, -INT_MAX, -INT_MAX).
RECT EmptySpriteBounds();

}  // namespace tovrane

// The blend category of a sprite part and the blend factors each category draws with, shared by
// the 2D and 3D sprite drawing and by their owners, which draw one category at a time.
#pragma once

#include "core/sprite/sprite.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {

struct SpriteBlendFactors {
  D3DBLEND source;
  D3DBLEND destination;
};

// The texture's mode when the sprite's blend is 5 or the texture's mode is 2 or 3 (additive and
// subtractive pictures keep their own), else the sprite's blend.
int EffectiveSpriteMode(const ISprite& sprite, const SpritePart& part);
// 2: SRCALPHA, ONE; 3: ZERO, INVSRCCOLOR; 4: ZERO, INVDESTCOLOR; any other: SRCALPHA, INVSRCALPHA.
SpriteBlendFactors BlendFactorsOfMode(int mode);

}  // namespace tovrane

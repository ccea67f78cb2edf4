// The blend category of a sprite part and the blend factors each category draws with, shared by
// the 2D and 3D sprite drawing and by their owners, which draw one category at a time.
#pragma once

#include "core/sprite/sprite.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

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

// Whether the part has a rotation of its own, and that rotation as a matrix: yaw from its y
// rotation (negated when mirrored in y), pitch from its x rotation (negated unless mirrored in
// x), roll from its z rotation (negated when both or neither mirror flag is set).
bool HasPartRotation(const SpritePart& part);
D3DXMATRIX SpritePartTurn(const ISprite& sprite, const SpritePart& part);
// Translation of (cx, cy) to the origin, `turn`, and back.
D3DXMATRIX About(float cx, float cy, const D3DXMATRIX& turn);

}  // namespace tovrane

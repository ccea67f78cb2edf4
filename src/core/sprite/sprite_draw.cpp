// ISprite::draw: the shown cell drawn in screen space for the 2D scenes, part by part, with
// mirroring, scale, the parts' own rotations and the sprite's rotation about its pivot.
#include "core/sprite/sprite_draw.h"

#include <cmath>

#include "core/sprite/sprite_bounds.h"
#include "core/sprite/sprite_list.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Draws the parts of a sprite's current cell as textured rectangles in screen space.
// DrawUndrawnSprites picks sprites from the global list and calls draw, which sets the blending
// for each matching part, hands it to draw_part_2d and gathers the bounds from the same placement.
// Unturned parts go out as plain rectangles; the others become four vertices turned on the CPU,
// because this vertex format holds finished screen positions that no device matrix moves.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The mip filter of a 2D part: none when mipmaps are off or the sprite's filter is none or point.
DWORD MipFilter2D(const ISprite& sprite) {
  if (ShellGlobals().MipMapSetting == 0 || sprite.filter < 2) return D3DTEXF_NONE;
  return (sprite.flags & SPRITE_MIP_POINT) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}

// Only x and y are kept, so a turn out of the screen plane merely narrows the part, without
// perspective: a yaw of 60 degrees halves its width.
void Transform(ScreenVertex quad[4], const D3DXMATRIX& m) {
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3 p(quad[i].x, quad[i].y, 0.0f);
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &p, &m);
    quad[i].x = q.x;
    quad[i].y = q.y;
  }
}

}  // namespace

bool HasPartRotation(const SpritePart& part) {
  return part.rotation[0] != 0.0f || part.rotation[1] != 0.0f || part.rotation[2] != 0.0f;
}

D3DXMATRIX SpritePartTurn(const ISprite& sprite, const SpritePart& part) {
  const bool mx = (sprite.flags & SPRITE_MIRROR_X) != 0, my = (sprite.flags & SPRITE_MIRROR_Y) != 0;
  const float yaw = my ? -part.rotation[1] : part.rotation[1];
  const float pitch = mx ? part.rotation[0] : -part.rotation[0];
  // One mirror reverses the sense of the roll and two cancel out: 0.3 becomes -0.3 unmirrored or
  // mirrored both ways, and stays 0.3 with a single mirror.
  const float roll = (mx == my) ? -part.rotation[2] : part.rotation[2];
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
  return turn;
}

D3DXMATRIX About(const float cx, const float cy, const D3DXMATRIX& turn) {
  D3DXMATRIX to, back;
  D3DXMatrixTranslation(&to, -cx, -cy, 0.0f);
  D3DXMatrixTranslation(&back, cx, cy, 0.0f);
  // D3DX multiplies row vectors, so the leftmost matrix acts first. A quarter turn about (100, 50)
  // takes (110, 50) to (10, 0), then (0, 10), then (100, 60).
  D3DXMATRIX m = to;
  m *= turn;
  m *= back;
  return m;
}

int EffectiveSpriteMode(const ISprite& sprite, const SpritePart& part) {
  const int texture_mode = sprite.data->texture_modes[part.texture];
  // Blend 5 defers to the texture, and texture modes 2 and 3 win over any sprite blend: blend 4
  // with texture mode 3 gives 3, with texture mode 0 it gives 4.
  if (sprite.blend == 5 || texture_mode == 2 || texture_mode == 3) return texture_mode;
  return sprite.blend;
}

SpriteBlendFactors BlendFactorsOfMode(const int mode) {
  switch (mode) {
    case 2: return {D3DBLEND_SRCALPHA, D3DBLEND_ONE};
    case 3: return {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR};
    case 4: return {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR};
    default: return {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  }
}

void ISprite::draw(const bool set_blend) {
  if (data && cell >= 0) {
    IDirect3DDevice9Ex* const device = GetD3DDevice();
    const float z = (flags & SPRITE_USE_DEPTH) ? depth : 0.0f;
    RECT grown = EmptySpriteBounds();
    // Set by the first matching part and reused by the rest, so a cell of several parts turns as
    // one body.
    float pivot = 0.0f;
    bool first = true;
    for (int i = 0; i < data->part_count; ++i) {
      const SpritePart& part = data->parts[i];
      if (part.cell != cell) continue;
      if (set_blend && device) {
        const SpriteBlendFactors f = BlendFactorsOfMode(EffectiveSpriteMode(*this, part));
        device->SetRenderState(D3DRS_SRCBLEND, f.source);
        device->SetRenderState(D3DRS_DESTBLEND, f.destination);
      }
      draw_part_2d(part, z, first, pivot);
      GrowSpriteBounds(grown, PlaceSpritePart(*this, part));
      first = false;
    }
    bounds = grown;
  }
  // Set even when there was nothing to draw; the next advance clears it.
  drawn = 1;
}

// A sprite already drawn by a direct call to draw since its flag was last cleared is passed over,
// so it does not appear twice.
void DrawUndrawnSprites() {
  // Drawing runs no callback, so the list cannot change during the walk.
  for (ISprite* const sprite : SpriteList())
    if (sprite->manual == 0 && sprite->layer == 0 && sprite->data && (sprite->flags & 1u) && sprite->drawn == 0) sprite->draw(true);
}

void ISprite::draw_part_2d(const SpritePart& part, const float z, const bool first, float& pivot) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  const SpritePartPlacement p = PlaceSpritePart(*this, part);
  // Filter 0 keeps whatever filters the device has at the time.
  if (filter != 0) {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, static_cast<DWORD>(filter));
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, static_cast<DWORD>(filter));
  }
  const scoped_sampler_state_t mip(D3DSAMP_MIPFILTER, MipFilter2D(*this));
  if (first && rotation != 0.0f) {
    // A NaN pivot_y stands for the middle of the first part. Otherwise the pivot lies above the
    // position, or below it when mirrored: position 200, pivot_y 30 and scale 2 give 140 or 260.
    if (std::isnan(pivot_y))
      pivot = (p.y0 + p.y1) * 0.5f;
    else
      pivot = (flags & SPRITE_MIRROR_Y) ? position.y + pivot_y * scale.y : position.y - pivot_y * scale.y;
  }
  D3DTexture* const texture = data->textures[part.texture];
  const D3DFloatRect destination{p.x0, p.y0, p.x1, p.y1};
  const D3DFloatRect source{static_cast<float>(p.source.left), static_cast<float>(p.source.top),
                            static_cast<float>(p.source.right), static_cast<float>(p.source.bottom)};
  // The 2D depth is shared state, so both paths below put the old value back.
  const float saved_depth = GetDraw2DDepth();
  SetDraw2DDepth(z);
  if (rotation == 0.0f && !HasPartRotation(part)) {
    D3D_SetTexture(texture, &destination, &source, colour, 0.0f);
    SetDraw2DDepth(saved_depth);
    return;
  }
  ScreenVertex quad[4];
  BuildTextureQuad(texture, destination, &source, colour, 0.0f, quad);  // coordinates and colour
  SetDraw2DDepth(saved_depth);
  // Triangle strip order: top left, top right, bottom left, bottom right.
  const float xs[4] = {p.x0, p.x1, p.x0, p.x1}, ys[4] = {p.y0, p.y0, p.y1, p.y1};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i];
    quad[i].y = ys[i];
  }
  // The part turns about its own centre before the sprite's turn, because that centre is taken
  // from the unturned corners.
  if (HasPartRotation(part))
    Transform(quad, About((p.x0 + p.x1) * 0.5f, (p.y0 + p.y1) * 0.5f, SpritePartTurn(*this, part)));
  if (rotation != 0.0f) {
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, rotation);
    Transform(quad, About(position.x, pivot, turn));
  }
  // A null texture unbinds the stage, and a failed bind is only logged: the quad is still drawn.
  const HRESULT bound = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(bound)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(bound));
  device->SetFVF(kScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

}  // namespace tovrane

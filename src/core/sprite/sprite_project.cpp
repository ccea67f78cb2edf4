// ISprite::project_parts: where the 3D drawing would put each part of the shown cell on the
// screen, for hit tests and layout, without drawing.
#include <algorithm>
#include <cmath>

#include "core/sprite/sprite_draw.h"
#include "device/d3d/d3d_application.h"

namespace tovrane {

// Transforms the sprite's anchor into screen space once and lays a rectangle around that point for
// each part of the current cell whose effective mode equals the requested one. Left, top, right
// and bottom are appended to the caller's list, which is not cleared first. The parts share the
// anchor's depth, so a depth outside the viewport's range rejects the whole sprite. The result is
// that depth when something was added, and 0 when nothing was.
float ISprite::project_parts(const int mode, std::vector<std::array<float, 4>>& rectangles) const {
  const D3DApplication* const app = GetD3DApplication();
  if (!app || !data || cell < 0 || !(pixels_per_unit != 0.0f)) return 0.0f;
  const D3DXVECTOR4 anchor(position_3d.x + position.x, position_3d.y + position.y, position_3d.z + depth, 1.0f);
  D3DXVECTOR4 clip;
  D3DXVec4Transform(&clip, &anchor, &app->view_projection_screen);
  if (clip.w == 0.0f) return 0.0f;
  const float rhw = 1.0f / clip.w, z = clip.z * rhw;
  if (!(z >= app->viewport.MinZ && z <= app->viewport.MaxZ)) return 0.0f;
  const float sx = clip.x * rhw, sy = clip.y * rhw;
  const float f = rhw * app->pixel_scale / pixels_per_unit;
  float deepest = 0.0f;
  for (int i = 0; i < data->part_count; ++i) {
    const SpritePart& part = data->parts[i];
    if (part.cell != cell || EffectiveSpriteMode(*this, part) != mode) continue;
    const float w = static_cast<float>(part.source.right - part.source.left);
    const float h = static_cast<float>(part.source.bottom - part.source.top);
    if (w == 0.0f || h == 0.0f) continue;  // covers nothing
    // Offset 0 gives ax = -0.5, so the part runs from sx to sx + pw. Mirrored, ax is 0.5 and it
    // runs from sx - pw to sx: the flip is about the anchor, not the part's own centre.
    float ax = -static_cast<float>(part.offset_x) / w - 0.5f, ay = -static_cast<float>(part.offset_y) / h - 0.5f;
    if (flags & SPRITE_MIRROR_X) ax = -ax;
    if (flags & SPRITE_MIRROR_Y) ay = -ay;
    const float pw = f * w * scale.x, ph = f * h * scale.y;
    const float l = sx + (-ax - 0.5f) * pw, r = sx + (0.5f - ax) * pw;
    const float t = sy + (-ay - 0.5f) * ph, b = sy + (0.5f - ay) * ph;
    const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f;
    // The part's own scale works about its centre, so the centre stays where the sprite's scale
    // put it.
    const float hx = (r - l) * 0.5f * part.scale[0], hy = (b - t) * 0.5f * part.scale[1];
    rectangles.push_back({cx - hx, cy - hy, cx + hx, cy + hy});
    deepest = std::max(deepest, z);
  }
  return deepest;
}

}  // namespace tovrane

// The strip lines' static scratch: projected points and strip vertices.
#include "effect/lightning/strip_drawing.h"

#include <algorithm>
#include <cmath>

#include "effect/view/effect_view.h"

namespace tovrane {
namespace {

StripPoint g_points[StripMaxPoints];
ParticleVertex g_vertices[StripMaxPoints * 2];

// The unit direction from `from` to `to` on the screen; none when they coincide or are no numbers.
D3DXVECTOR2 ScreenDirection(const StripPoint& from, const StripPoint& to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0f) || !std::isfinite(length)) return D3DXVECTOR2(0.0f, 0.0f);
  return D3DXVECTOR2(dx / length, dy / length);
}

}  // namespace

const StripPoint* ProjectedStripPoints() { return g_points; }

void ProjectStripPoints(const D3DXVECTOR3* const points, const int count) {
  const EffectView& view = EffectView::Instance();
  for (int i = 0; i < std::min(count, StripMaxPoints); ++i) {
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &points[i], &view.view_projection);
    const float r = 1.0f / clip.w;
    g_points[i] = {(clip.x * r + view.x_offset) * view.half_width, (view.y_offset - clip.y * r) * view.half_height,
                   clip.z * r, r, static_cast<std::uint8_t>(clip.z < 0.0f ? 1 : 0)};
  }
}

D3DCOLOR StripSpecular(const StripPoint& point) {
  return EffectView::FogOn() != 0 ? EffectView::FogFactor(1.0f / point.rhw, 0) : 0;
}

namespace strip_detail {

void WritePair(const int slot, const int i, const int path_last, const float u_left, const float u_right,
               const StripPointLook& look) {
  const StripPoint& p = g_points[i];
  const D3DCOLOR specular = StripSpecular(p);
  ParticleVertex* const out = &g_vertices[slot * 2];
  if (look.cap) {
    const float u = (u_left + u_right) / 2.0f;
    out[0] = {p.x, p.y, p.z, p.rhw, look.color, specular, u, look.v};
    out[1] = out[0];
    return;
  }
  const D3DXVECTOR2 d = ScreenDirection(g_points[std::max(i - 1, 0)], g_points[std::min(i + 1, path_last)]);
  // A width that is no number draws the strip as a line of no width.
  const float l = std::isfinite(look.half_width) ? look.half_width : 0.0f;
  out[0] = {p.x - l * d.y, p.y + l * d.x, p.z, p.rhw, look.color, specular, u_left, look.v};
  out[1] = {p.x + l * d.y, p.y - l * d.x, p.z, p.rhw, look.color, specular, u_right, look.v};
}

bool Flush(IDirect3DDevice9* const device, const int points) {
  if (points < 2) return false;
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(2 * points - 2), g_vertices, sizeof(ParticleVertex));
  return true;
}

}  // namespace strip_detail
}  // namespace tovrane

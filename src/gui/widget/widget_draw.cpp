// Alpha scaling, vertex placement and the fan draws of the engine widgets.
#include "gui/widget/widget_draw.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/matrices.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/graphic_texture.h"
#include "gui/menu2/base/draw_scopes.h"
#include "tlib/rounding.h"

namespace tovrane::widget {
namespace {

// Turns widget corner points into screen-space vertices and draws them as one triangle fan. A
// caller places its corners with place_vertices, then passes the array to the draw function for
// that vertex layout; both overloads go through one template, so the two layouts get identical
// positions. Placement writes x, y, z and rhw and nothing else, which leaves colour and texture
// coordinates for the caller to fill, with scale_alpha supplying faded colours. Without a device
// the draw functions return having changed nothing.
template <class V>
void place(const draw::state_t& state, const D3DXVECTOR3* corners, V* out, const int count, const bool snap) {
  if (is_shared_view(state) || !state.transform) {
    for (int i = 0; i < count; ++i) {
      out[i].x = corners[i].x;
      out[i].y = corners[i].y;
      out[i].z = corners[i].z;
    }
  } else {
    // The output stride is the whole vertex, so x, y and z are written in place and must stay
    // three adjacent floats. The call also divides by the transformed w, which is why rhw can be a
    // plain 1 afterwards.
    D3DXVec3TransformCoordArray(reinterpret_cast<D3DXVECTOR3*>(&out[0].x), sizeof(V), corners, sizeof(D3DXVECTOR3),
                                state.transform.get(), static_cast<UINT>(count));
  }
  for (int i = 0; i < count; ++i) {
    if (snap) {
      // Rounding has to come before the half-pixel shift: 10.5 becomes 10 and then 9.5, and 11.5
      // becomes 12 and then 11.5. Direct3D 9 puts pixel centres on whole coordinates, so the shift
      // lines texels up with pixels.
      out[i].x = round_even_float(out[i].x);
      out[i].y = round_even_float(out[i].y);
    }
    out[i].x -= 0.5f;
    out[i].y -= 0.5f;
    out[i].rhw = 1.0f;
  }
}

}  // namespace

D3DCOLOR scale_alpha(const D3DCOLOR color, const double widget_alpha, const double state_alpha) {
  const double product = widget_alpha * state_alpha;
  if (product == 1.0) return color;
  // Alpha 255 at a product of 0.5 gives 127.5 and is cut to 127; alpha 200 at a product of 2 gives
  // 400 and is held at 255.
  const double scaled = std::trunc(static_cast<double>(color >> 24) * product);
  // NaN compares false both ways and lands on 0.
  const std::uint32_t alpha = scaled >= 255.0 ? 255u : scaled > 0.0 ? static_cast<std::uint32_t>(scaled) : 0u;
  return (alpha << 24) | (color & 0x00FFFFFFu);
}

bool is_shared_view(const draw::state_t& state) { return state.transform == graphic::shared_view_matrix(); }

void place_vertices(const draw::state_t& state, const D3DXVECTOR3* corners, plain_vertex_t* out, const int count,
                    const bool snap) {
  place(state, corners, out, count, snap);
}

void place_vertices(const draw::state_t& state, const D3DXVECTOR3* corners, textured_vertex_t* out, const int count,
                    const bool snap) {
  place(state, corners, out, count, snap);
}

void draw_plain_fan(const plain_vertex_t* vertices, const int count) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  const menu2::hold_fvf_t fvf;
  device->SetFVF(kPlainFvf);
  scoped_stage_texture_t stage(0);
  stage.set(nullptr);
  // A fan of n vertices makes n - 2 triangles, so 4 corners give 2. The subtraction is cast to
  // unsigned, so count must not be below 2.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(count - 2), vertices, sizeof(plain_vertex_t));
}

void draw_textured_fan(const textured_vertex_t* vertices, const int count,
                       const std::shared_ptr<graphic::texture_t>& texture) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  const menu2::hold_fvf_t fvf;
  device->SetFVF(kTexturedFvf);
  scoped_stage_texture_t stage(0);
  stage.set(texture);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(count - 2), vertices, sizeof(textured_vertex_t));
}

}  // namespace tovrane::widget

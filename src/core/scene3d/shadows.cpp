// Drawing the round shadows and the shadow pass.
#include "core/scene3d/shadows.h"

#include <algorithm>
#include <cstring>

#include "core/graphic/blend.h"
#include "core/graphic/matrices.h"
#include "core/graphic/saved_states.h"
#include "core/graphic/world_matrix.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"

namespace tovrane::core {
namespace ROUND_SHADOW {
namespace {

// Draws the quads gathered by each round shadow in one indexed call and runs the pass over a list
// of weakly held shadows. The pass sets blending and render states, then each live shadow draws
// itself; under linear vertex fog a shadow fades its own vertex alphas and draws with the device's
// fog off. Drawing and skipping both consume the gathered geometry and note the draw stamp.
// Direct3D hands float render states over as raw DWORD bits, so this helper copies the bits
// instead of converting the number.
float FloatState(IDirect3DDevice9* const device, const D3DRENDERSTATETYPE state, const float fallback) {
  DWORD bits = 0;
  if (FAILED(device->GetRenderState(state, &bits))) return fallback;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

std::uint32_t fog_faded_alpha(const std::uint32_t alpha, const float distance, const float start, const float end) {
  // The negated comparison also catches a NaN bound, and it keeps zero and negative divisors out
  // of the division below.
  if (!(end > start)) return alpha;
  // Limited in floating point before the conversion: the fog comes from field settings, and a
  // NaN (a NaN distance, infinite ends) fades the shadow out.
  const float faded = (end - distance) / (end - start) * static_cast<float>(alpha) + 0.5f;
  // Converting a NaN to an integer is undefined, so it has to end here. With fog from 10 to 30 and
  // alpha 128, distance 20 gives 64.5 and so 64, distance 30 gives 0.5 and so 0, and distance 5
  // gives 160.5, which is held at 128.
  if (!(faded >= 1.0f)) return 0;
  if (faded >= static_cast<float>(alpha)) return alpha;
  return static_cast<std::uint32_t>(faded);
}

void shadow_t::draw(const render::state_t& state) {
  // Leaves `last_stamp` alone, so quads added later under the same stamp are still drawn.
  if (indices.empty()) {
    ++draw_calls;
    return;
  }
  // A second draw under the same stamp draws nothing but still empties the lists below, so quads
  // added between the two are dropped.
  if (state.draw_stamp != last_stamp) {
    last_stamp = state.draw_stamp;
    const graphic::scoped_fvf_t fvf(graphic::kTexturedLitFvf);
    scoped_stage_texture_t stage(0);
    stage.set(texture);
    if (fade_by_fog(state)) {
      // The faded alphas already stand for the fog; with device fog left on, the fog colour would
      // be mixed into the shadow as well.
      const scoped_render_state_t no_fog(D3DRS_FOGENABLE, FALSE);
      draw_geometry(scratch_);
    } else {
      draw_geometry(vertices);
    }
  }
  vertices.clear();
  indices.clear();
  ++draw_calls;
}

void shadow_t::skip(const render::state_t& state) {
  // Takes the stamp as a draw would, so a later draw under the same stamp shows nothing either.
  if (!indices.empty()) last_stamp = state.draw_stamp;
  vertices.clear();
  indices.clear();
  ++draw_calls;
}

bool shadow_t::fade_by_fog(const render::state_t& state) {
  IDirect3DDevice9* const device = GetD3DDevice();
  const D3DApplication* const app = GetD3DApplication();
  if (!state.fog || !device || !app) return false;
  DWORD mode = 0;
  if (FAILED(device->GetRenderState(D3DRS_FOGVERTEXMODE, &mode)) || mode != D3DFOG_LINEAR) return false;
  const float start = FloatState(device, D3DRS_FOGSTART, 0.0f);
  const float end = FloatState(device, D3DRS_FOGEND, 1.0f);
  if (!(end > start)) return false;
  // Fades a copy, so `vertices` keeps its own alphas; the member keeps its capacity from one frame
  // to the next.
  scratch_ = vertices;
  for (auto& vertex : scratch_) {
    // The positions are compared with the eye as they stand, which relies on the pass drawing with
    // the identity world.
    const D3DXVECTOR3 between = D3DXVECTOR3(vertex.x, vertex.y, vertex.z) - app->eye;
    const std::uint32_t alpha = fog_faded_alpha(vertex.diffuse >> 24, D3DXVec3Length(&between), start, end);
    // Alpha is the top byte of the colour. The faded value is never above the old one, so it fits
    // the byte and the colour bits stay untouched.
    vertex.diffuse = (vertex.diffuse & 0x00FFFFFFu) | alpha << 24;
  }
  return true;
}

void shadow_t::draw_geometry(const SHADOW::vertices_t& geometry) const {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  // Either vertex list fits the same indices, as the faded copy keeps count and order. With 16-bit
  // indices one shadow can address at most 65536 vertices.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(geometry.size()),
                                 static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                 geometry.data(), sizeof(geometry.front()));
}

}  // namespace ROUND_SHADOW

namespace SHADOW {

void draw_shadow_pass(std::vector<std::weak_ptr<shadow_t>>& shadows, const render::state_t& state) {
  const graphic::blend_restorer_t<graphic::raw_blend_ex_t> blend_ex;
  graphic::raw_blend_ex_presets()[3]->apply();
  const graphic::blend_restorer_t<graphic::raw_blend_t> blend;  // put back first
  graphic::apply_blend_preset(6);
  {
    // The inner block puts the world matrix and these states back before either blend restorer
    // outside it runs.
    const scoped_world_matrix_t identity(*graphic::shared_view_matrix());
    const graphic::scoped_states_t states{
        graphic::render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
        graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE),
        graphic::render_setting(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),
        graphic::render_setting(D3DRS_ZENABLE, TRUE),
        graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE),
        graphic::render_setting(D3DRS_LIGHTING, FALSE),
        graphic::sampler_setting(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)};
    for (auto entry = shadows.begin(); entry != shadows.end();) {
      // The lock keeps the shadow alive through its own draw, even if its last other owner lets go
      // meanwhile.
      if (const std::shared_ptr<shadow_t> shadow = entry->lock()) {
        shadow->draw(state);
        ++entry;
      } else {
        entry = shadows.erase(entry);
      }
    }
  }
}

void skip_shadow_pass(std::vector<std::weak_ptr<shadow_t>>& shadows, const render::state_t& state) {
  for (auto entry = shadows.begin(); entry != shadows.end();) {
    if (const std::shared_ptr<shadow_t> shadow = entry->lock()) {
      shadow->skip(state);
      ++entry;
    } else {
      entry = shadows.erase(entry);
    }
  }
}

}  // namespace SHADOW
}  // namespace tovrane::core

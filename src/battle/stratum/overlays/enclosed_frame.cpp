// The enclosed frame's quads and its two drawers.
#include "battle/stratum/overlays/enclosed_frame.h"

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "core/graphic/saved_states.h"
#include "device/d3d/d3d_application.h"
#include "tlib/files/file_names.h"

namespace tovrane::stratum::implement_t {
namespace {

constexpr std::int32_t frame_file_kind = 17;
constexpr draw::priority_id lo_priority = static_cast<draw::priority_id>(0x8000000Fu), hi_priority = 16;
constexpr DWORD frame_fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD frame_alpha_reference = 0x60;

struct quad_t {
  float margin, height;
  D3DCOLOR colour;
};
constexpr quad_t quads[3] = {
    {0.575f, 0.2f, 0x80000000},  // shadow
    {0.7f, 2.0f, 0xC0FFFFFF},    // frame
    {0.7f, 2.0f, 0x40FFFFFF},    // faint frame
};

constexpr std::uint16_t lo_indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
constexpr std::uint16_t hi_indices[6] = {8, 9, 10, 8, 10, 11};

// The rectangle grown by the margin, at the height: texture (0, 0) at its lower left corner.
void build_quad(grid_enclosed_t::vertex_t* const out, const h_rect_t<int>& rect, const quad_t& quad) {
  const float m = quad.margin, h = quad.height;
  const auto last = [](const std::int32_t end) { return static_cast<float>(static_cast<std::int64_t>(end) - 1); };
  const D3DXVECTOR3 a = fpoint_to_world_at_height({static_cast<float>(rect.left) - m, last(rect.bottom) + m}, h);
  const D3DXVECTOR3 b = fpoint_to_world_at_height({last(rect.right) + m, static_cast<float>(rect.top) - m}, h);
  out[0] = {a.x, h, a.z, quad.colour, 0.0f, 0.0f};
  out[1] = {a.x, h, b.z, quad.colour, 0.0f, 1.0f};
  out[2] = {b.x, h, b.z, quad.colour, 1.0f, 1.0f};
  out[3] = {b.x, h, a.z, quad.colour, 1.0f, 0.0f};
}

// What both drawers set: the frame's texture on stage 0, its vertex format and linear filters;
// each put back at the end.
struct frame_states_t {
  explicit frame_states_t(const grid_enclosed_t& frame) : texture(0) { texture.set(frame.texture); }
  frame_states_t(const frame_states_t&) = delete;
  frame_states_t& operator=(const frame_states_t&) = delete;

  scoped_stage_texture_t texture;
  const graphic::scoped_fvf_t fvf{frame_fvf};
  const graphic::scoped_states_t filters{graphic::sampler_setting(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
                                         graphic::sampler_setting(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)};
};

void draw_quads(IDirect3DDevice9* const device, const grid_enclosed_t& frame, const std::uint16_t* const indices,
                const UINT triangles) {
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, triangles, indices, D3DFMT_INDEX16, frame.vertices,
                                 sizeof(grid_enclosed_t::vertex_t));
}

}  // namespace

grid_enclosed_t::grid_enclosed_t(const floor_t& floor, const h_rect_t<int>& rect)
    : texture(graphic::make_file_texture(CreateFileName(ResourceFileNames, frame_file_kind, enclosed_frame_texture))) {
  for (int i = 0; i < 3; ++i) build_quad(&vertices[i * 4], rect, quads[i]);
  lo = std::make_shared<lo_t>(this);
  hi = std::make_shared<hi_t>(this);
  if (floor.draw_nodes) {
    floor.draw_nodes->add(lo);
    floor.draw_nodes->add(hi);
  }
}

grid_enclosed_t::lo_t::lo_t(const grid_enclosed_t* const owner) : drawer_t(lo_priority, owner) {}

void grid_enclosed_t::lo_t::draw(const draw::state_t& /*state*/) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  const frame_states_t frame_states(*owner);
  const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ZENABLE, TRUE),
                                        graphic::render_setting(D3DRS_ALPHAREF, frame_alpha_reference)};
  // The opaque texels first, writing depth, then the soft edges over them without.
  const graphic::saved_state_t depth_write =
      graphic::save_and_apply(device, graphic::render_setting(D3DRS_ZWRITEENABLE, TRUE));
  const graphic::saved_state_t alpha_function =
      graphic::save_and_apply(device, graphic::render_setting(D3DRS_ALPHAFUNC, D3DCMP_GREATER));
  draw_quads(device, *owner, lo_indices, 4);
  if (alpha_function.was_read) device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  if (depth_write.was_read) device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  draw_quads(device, *owner, lo_indices, 4);
  // The alpha function goes back too: left at less-or-equal it would hide every alpha-tested
  // drawing after this one.
  graphic::restore(device, alpha_function);
  graphic::restore(device, depth_write);
}

grid_enclosed_t::hi_t::hi_t(const grid_enclosed_t* const owner) : drawer_t(hi_priority, owner) {}

void grid_enclosed_t::hi_t::draw(const draw::state_t& /*state*/) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  const frame_states_t frame_states(*owner);
  const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ZENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE)};
  draw_quads(device, *owner, hi_indices, 2);
}

}  // namespace tovrane::stratum::implement_t

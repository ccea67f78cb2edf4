// The target arrow's shape (arc, head, band, outline), its drawing in pass 7 and its maker.
#include "battle/hud/arrow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "app/shell_state.h"
#include "core/graphic/blend.h"
#include "core/graphic/saved_states.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::Interface {
namespace {

// Shapes an arrow between two world points and draws it with the fixed-function pipeline. The
// constructor calls build, which fits an arc_profile_t, lets arrow_head_sample choose where the
// head begins, and walks the arc sample by sample: each point is projected, widened by a pixel
// width on the screen and carried back to the world. render reads only the stored vertices,
// indices and outline, and empty indices mean there is no shape. The outline's D3DX line follows
// device resets through a callback that lives as long as the arrow.
constexpr int arrow_pass = 7;
constexpr float quarter_turn = 1.5707964f;
// From 0xFFFF0000 the constructor derives the fill 0x7FFF0000 and the rim 0xFF7F0000; its masks
// clear the bit that the shift carries over from the neighbouring channel.
constexpr D3DCOLOR make_arrow_colour = 0xFFFF0000;

// Screen positions through the current view (the 3D field's viewport and view-projection).
D3DXVECTOR3 to_screen(const D3DXVECTOR3& world) {
  const core::view_t& view = core::view_record().current;
  D3DXVECTOR3 out;
  D3DXVec3Project(&out, &world, &view.viewport, &view.view_projection_world, nullptr, nullptr);
  return out;
}

// The z passed in should be the depth that to_screen gave, so that the point comes back at the
// same depth. When the unprojection fails, the screen position itself is returned.
D3DXVECTOR3 to_world(const D3DXVECTOR3& screen) {
  const core::view_t& view = core::view_record().current;
  D3DXVECTOR3 out = screen;
  if (D3DXVec3Unproject(&out, &screen, &view.viewport, &view.view_projection_world, nullptr, nullptr) == nullptr)
    return screen;
  return out;
}

// No pixel shader for the fixed-function draw; the one set is put back at the end.
class pixel_shader_cleared_t {
 public:
  explicit pixel_shader_cleared_t(IDirect3DDevice9* device) : device_(device) {
    // GetPixelShader adds a reference to the shader it returns, which the destructor releases. If
    // the read fails, nothing is put back.
    read_ = SUCCEEDED(device_->GetPixelShader(&saved_));
    device_->SetPixelShader(nullptr);
  }
  ~pixel_shader_cleared_t() {
    if (!read_) return;
    device_->SetPixelShader(saved_);
    if (saved_ != nullptr) saved_->Release();
  }
  pixel_shader_cleared_t(const pixel_shader_cleared_t&) = delete;
  pixel_shader_cleared_t& operator=(const pixel_shader_cleared_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  IDirect3DPixelShader9* saved_ = nullptr;
  bool read_ = false;
};

// Stage-0 texture, stream 0 and indices cleared for the draw and put back at the end.
class bindings_cleared_t {
 public:
  explicit bindings_cleared_t(IDirect3DDevice9* device) : device_(device) { saved_.save_and_clear(device_); }
  ~bindings_cleared_t() { saved_.restore(device_); }
  bindings_cleared_t(const bindings_cleared_t&) = delete;
  bindings_cleared_t& operator=(const bindings_cleared_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  graphic::saved_bindings_t saved_;
};

}  // namespace

// ---- The arc ------------------------------------------------------------------------------------

// Solves x² A + x B + C = y through the three points by Gauss-Jordan elimination on the
// augmented matrix, without exchanging rows; the abscissae move right by whole units while one
// of the first two is 0, so that no pivot is 0.
arc_profile_t::arc_profile_t(const float length, const float rise, const float height) {
  // For length 10, rise 4 and height 3 the points are (0, 0), (5, 5) and (10, 4). The shift
  // becomes 1, so the equations use x = 1, 6 and 11 and give A = -0.12, B = 1.84, C = -1.72.
  const std::array<float, 3> xs{0.0f, length / 2.0f, length};
  const std::array<float, 3> ys{0.0f, rise / 2.0f + height, rise};
  while (xs[0] + shift_ == 0.0f || xs[1] + shift_ == 0.0f) shift_ += 1.0f;
  float m[3][4];
  for (int r = 0; r < 3; ++r) {
    const float x = xs[r] + shift_;
    m[r][0] = x * x;
    m[r][1] = x;
    m[r][2] = 1.0f;
    m[r][3] = ys[r];
  }
  for (int i = 0; i < 3; ++i) {
    const float pivot = m[i][i];
    // Columns left of i are already zero in this row, so the work starts at i.
    for (int c = i; c < 4; ++c) m[i][c] /= pivot;
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      const float factor = m[j][i];
      for (int c = i; c < 4; ++c) m[j][c] -= m[i][c] * factor;
    }
  }
  // The left part is now the identity matrix, so the last column holds the coefficients.
  a_ = m[0][3];
  b_ = m[1][3];
  c_ = m[2][3];
}

float arc_profile_t::operator()(const float distance) const {
  // The coefficients belong to the shifted abscissae, so the same shift is needed here: in the
  // example above, distance 5 becomes x = 6 and gives 5.
  const float x = distance + shift_;
  return a_ * x * x + b_ * x + c_;
}

// A steep end (the height changing fast across the last fifth of a segment) or a long arc gets a
// short head; the head keeps at least one segment and the shaft at least one sample.
int arrow_head_sample(const arc_profile_t& profile, const float length) {
  // The second sample lies slightly past the end, where the parabola simply runs on.
  const float dq = std::abs(profile(29.9f / 30.0f * length) - profile(30.1f / 30.0f * length));
  // With no height change at the end, length 20 gives 2500 / 20 / 30 = 4.17, so the head takes 4
  // segments and starts at sample 26. Length 100 gives 0.83, raised to 1, so sample 29; length 1
  // is capped at 30 segments and starts at sample 1.
  const double k_real = 2500.0 / (1.0 + std::sqrt(std::atan2(static_cast<double>(dq), 0.2))) / length / 30.0;
  const int k = std::max(1, static_cast<int>(std::min(k_real, 30.0)));
  return std::max(1, arrow_t::segments - k);
}

// ---- The shape ----------------------------------------------------------------------------------

arrow_t::arrow_t(const D3DXVECTOR3& start, const D3DXVECTOR3& end, const float height, const D3DCOLOR colour)
    : fill_colour((colour & 0xFFFFFFu) + ((colour >> 1) & 0x7F000000u)),
      rim_colour(((colour >> 1) & 0x7F7F7Fu) + 0xFF000000u) {
  // Must run before the line is made, since the line is wanted only when there are vertices to
  // outline.
  build(start, end, height);
  const double scale = ShellState().screen_scale;
  if (IDirect3DDevice9* const device = GetD3DDevice(); device != nullptr && !front_vertices.empty()) {
    if (FAILED(D3DXCreateLine(device, &line))) line = nullptr;
    if (line != nullptr) {
      line->SetAntialias(TRUE);
      line->SetWidth(static_cast<float>(1.5 * scale));
    }
  }
  // Registers the object's address, so the arrow must stay in place until the destructor removes
  // it.
  D3DApplication::AddResetCallback(&arrow_t::on_device_reset, this);
}

arrow_t::~arrow_t() {
  // Removed before the line is released, so that no reset can reach a released line.
  D3DApplication::RemoveResetCallback(&arrow_t::on_device_reset, this);
  if (line != nullptr) line->Release();
}

void arrow_t::on_device_reset(const int phase, int /*succeeded*/, void* const user) {
  ID3DXLine* const line = static_cast<arrow_t*>(user)->line;
  if (line == nullptr) return;
  // The line has to let go of its device resources before a reset and take them up again
  // afterwards; phase 0 selects the first.
  if (phase == 0) {
    line->OnLostDevice();
  } else {
    line->OnResetDevice();
  }
}

void arrow_t::build(const D3DXVECTOR3& start, const D3DXVECTOR3& end, const float height) {
  const D3DXVECTOR3 d = end - start;
  const float length = D3DXVec3Length(&d);
  // Written as a negated comparison so that NaN is turned away too. Returning here leaves the
  // vectors empty and head_sample at 0.
  if (!(length >= shortest_length) || !std::isfinite(length) || !std::isfinite(height)) return;
  const arc_profile_t profile(length, d.y, height);
  const int n = arrow_head_sample(profile, length);
  head_sample = n;
  const float scale = static_cast<float>(ShellState().screen_scale);
  const auto arc_point = [&](const float t) {
    return D3DXVECTOR3(start.x + t * d.x, start.y + profile(t * length), start.z + t * d.z);
  };
  // For an arrow running mostly along z, the two sides are ordered by world x instead of by screen
  // angle, which keeps the winding the same from pair to pair: with d.z above 0 the larger x comes
  // first.
  const bool steep_in_depth = std::abs(d.z) > 3.0f * std::abs(d.x);
  const auto append_pair = [&](const D3DXVECTOR3& centre, const float cos_phi, const float sin_phi, const float w) {
    D3DXVECTOR3 first = to_world({centre.x + w * cos_phi, centre.y + w * sin_phi, centre.z});
    D3DXVECTOR3 second = to_world({centre.x - w * cos_phi, centre.y - w * sin_phi, centre.z});
    if (steep_in_depth) {
      const bool keep = d.z > 0.0f ? first.x >= second.x : first.x <= second.x;
      if (!keep) std::swap(first, second);
    }
    front_vertices.push_back({first.x, first.y, first.z, fill_colour});
    front_vertices.push_back({second.x, second.y, second.z, fill_colour});
  };
  for (int i = 0; i <= segments; ++i) {
    const float t = static_cast<float>(i) / segments;
    // The screen direction is taken between points a tenth of a segment before and after the
    // sample; at both ends this reaches just off the arc, which the parabola allows.
    const D3DXVECTOR3 before = to_screen(arc_point(t - 0.1f / segments));
    const D3DXVECTOR3 centre = to_screen(arc_point(t));
    const D3DXVECTOR3 after = to_screen(arc_point(t + 0.1f / segments));
    const float theta = std::atan2(after.y - before.y, after.x - before.x);
    const float phi = theta - quarter_turn;
    // At scale 1 the half-width grows from 0.5 pixels at the tail to 10 at sample n, and in the
    // head falls towards 0.5 at the tip; with n = 26, sample 28 gets f = 1.475 and 15.25 pixels.
    // As n lies in 1 to 29, neither divisor is 0.
    const float f = i <= n ? 0.95f * static_cast<float>(i) / static_cast<float>(n)
                           : 2.95f * static_cast<float>(i - segments) / static_cast<float>(n - segments);
    append_pair(centre, std::cos(phi), std::sin(phi), 10.0f * scale * (f + 0.05f));
    // Sample n gets a second pair, 30 pixels to each side, as the head's base. That makes 32
    // pairs, or 64 vertices.
    if (i == n) append_pair(centre, std::cos(phi), std::sin(phi), 30.0f * scale);
  }
  // Step i joins pair i to pair i + 1; skipping n leaves 30 quads, or 180 indices.
  for (int i = 0; i <= segments; ++i) {
    if (i == n) continue;  // nothing between the shaft's end and the head's base
    const auto b = static_cast<std::uint16_t>(2 * i);
    for (const int offset : {0, 2, 1, 1, 2, 3}) indices.push_back(static_cast<std::uint16_t>(b + offset));
  }
  back_vertices = front_vertices;
  for (vertex_t& v : back_vertices) v.colour = rim_colour;
  std::deque<D3DXVECTOR3> loop;
  // Even vertices are one side and odd ones the other; adding them at opposite ends of the deque
  // makes a loop that runs up one side and down the other.
  for (std::size_t v = 0; v < front_vertices.size(); ++v) {
    const D3DXVECTOR3 point(front_vertices[v].x, front_vertices[v].y, front_vertices[v].z);
    if (v % 2 == 0) {
      loop.push_back(point);
    } else {
      loop.push_front(point);
    }
  }
  outline.assign(loop.begin(), loop.end());
  outline.push_back(outline.front());
}

// ---- Drawing ------------------------------------------------------------------------------------

void arrow_t::render(const render::state_t& state) {
  if (state.layer != arrow_pass || indices.empty() || state.view == nullptr) return;
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device == nullptr) return;
  // Drops the depth of everything drawn before, so the arrow is tested only against itself.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  const graphic::scoped_fvf_t fvf(vertex_format);
  // DrawIndexedPrimitiveUP leaves stream 0 and the indices unset, so the earlier bindings are
  // saved before the two draws.
  const bindings_cleared_t bindings(device);
  const pixel_shader_cleared_t shader(device);
  const graphic::blend_restorer_t<graphic::raw_blend_t> blend;
  graphic::default_blend()->apply();
  const graphic::scoped_transform_t world(D3DTS_WORLD, state.view->world);
  // Cull mode is only saved in this list, because it is set directly for each face below and has
  // to return to its old value at the end.
  const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
                                        graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ZENABLE, TRUE),
                                        graphic::render_setting(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),
                                        graphic::render_setting(D3DRS_ZWRITEENABLE, TRUE),
                                        graphic::render_setting(D3DRS_FOGENABLE, FALSE),
                                        graphic::render_setting(D3DRS_LIGHTING, FALSE),
                                        graphic::render_saved(D3DRS_CULLMODE)};
  const auto triangles = static_cast<UINT>(indices.size() / 3);
  const auto vertex_count = static_cast<UINT>(front_vertices.size());
  // The same triangles are drawn twice with opposite culling, so each side of the band shows its
  // own colour.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertex_count, triangles, indices.data(), D3DFMT_INDEX16,
                                 back_vertices.data(), sizeof(vertex_t));
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertex_count, triangles, indices.data(), D3DFMT_INDEX16,
                                 front_vertices.data(), sizeof(vertex_t));
  if (line != nullptr) {
    // Without the depth test the outline shows even where the band lies in front of it.
    const graphic::scoped_states_t no_depth{graphic::render_setting(D3DRS_ZENABLE, FALSE)};
    line->Begin();
    line->DrawTransform(outline.data(), static_cast<DWORD>(outline.size()), &state.view->view_projection_world,
                        rim_colour);
    line->End();
  }
}

std::shared_ptr<arrow_t> make_arrow(render::container_t& render_list, const D3DXVECTOR3& start,
                                    const D3DXVECTOR3& end, const float height) {
  auto arrow = std::make_shared<arrow_t>(start, end, height, make_arrow_colour);
  render_list.add(std::static_pointer_cast<render::node_t>(arrow));
  return arrow;
}

}  // namespace tovrane::Interface

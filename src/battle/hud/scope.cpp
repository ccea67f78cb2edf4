// The scope: its sizes, its mesh of nine cells around the hole, its drawing, its fades and the
// cockpit's way in.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/shell_state.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/overlays.h"
#include "battle/presentation/facade/interface.h"
#include "core/draw/draw_pass.h"
#include "core/graphic/saved_states.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/graphic_texture.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "tlib/files/file_names.h"

namespace tovrane::Interface {
namespace {

// Lays a translucent black sheet over the screen with a picture stretched across a hole in it.
// cockpit_t::show_scope finds or makes the scope of a size level and gives it a token, of which
// the scope keeps only a weak reference. advance fades the scope in while a token lives and out
// once none does, then ends it. The constructor lays out the resting mesh; draw uses that, or a
// second mesh shifted by the presentation's offset.
constexpr char16_t scope_picture[] = u"battle\\hole";
constexpr D3DCOLOR scope_colour = 0x60000000;
constexpr double scope_fade_rate = 3.0;  // a fade takes a third of a second

// The hole of one size level: its base size (times the display scale), the half sizes as
// shares of it and where its centre lies down the screen.
struct scope_size_t {
  double base, width, height;
  float fraction;
};
constexpr scope_size_t scope_sizes[] = {
    {80.0, 1.0, 1.0, 0.43f},     {140.0, 1.0, 1.0, 0.4475f},  {200.0, 1.1, 0.966, 0.465f},
    {260.0, 1.2, 0.933, 0.4825f}, {320.0, 1.3, 0.9, 0.5f},
};

// A level outside the table takes the nearest row: -1 reads row 0 and 9 reads row 4.
const scope_size_t& scope_size(const std::int32_t level) {
  return scope_sizes[std::clamp(level, 0, static_cast<std::int32_t>(std::size(scope_sizes)) - 1)];
}

// Two triangles for each of the 3 x 3 cells, from the cell's top-left vertex a.
constexpr std::array<std::uint16_t, 54> scope_indices = [] {
  std::array<std::uint16_t, 54> out{};
  std::size_t i = 0;
  for (std::uint16_t row = 0; row < 3; ++row) {
    for (std::uint16_t column = 0; column < 3; ++column) {
      // Vertices run four to a row, so the cell in row 1, column 2 starts at a = 6 and gives 6, 7,
      // 11 and 11, 10, 6. lay_out must number its vertices the same way.
      const auto a = static_cast<std::uint16_t>(4 * row + column);
      for (const std::uint16_t index : {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 5),
                                        static_cast<std::uint16_t>(a + 5), static_cast<std::uint16_t>(a + 4), a})
        out[i++] = index;
    }
  }
  return out;
}();

// Seven four-byte fields without padding; sizeof(vertex_t) is the stride passed to Direct3D, so
// the layout must agree with fvf.
static_assert(sizeof(scope_t::vertex_t) == 28);

// The four edges along one axis: the hole's, pixel-centred, and the screen's beyond them.
std::array<float, 4> scope_edges(const float centre, const float half, const float low, const float high) {
  // Centre 640 and half 80 give edges at 559.5 and 719.5.
  const float inner_low = std::round(centre - half) - 0.5f;  // std::round takes halves away from zero
  const float inner_high = std::round(centre + half) - 0.5f;
  // When the hole reaches past a side of the screen, the outer edge moves out with it. The cell
  // there shrinks to no width instead of folding back over the hole.
  return {std::min(inner_low, low - 0.5f), inner_low, inner_high, std::max(inner_high, high - 0.5f)};
}

}  // namespace

// The weak self must already lock while this constructor runs, because the scope joins the core's
// lists here.
scope_t::scope_t(const std::weak_ptr<scope_t>& self, core::core_t& core, implement_t& presentation,
                 const std::int32_t size_level, const bool immediate)
    : draw::node_t(scope_priority),
      advancer::node_t(0),
      presentation(&presentation),
      texture(graphic::make_file_texture(CreateFileName(ResourceFileNames, menu2::kPictureFileKind, scope_picture))),
      alpha(immediate ? 1.0 : 0.0),
      size_level(size_level) {
  const scope_size_t& size = scope_size(size_level);
  // At display scale 1, level 2 gives half sizes of 200 x 1.1 = 220 across and 200 x 0.966 = 193.2
  // down.
  const double g = size.base * ShellState().screen_scale;
  half_width = static_cast<float>(g * size.width);
  half_height = static_cast<float>(g * size.height);
  fraction_y = size.fraction;
  // Needs the half sizes and fraction_y set above.
  lay_out(vertices, 0.0f, 0.0f);
  const std::shared_ptr<scope_t> me = self.lock();
  core.draw_list().add(std::static_pointer_cast<draw::node_t>(me));
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
}

void scope_t::lay_out(vertices_t& out, const float ox, const float oy) const {
  const RECT& screen = ShellGlobals().ScreenRect;
  const auto left = static_cast<float>(screen.left), top = static_cast<float>(screen.top);
  const auto right = static_cast<float>(screen.right), bottom = static_cast<float>(screen.bottom);
  const float cx = left + (right - left) * fraction_x + ox;
  // On a screen 720 high, level 0 puts the centre at 720 x 0.43 = 309.6 before the offset.
  const float cy = top + (bottom - top) * fraction_y + oy;
  const std::array<float, 4> columns = scope_edges(cx, half_width, left, right);
  const std::array<float, 4> rows = scope_edges(cy, half_height, top, bottom);
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      vertex_t& vertex = out[4 * row + column];
      vertex.x = columns[column];
      vertex.y = rows[row];
      vertex.z = 0.0f;
      vertex.rhw = 1.0f;
      vertex.u = column < 2 ? 0.0f : 1.0f;  // the outer cells repeat the picture's edge
      vertex.v = row < 2 ? 0.0f : 1.0f;
    }
  }
}

void scope_t::draw(const draw::state_t& state) {
  // The full opacity is 0x60 = 96, so a half-finished fade under a state alpha of 1 gives 48.
  const double scaled = std::trunc(static_cast<double>(scope_colour >> 24) * alpha * state.alpha);
  // NaN is replaced first, since clamp would let it through and its conversion to an integer is
  // undefined.
  const auto opacity = static_cast<D3DCOLOR>(std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, 255.0));
  if (opacity == 0) return;
  // The hole follows the focused actor until the camera rests on it with nothing in between.
  const vertices_t* drawn = &vertices;
  const bool resting = presentation->regard_idle();
  // Once a shifted mesh exists it stays in use after the camera rests, until the offset has also
  // come down to zero; only then is it freed.
  if (!resting || moving) {
    const D3DXVECTOR2 offset = presentation->scope_offset();
    if (offset.x == 0.0f && offset.y == 0.0f) {
      if (resting) moving.reset();
    } else {
      if (!moving) moving = std::make_unique<vertices_t>(vertices);
      lay_out(*moving, offset.x, offset.y);
      drawn = moving.get();
    }
  }
  // An existing shifted mesh is not drawn when the offset is zero, so the choice follows the drawn
  // pointer and not moving.
  vertices_t& coloured = drawn == &vertices ? vertices : *moving;
  // lay_out leaves diffuse unset, so the colour is written at every draw.
  for (vertex_t& vertex : coloured) vertex.diffuse = opacity << 24 | (scope_colour & 0x00FFFFFFu);
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr) return;
  const draw::pass_filter_holder_t filter(state.applied_filter, D3DTEXF_LINEAR);
  const draw::pass_blend_holder_t blend(state.applied_blend, 1);
  const graphic::scoped_fvf_t format(fvf);
  scoped_stage_texture_t stage(0);
  stage.set(texture);
  // 18 triangles use the 54 indices.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(coloured.size()), 18, scope_indices.data(),
                                 D3DFMT_INDEX16, coloured.data(), sizeof(vertex_t));
}

void scope_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  while (!holders.empty() && holders.back().expired()) holders.pop_back();
  // Expired tokens are trimmed only from the back, so one that lies before a live token stays for
  // now. That does no harm, as only emptiness is tested.
  if (holders.empty()) {
    alpha -= scope_fade_rate * state.delta;
    // Nothing may touch a member after this call.
    if (alpha <= 0.0) suicide();  // may destroy this scope
  } else if (alpha < 1.0) {
    // The rise starts from the current alpha, so a token added during a fade-out turns the fade
    // round without a jump.
    alpha = std::min(1.0, alpha + scope_fade_rate * state.delta);
  }
}

std::shared_ptr<scope_t> make_scope(core::core_t& core, implement_t& presentation, const std::int32_t size_level,
                                    const bool immediate) {
  // The weak self that the constructor takes first is supplied by make.
  return pre_shared::make<scope_t>(core, presentation, size_level, immediate);
}

// The caller must keep the token alive for as long as the scope should show; an empty token counts
// as expired at once. The immediate flag matters only when a new scope is made.
void cockpit_t::show_scope(const std::int32_t size_level, const std::shared_ptr<const void>& token,
                           const bool immediate) {
  record_cockpit_call("show_scope " + std::to_string(size_level) + " " + (immediate ? "1" : "0"));
  std::shared_ptr<scope_t> shown = scope.lock();
  // Compares the levels as asked, before clamping, so 4 and 9 look alike but still replace each
  // other.
  if (!shown || shown->size_level != size_level) {
    if (shown) shown->holders.clear();  // it fades out and ends on its own
    // The old scope is still fading here, so for a moment both are drawn.
    shown = make_scope(*core, *owner, size_level, immediate);
    scope = shown;
  }
  shown->holders.emplace_back(token);
}

}  // namespace tovrane::Interface

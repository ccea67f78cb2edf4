// The solid and gradation boxes.
#include "gui/widget/boxes.h"

#include <cmath>

#include "gui/widget/widget_draw.h"

namespace tovrane::widget {
namespace detail {
namespace {

// A split beyond the far bound takes the far bound (tested first), else one before the near
// bound takes the near bound.
float clamp_split(const float split, const float low, const float high) {
  // The order matters when the bounds are reversed, as in a flipped rectangle: a split of 5 with
  // low 10 and high 0 meets both tests and gives 0.
  if (split > high) return high;
  if (split < low) return low;
  return split;
}

}  // namespace

void solid_box_t<void>::set_corners(const rect_t& r) {
  corners_[0] = {r.left, r.top, 0.0f};
  corners_[1] = {r.right, r.top, 0.0f};
  corners_[2] = {r.right, r.bottom, 0.0f};
  corners_[3] = {r.left, r.bottom, 0.0f};
}

// The cached corners carry no transform. It is applied here on each draw, so a moving or scaled
// parent needs no new corners. The fan gives the triangles 0-1-2 and 0-2-3.
void solid_box_t<void>::draw_solid(const draw::state_t& state, const D3DCOLOR color, const double alpha) const {
  const D3DCOLOR scaled = scale_alpha(color, alpha, state.alpha);
  if (!visible(scaled)) return;
  plain_vertex_t vertices[4];
  place_vertices(state, corners_, vertices, 4, state.pixel_snap);
  for (plain_vertex_t& v : vertices) v.color = scaled;
  draw_plain_fan(vertices, 4);
}

// The first four corners bound the solid band, the last two lie on the edge of the second
// colour. Without a fade length the split sits on that edge: no fade band, all first colour.
void gradation_box_t<void>::set_corners(const rect_t& r, const directional_t dir, const float fade) {
  const float L = r.left, T = r.top, R = r.right, B = r.bottom;
  // NaN is the mark for "no fade length". It has to be caught before the arithmetic, since
  // comparisons with NaN are false and clamp_split would pass it through.
  const bool none = std::isnan(fade);
  const auto at = [this](const int i, const float x, const float y) { corners_[i] = {x, y, 0.0f}; };
  switch (dir) {
    case directional_t::up: {
      // With T = 0, B = 100 and a fade of 30 the split is 30: solid from 30 to 100, fading from 30
      // up to 0. A fade of 150 is held at 100 and leaves no solid band. The other sign serves a
      // rectangle with B above T.
      const float s = none ? T : clamp_split(B >= T ? T + fade : T - fade, T, B);
      // Corner 0 must lie on the split, because every triangle of the fan starts there: 0-1-2 and
      // 0-2-3 fill the solid band, 0-3-4 and 0-4-5 the fade band. The other directions keep the
      // same order, turned.
      at(0, R, s), at(1, R, B), at(2, L, B), at(3, L, s), at(4, L, T), at(5, R, T);
      break;
    }
    case directional_t::right: {
      // The split is measured back from the right edge: L = 0, R = 200 and a fade of 50 put it at
      // 150.
      const float s = none ? R : clamp_split(R >= L ? R - fade : R + fade, L, R);
      at(0, s, B), at(1, L, B), at(2, L, T), at(3, s, T), at(4, R, T), at(5, R, B);
      break;
    }
    case directional_t::down: {
      const float s = none ? B : clamp_split(B >= T ? B - fade : B + fade, T, B);
      at(0, L, s), at(1, L, T), at(2, R, T), at(3, R, s), at(4, R, B), at(5, L, B);
      break;
    }
    case directional_t::left:
    // A direction value outside the enumerators is laid out as left, so the corners are set for
    // any input.
    default: {
      const float s = none ? L : clamp_split(R >= L ? L + fade : L - fade, L, R);
      at(0, s, T), at(1, R, T), at(2, R, B), at(3, s, B), at(4, L, B), at(5, L, T);
      break;
    }
  }
}

void gradation_box_t<void>::draw_gradation(const draw::state_t& state, const D3DCOLOR first, const D3DCOLOR second,
                                           const double alpha) const {
  const D3DCOLOR a = scale_alpha(first, alpha, state.alpha), b = scale_alpha(second, alpha, state.alpha);
  // One visible colour is enough to draw, which allows a fade from a colour into full
  // transparency.
  if (!visible(a) && !visible(b)) return;
  plain_vertex_t vertices[6];
  place_vertices(state, corners_, vertices, 6, state.pixel_snap);
  // Corners 0 to 3 share one colour, so their band stays flat. The blend arises only between the
  // split (0 and 3) and the far edge (4 and 5).
  for (int i = 0; i < 6; ++i) vertices[i].color = i < 4 ? a : b;
  draw_plain_fan(vertices, 6);
}

}  // namespace detail

solid_box_t::solid_box_t(const rect_t& rect, const D3DCOLOR color, const double alpha) {
  // These fields are inherited, and C++ does not let a constructor's initializer list name members
  // of a base, so they are assigned in the body.
  rect_ = rect;
  color_ = color;
  alpha_ = alpha;
}

void solid_box_t::prepare(const draw::state_t&) {
  // The base constructor starts cached_layout_ as stale, so the first prepare builds the corners.
  // Later ones do so only after layout_revision has moved.
  if (cached_layout_ == layout_revision) return;
  cached_layout_ = layout_revision;
  set_corners(rect_);
}

gradation_box_t::gradation_box_t(const rect_t& rect, const directional_t dir, const D3DCOLOR first,
                                 const D3DCOLOR second, const double alpha_, const float fade_length_) {
  rect_ = rect;
  dir_ = dir;
  first_color = first;
  second_color = second;
  alpha = alpha_;
  fade_length = fade_length_;
}

void gradation_box_t::prepare(const draw::state_t&) {
  if (cached_layout_ == layout_revision) return;
  cached_layout_ = layout_revision;
  // fade_length is a plain public field and does not raise layout_revision when written, so a new
  // value reaches the corners only with the next layout change. The colours and alpha are read at
  // each draw and take effect at once.
  set_corners(rect_, dir_, fade_length);
}

}  // namespace tovrane::widget

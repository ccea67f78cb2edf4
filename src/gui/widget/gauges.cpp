// The solid and image gauges.
#include "gui/widget/gauges.h"

namespace tovrane::widget {

// Turns a value between two bounds into a quad cut along one side. Each prepare compares the
// cached revisions with the current ones, takes the fill ratio, lays out the full rectangle and
// then moves two corners to the cut. The image gauge first places its rectangle from the picture
// and cuts the texture coordinates by the same ratio, starting from the uncut ones its constructor
// saved. Ratios at or below 0 give an empty quad, and those from 1 up a full one.
double fill_ratio(const double value, const double minimum, const double maximum) {
  if (maximum == minimum) return 1.0;
  return (value - minimum) / (maximum - minimum);
}

// The result starts at near and moves towards far as r grows: near 100, far 20 and r 0.25 give -80
// x 0.25 + 100 = 80.
float cut_edge(const float near, const float far, const double r) {
  if (far == near) return near;
  const float difference = far - near;
  return static_cast<float>(static_cast<double>(difference) * r + static_cast<double>(near));
}

// ---- Solid gauge -------------------------------------------------------------------------------

solid_gauge_t::solid_gauge_t(const rect_t& rect, const directional_t dir, const D3DCOLOR color, const double alpha)
    : cached_content_(stale(content_revision)) {
  rect_ = rect;
  dir_ = dir;
  color_ = color;
  alpha_ = alpha;
}

void solid_gauge_t::prepare(const draw::state_t&) {
  if (cached_layout_ == layout_revision && cached_content_ == content_revision) return;
  cached_layout_ = layout_revision;
  cached_content_ = content_revision;
  const float L = rect_.left, T = rect_.top, R = rect_.right, B = rect_.bottom;
  const double r = fill_ratio(value_, minimum_, maximum_);
  // Corners run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom
  // left.
  corners_[0] = {L, T, 0.0f};
  corners_[3].x = L;
  corners_[1].y = T;
  // Empty: all four corners meet at the top left, so the quad has no area.
  if (r <= 0.0) {
    corners_[1].x = corners_[2].x = L;
    corners_[2].y = corners_[3].y = T;
    return;
  }
  corners_[1].x = corners_[2].x = R;
  corners_[2].y = corners_[3].y = B;
  if (!(r < 1.0)) return;  // full, also for NaN
  // The edge opposite the growth stays put. Going up with top 20, bottom 100 and ratio 0.25, the
  // top edge moves to 80 and the lowest quarter is filled.
  switch (dir_) {
    case directional_t::up: corners_[0].y = corners_[1].y = cut_edge(B, T, r); break;
    case directional_t::right: corners_[1].x = corners_[2].x = cut_edge(L, R, r); break;
    case directional_t::down: corners_[2].y = corners_[3].y = cut_edge(T, B, r); break;
    case directional_t::left: corners_[0].x = corners_[3].x = cut_edge(R, L, r); break;
  }
}

// ---- Image gauge -------------------------------------------------------------------------------

image_gauge_t::image_gauge_t(const std::int32_t image_id, const directional_t dir, const D3DXVECTOR2& position,
                             const float scale, const double alpha)
    : cached_content_(stale(content_revision)) {
  init(find_image_inf(image_id), position, alpha, scale);
  dir_ = dir;
  // Taken right after init, while the vertices still hold the whole picture; prepare overwrites
  // them with cut coordinates, so later cuts must start from this copy.
  full_uv_[0] = vertices_[0].u;
  full_uv_[1] = vertices_[0].v;
  full_uv_[2] = vertices_[2].u;
  full_uv_[3] = vertices_[2].v;
}

void image_gauge_t::prepare(const draw::state_t&) {
  if (cached_layout_ != layout_revision) {
    cached_layout_ = layout_revision;
    place(position_, scale_);
    // A moved rectangle needs a new cut even when the value is unchanged, so the content is made
    // stale too.
    cached_content_ = stale(content_revision);
  }
  if (cached_content_ == content_revision) return;
  cached_content_ = content_revision;
  const float L = rect_.left, T = rect_.top, R = rect_.right, B = rect_.bottom;
  const float ua = full_uv_[0], va = full_uv_[1], ub = full_uv_[2], vb = full_uv_[3];
  const double r = fill_ratio(value_, minimum_, maximum_);
  // Moves a corner and its texture coordinate together, so that the two cannot drift apart.
  const auto set = [this](const int i, const float x, const float y, const float u, const float v) {
    corners_[i] = {x, y, 0.0f};
    vertices_[i].u = u;
    vertices_[i].v = v;
  };
  if (r <= 0.0) {
    for (int i = 0; i < 4; ++i) set(i, L, T, ua, va);
    return;
  }
  set(0, L, T, ua, va);
  set(1, R, T, ub, va);
  set(2, R, B, ub, vb);
  set(3, L, B, ua, vb);
  if (!(r < 1.0)) return;
  switch (dir_) {
    case directional_t::up: {
      // Both cuts use the same ratio, which keeps the picture's scale. With va 0, vb 0.8 and ratio
      // 0.25, v becomes 0.6, and the lowest quarter of the rectangle shows the lowest quarter of
      // the picture.
      const float y = cut_edge(B, T, r), v = cut_edge(vb, va, r);
      set(0, L, y, ua, v);
      set(1, R, y, ub, v);
      break;
    }
    case directional_t::right: {
      const float x = cut_edge(L, R, r), u = cut_edge(ua, ub, r);
      set(1, x, T, u, va);
      set(2, x, B, u, vb);
      break;
    }
    case directional_t::down: {
      const float y = cut_edge(T, B, r), v = cut_edge(va, vb, r);
      set(2, R, y, ub, v);
      set(3, L, y, ua, v);
      break;
    }
    case directional_t::left: {
      const float x = cut_edge(R, L, r), u = cut_edge(ub, ua, r);
      set(0, x, T, u, va);
      set(3, x, B, u, vb);
      break;
    }
  }
}

}  // namespace tovrane::widget

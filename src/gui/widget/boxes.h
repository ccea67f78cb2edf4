// The solid box (one colour over a rectangle) and the gradation box (a solid band of the first
// colour that fades to the second toward the edge its direction names). Each is built in three
// layers: the draw node with the cached geometry (`detail::X_t<void>`), the property mix-ins for
// the final class (`detail::X_t<W>`), and the final class with its prepare; the gauges reuse the
// first two layers of the solid box.
#pragma once

#include <limits>

#include "core/node/draw_node.h"
#include "gui/widget/widget_base.h"

namespace tovrane::widget {

namespace detail {

template <class W>
class solid_box_t;

template <>
class solid_box_t<void> : public draw::node_t, public virtual base_t {
 protected:
  solid_box_t() : cached_layout_(stale(layout_revision)) {}
  // The rectangle's corners in fan order: left top, right top, right bottom, left bottom.
  void set_corners(const rect_t& r);
  // A fan of two triangles in the colour under the alpha; nothing for an invisible colour.
  void draw_solid(const draw::state_t& state, D3DCOLOR color, double alpha) const;

  std::uint32_t cached_layout_;
  D3DXVECTOR3 corners_[4]{};
};

template <class W>
class solid_box_t : public solid_box_t<void>, public writable_rect_t<W>, public writable_color_t<W> {
 public:
  void draw(const draw::state_t& state) override { draw_solid(state, this->color_, this->alpha_); }
};

template <class W>
class gradation_box_t;

template <>
class gradation_box_t<void> : public draw::node_t, public virtual base_t {
 protected:
  gradation_box_t() : cached_layout_(stale(layout_revision)) {}
  void set_corners(const rect_t& r, directional_t dir, float fade_length);
  void draw_gradation(const draw::state_t& state, D3DCOLOR first, D3DCOLOR second, double alpha) const;

  std::uint32_t cached_layout_;
  D3DXVECTOR3 corners_[6]{};
};

template <class W>
class gradation_box_t : public gradation_box_t<void>, public writable_rect_t<W>, public writable_dir_t<W> {
 public:
  void draw(const draw::state_t& state) override { draw_gradation(state, first_color, second_color, alpha); }

  D3DCOLOR first_color = 0;
  D3DCOLOR second_color = 0;
  double alpha = 1.0;
  float fade_length = std::numeric_limits<float>::quiet_NaN();  // NaN: all in the first colour
};

}  // namespace detail

class solid_box_t final : public detail::solid_box_t<solid_box_t> {
 public:
  solid_box_t(const rect_t& rect, D3DCOLOR color, double alpha);
  void prepare(const draw::state_t& state) override;
};

class gradation_box_t final : public detail::gradation_box_t<gradation_box_t> {
 public:
  gradation_box_t(const rect_t& rect, directional_t dir, D3DCOLOR first, D3DCOLOR second, double alpha,
                  float fade_length);
  void prepare(const draw::state_t& state) override;
};

}  // namespace tovrane::widget

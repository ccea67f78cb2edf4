// Gauges: a value between a minimum and a maximum shown as the filled part of a rectangle.
// The solid gauge fills with a colour; the image gauge shows the matching part of a picture,
// cut rather than squeezed. Both are boxes whose prepare cuts the quad by the value.
#pragma once

#include "gui/widget/boxes.h"
#include "gui/widget/image_box.h"

namespace tovrane::widget {

// (value - minimum) / (maximum - minimum); 1 when the bounds are equal. NaN counts as full.
double fill_ratio(double value, double minimum, double maximum);

// The moved edge: near + (far - near) x r, the difference in float and the product and sum in
// double; `near` itself when both ends are equal.
float cut_edge(float near, float far, double r);

class solid_gauge_t final : public detail::solid_box_t<solid_gauge_t>,
                            public writable_value_t<solid_gauge_t>,
                            public writable_range_t<solid_gauge_t>,
                            public writable_dir_t<solid_gauge_t> {
 public:
  solid_gauge_t(const rect_t& rect, directional_t dir, D3DCOLOR color, double alpha);
  void prepare(const draw::state_t& state) override;

  const D3DXVECTOR3* corners() const { return corners_; }

 private:
  std::uint32_t cached_content_;
};

class image_gauge_t final : public detail::image_box_t<image_gauge_t>,
                            public writable_value_t<image_gauge_t>,
                            public writable_range_t<image_gauge_t>,
                            public writable_dir_t<image_gauge_t> {
 public:
  image_gauge_t(std::int32_t image_id, directional_t dir, const D3DXVECTOR2& position, float scale, double alpha);
  void prepare(const draw::state_t& state) override;

  const D3DXVECTOR3* corners() const { return corners_; }
  const textured_vertex_t* vertices() const { return vertices_; }

 private:
  std::uint32_t cached_content_;
  float full_uv_[4];  // left u, top v, right u, bottom v of the whole picture
};

}  // namespace tovrane::widget

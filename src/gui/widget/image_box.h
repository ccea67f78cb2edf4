// The image box: one picture of the image table, placed by its record's offsets around the
// box's position and scaled; drawn with linear filtering only when scaled. Built in the three
// layers of the boxes; the image gauge and the image text's glyphs reuse it.
#pragma once

#include <memory>

#include "core/node/draw_node.h"
#include "gui/widget/widget_base.h"
#include "gui/widget/widget_draw.h"
#include "gui/widget/widget_records.h"

namespace tovrane::graphic {
class texture_t;
}

namespace tovrane::widget {

// The picture of a record: its texture (null when the record is null or names no loadable
// picture); "..\sprite\" in any case at the start of the name selects the sprite folder.
std::shared_ptr<graphic::texture_t> record_texture(const imageinf_t* record);

// The local quad and texture coordinates of a record's picture (the texture loaded now).
struct image_quad_t {
  rect_t quad;                                 // relative to the position, before scaling
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;  // all 0 without a texture
};
image_quad_t record_quad(const imageinf_t* record, const std::shared_ptr<graphic::texture_t>& texture);

namespace detail {

template <class W>
class image_box_t;

template <>
class image_box_t<void> : public draw::node_t, public readable_rect_t, public virtual base_t {
 public:
  const std::shared_ptr<graphic::texture_t>& texture() const { return texture_; }
  const rect_t& local_quad() const { return quad_; }
  // The id of the image record the box shows; 0 without a record.
  std::int32_t image_id() const { return image_id_; }

 protected:
  image_box_t() : cached_layout_(stale(layout_revision)) {}
  // Texture, local quad and texture coordinates from the record (null: no picture).
  void set_record(const imageinf_t* record);
  // The screen rectangle from the local quad under scale and position.
  void place(const D3DXVECTOR2& position, const D3DXVECTOR2& scale);
  void set_corners_from_rect();
  void draw_image(const draw::state_t& state, D3DCOLOR color, double alpha, const D3DXVECTOR2& scale,
                  bool round);

  std::uint32_t cached_layout_;
  rect_t quad_{};
  D3DXVECTOR3 corners_[4]{};
  textured_vertex_t vertices_[4]{};
  std::shared_ptr<graphic::texture_t> texture_;
  std::int32_t image_id_ = 0;
};

template <class W>
class image_box_t : public image_box_t<void>,
                    public writable_position_t<W, D3DXVECTOR2>,
                    public writable_scale_t<W, D3DXVECTOR2>,
                    public writable_color_t<W>,
                    public writable_round_t<W> {
 public:
  void draw(const draw::state_t& state) override {
    draw_image(state, this->color_, this->alpha_, this->scale_, this->round_ != 0);
  }

 protected:
  void init(const imageinf_t* record, const D3DXVECTOR2& position, const double alpha, const float scale) {
    this->position_ = position;
    this->scale_ = D3DXVECTOR2(scale, scale);
    this->alpha_ = alpha;
    this->color_ = 0xFFFFFFFF;
    this->round_ = 1;
    set_record(record);
  }
};

}  // namespace detail

class image_box_t final : public detail::image_box_t<image_box_t> {
 public:
  image_box_t(std::int32_t image_id, const D3DXVECTOR2& position, double alpha, float scale);
  image_box_t(const imageinf_t* record, const D3DXVECTOR2& position, double alpha, float scale);
  void prepare(const draw::state_t& state) override;
};

}  // namespace tovrane::widget

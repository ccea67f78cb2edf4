// Text drawn with a shared font at a pixel size that follows the draw transform, aligned around
// its position, with an optional icon sheet for icon mark-up and an optional drop shadow or
// outline. Fonts are shared by pixel size, kind and weight through one process-wide cache; a
// text asks for a new font only when its pixel size changes.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/node/draw_node.h"
#include "gui/menu2/resources/shared_font.h"
#include "gui/widget/widget_base.h"
#include "tlib/text/basic_string.h"

struct D3DFont_UserIcon;

namespace tovrane::widget {

// The shared font face of a font kind: 1-7 give 1, 3, 5, 6, 7, 8, 9; any other kind 2.
std::int32_t font_face_of_kind(std::int32_t font_kind);

class font_text_t final : public draw::node_t,
                          public writable_position_t<font_text_t, D3DXVECTOR2>,
                          public writable_align_t<font_text_t>,
                          public writable_color_t<font_text_t> {
 public:
  // What every font text shares: the last transform seen, its vertical scale and the fonts.
  struct data_t {
    struct fonts_t {
      std::weak_ptr<D3DFont> regular, bold;
    };
    data_t();
    std::shared_ptr<D3DXMATRIX> transform;
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float vertical_scale = 1.0f;
    std::unordered_map<std::uint32_t, std::unordered_map<std::int32_t, fonts_t>> font_cache;
  };

  font_text_t(std::uint32_t font_size, const D3DXVECTOR2& position, D3DCOLOR color, double alpha);

  font_text_t& set_text(wstring_t text);
  font_text_t& set_text_format(const WCHAR* format, ...);

  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  const wstring_t& text() const { return text_; }
  std::uint32_t pixel_size() const { return pixel_size_; }
  float offset_x() const { return offset_x_; }
  float offset_y() const { return offset_y_; }
  const menu2::font_ptr& font() const { return font_; }

  // Set by the owning screen after construction, before the first draw.
  std::int32_t font_kind = 6;
  std::uint8_t bold = 0;
  std::int32_t effect_kind = 0;  // 1 drop shadow, 2 outline, 3 wide outline
  D3DCOLOR effect_color = 0xFF000000;
  std::uint32_t draw_flags = 0x10C00;  // the low three bits are never passed on
  std::shared_ptr<D3DFont_UserIcon> user_icon;

 private:
  void update_transform(const draw::state_t& state);
  void choose_font();
  void draw_text(int x, int y, D3DCOLOR color);

  std::shared_ptr<data_t> data_;
  std::uint8_t refresh_ = 1;
  std::uint32_t cached_layout_, cached_content_;
  std::uint32_t font_size_;
  wstring_t text_;
  float offset_x_ = 0.0f, offset_y_ = 0.0f;
  menu2::font_ptr font_;
  std::uint32_t font_pixel_size_ = 0;
  std::uint32_t pixel_size_ = 0;
};

// An icon sheet of an image record's picture, its cells as wide as the record's source
// rectangle; empty when the id is not in the image table.
std::shared_ptr<D3DFont_UserIcon> make_user_icon(std::int32_t image_id);

}  // namespace tovrane::widget

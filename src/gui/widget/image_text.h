// Numbers drawn with an image font: every character a picture of the image table, laid out by
// the font's offsets, advances and kerning pairs and aligned around the position. Glyph
// pictures are made again only when the shown codes change; moving the text only moves them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/node/draw_node.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_font.h"
#include "gui/widget/widget_base.h"

namespace tovrane::widget {

class image_text_t final : public draw::node_t,
                           public writable_position_t<image_text_t, D3DXVECTOR2>,
                           public writable_scale_t<image_text_t, float>,
                           public writable_align_t<image_text_t>,
                           public writable_color_t<image_text_t>,
                           public writable_round_t<image_text_t> {
 public:
  static constexpr std::int32_t kNoCode = -1;
  static constexpr std::int32_t kPrefixCode = 10;  // the first code after the digits

  struct number_t {
    std::uint32_t value = 0;
    std::int32_t prefix = kNoCode, suffix = kNoCode;
  };
  struct glyph_t {
    float adjustment;             // kerning before the glyph
    const glyph_entry_t* entry;   // into the font's glyph table
    std::shared_ptr<image_box_t> picture;
  };

  image_text_t(std::int32_t font_id, const D3DXVECTOR2& position, double alpha, float scale);

  image_text_t& set_number(std::uint32_t value);
  image_text_t& set_number_prefix();
  // Glyph 10 after the digits.
  image_text_t& set_number_suffix();
  const std::optional<number_t>& number() const { return number_; }

  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  const std::vector<std::uint32_t>& codes() const { return codes_; }
  const std::vector<glyph_t>& glyphs() const { return glyphs_; }
  float total_advance() const { return total_; }

 private:
  // The number record, made (and shown) on first use.
  number_t& number_record();
  void rebuild_glyphs();
  void lay_out();

  std::uint32_t cached_layout_, cached_look_, cached_content_;
  const glyph_table_t* glyph_table_;
  const kerning_table_t* kerning_table_;
  std::vector<std::uint32_t> codes_;
  std::optional<number_t> number_;
  float total_ = 0.0f, min_top_ = 0.0f, max_bottom_ = 0.0f;
  std::vector<glyph_t> glyphs_;
};

}  // namespace tovrane::widget

// The image text.
#include "gui/widget/image_text.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "gui/menu2/base/draw_scopes.h"
#include "tlib/rounding.h"

namespace tovrane::widget {

// Shows a number as a row of image boxes, one for each code found in the font's glyph table. The
// setters change the number record and raise the content revision; prepare then rebuilds the
// glyphs, lays them out and passes on colour and alpha, each step making the next one stale. When
// only the position or look changes, the earlier steps are skipped. The glyphs point into font
// tables that outlive the text. Draw uses what prepare left, so prepare must run first.
image_text_t::image_text_t(const std::int32_t font_id, const D3DXVECTOR2& position, const double alpha,
                           const float scale)
    : cached_layout_(stale(layout_revision)),
      cached_look_(stale(look_revision)),
      cached_content_(stale(content_revision)),
      glyph_table_(&image_font_glyphs(font_id)),
      kerning_table_(&image_font_kerning(font_id)) {
  position_ = position;
  scale_ = scale;
  alpha_ = alpha;
  color_ = 0xFFFFFFFF;
  round_ = 0;
}

// All number setters go through here, so a prefix set before any value shows in front of a 0.
image_text_t::number_t& image_text_t::number_record() {
  if (!number_) {
    // A new record shows even the value 0.
    number_ = number_t{};
    ++content_revision;
  }
  return *number_;
}

image_text_t& image_text_t::set_number(const std::uint32_t value) {
  number_t& record = number_record();
  // An unchanged value leaves the revision alone and spares a rebuild of all pictures.
  if (record.value != value) {
    record.value = value;
    ++content_revision;
  }
  return *this;
}

image_text_t& image_text_t::set_number_prefix() {
  number_t& record = number_record();
  if (record.prefix != kPrefixCode) {
    record.prefix = kPrefixCode;
    ++content_revision;
  }
  return *this;
}

image_text_t& image_text_t::set_number_suffix() {
  number_t& record = number_record();
  if (record.suffix != kPrefixCode) {
    record.suffix = kPrefixCode;
    ++content_revision;
  }
  return *this;
}

void image_text_t::rebuild_glyphs() {
  if (number_) {
    codes_.clear();
    if (number_->prefix != kNoCode) codes_.push_back(static_cast<std::uint32_t>(number_->prefix));
    // Digit glyphs sit at codes 0 to 9: 305 with a prefix becomes 10, 3, 0, 5.
    for (const char digit : std::to_string(number_->value)) codes_.push_back(static_cast<std::uint32_t>(digit - '0'));
    if (number_->suffix != kNoCode) codes_.push_back(static_cast<std::uint32_t>(number_->suffix));
  }
  glyphs_.clear();
  total_ = 0.0f;
  min_top_ = FLT_MAX;
  max_bottom_ = -FLT_MAX;
  // No previous code, so the first glyph gets no kerning.
  std::int64_t previous = -1;
  bool last_had_glyph = false;
  for (const std::uint32_t code : codes_) {
    last_had_glyph = code < glyph_table_->size();
    if (!last_had_glyph) {
      // A code beyond the table draws nothing but still counts as the previous one for kerning.
      previous = code;
      continue;
    }
    const glyph_entry_t& e = (*glyph_table_)[code];
    const imageinf_t* const record = find_image_inf(e.image_id);
    if (record) {
      const float height = record->source_bottom() - record->source_top();
      // Centres a NaN offset as record_quad does: height 40 gives top -20 and bottom 20. The
      // extremes over all glyphs serve the vertical alignment.
      const float top = std::isnan(record->offset_y()) ? -height / 2.0f : record->offset_y();
      if (top < min_top_) min_top_ = top;
      if (top + height > max_bottom_) max_bottom_ = top + height;
    }
    const float adjustment = kerning_between(*kerning_table_, previous, code);
    // Made at the origin and unscaled; lay_out gives the real place and scale. Without a record
    // the box has no picture, but the glyph still takes up its advance.
    auto picture = std::make_shared<image_box_t>(record, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f);
    picture->set_round(round_ != 0);
    glyphs_.push_back({adjustment, &e, std::move(picture)});
    total_ += adjustment + e.advance;
    previous = code;
  }
  // The last glyph counts with its width instead of its advance: three advances of 10 and a last
  // width of 12 make 32.
  if (last_had_glyph && !glyphs_.empty()) total_ += glyphs_.back().entry->width - glyphs_.back().entry->advance;
}

void image_text_t::lay_out() {
  if (glyphs_.empty()) return;
  const float s = scale_, px = position_.x, py = position_.y;
  const glyph_entry_t& first = *glyphs_.front().entry;
  const glyph_entry_t& last = *glyphs_.back().entry;
  float x0 = round_even_float(px);
  // Keeps the start 0.15 off the whole pixel, on the side of the position: 10.4 gives 10.15 and
  // 10.6 gives 10.85.
  x0 = x0 > px ? x0 - 0.15f : x0 + 0.15f;
  float x;
  if (align_.horizontal == -1) {
    x = x0 + first.x_offset * s;
  } else if (align_.horizontal == 0) {
    // Centred: half the total goes left of the position, corrected by the mean of the outer
    // offsets. A total of 32 without offsets starts 16 to the left at scale 1.
    x = x0 - (total_ * 0.5f - (first.x_offset + last.x_offset) * 0.5f) * s;
  } else {
    x = x0 - (total_ - last.x_offset) * s;
  }
  float y;
  // -1 puts the highest top at the position, 0 the middle, 1 the pictures' own origin, and other
  // values the lowest bottom. With extremes -20 and 20 at scale 1, y is the position plus 20, plus
  // 0, plus 0 and minus 20.
  if (align_.vertical == -1) {
    y = py - s * min_top_;
  } else if (align_.vertical == 0) {
    y = py - ((max_bottom_ - min_top_) * 0.5f + min_top_) * s;
  } else if (align_.vertical == 1) {
    y = py;
  } else {
    y = py - s * max_bottom_;
  }
  y = round_even_float(y);
  float cursor = x;
  for (glyph_t& g : glyphs_) {
    // Kerning shifts this glyph and all that follow: cursor 100, scale 2, adjustment -2 and
    // advance 10 place it at 96 and the next cursor at 116.
    const float at = s * g.adjustment + cursor;
    g.picture->set_position(D3DXVECTOR2(at, y)).set_scale(s);
    cursor = at + s * g.entry->advance;
  }
}

void image_text_t::prepare(const draw::state_t& state) {
  if (cached_content_ != content_revision) {
    cached_content_ = content_revision;
    cached_layout_ = stale(layout_revision);
    rebuild_glyphs();
  }
  if (cached_layout_ != layout_revision) {
    cached_layout_ = layout_revision;
    // Freshly built pictures are white with full alpha, so the look must be handed out again after
    // a rebuild.
    cached_look_ = stale(look_revision);
    lay_out();
  }
  if (cached_look_ != look_revision) {
    cached_look_ = look_revision;
    for (glyph_t& g : glyphs_) g.picture->set_color(color_).set_alpha(alpha_);
  }
  // Runs on each call, because the boxes compute their corners only in their own prepare.
  for (glyph_t& g : glyphs_) g.picture->prepare(state);
}

void image_text_t::draw(const draw::state_t& state) {
  if (round_) {
    for (glyph_t& g : glyphs_) g.picture->draw(state);
    return;
  }
  // An image box asks for linear filtering only when scaled; unrounded text can sit between pixels
  // at scale 1 too, so one holder covers the whole row.
  const menu2::texture_filter_holder_t linear(D3DTEXF_LINEAR);
  for (glyph_t& g : glyphs_) g.picture->draw(state);
}

}  // namespace tovrane::widget

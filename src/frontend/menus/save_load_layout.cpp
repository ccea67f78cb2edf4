// The slot menu's layout values and the width units of its column texts.
#include "frontend/menus/save_load_layout.h"

#include <algorithm>
#include <cstdlib>

#include "device/fonts/d3d_font.h"
#include "tlib/text/grapheme.h"

namespace tovrane::frontend {

// At s = 1 and u = 1.25 an item is 450 x 110, the grid 900 x 550 and the frame 900 x 580. The
// statements must keep their order, since the frame's size and place feed the caption, columns,
// bin, strip and prompt below.
save_load_layout_t make_save_load_layout(const layout_input_t& in) {
  save_load_layout_t l;
  const double s = in.scale, u = 1.25 * s;
  const auto R = [](const double v) { return layout_round(v); };
  const auto I = [](const double v) { return static_cast<int>(layout_round(v)); };
  l.s = static_cast<float>(s);
  l.u = static_cast<float>(u);
  l.ox = in.offset_x;
  l.oy = in.offset_y;
  l.tab_gap = R(60 * u);
  l.grid_font = I(15 * u);
  l.strip_font = I(16 * u);
  l.command_font = I(18 * u);
  l.measure_font = I(18 * u);
  l.field_fonts[kFieldNumber] = I(15 * u);
  l.field_fonts[kFieldTitle] = I(12 * u);
  l.field_fonts[kFieldDescription] = I(15 * u);
  l.field_fonts[kFieldDate] = I(12 * u);
  l.field_fonts[kFieldLabel] = I(15 * u);
  l.prompt_font = I(22 * u);
  l.tab_h = R(24 * u);
  l.title_indent = R(30 * u);
  l.description_indent = R(12 * u);
  l.item_w = R(360 * u);
  l.item_h = R(88 * u);
  l.grid_w = 2 * l.item_w;
  l.grid_h = 5 * l.item_h;
  l.strip_w = l.grid_w - l.tab_gap;
  // The quotient is cut, not rounded, so the tabs together stay within the strip: at u = 1.25 with
  // 12 pages, (900 - 75) / 12 = 68.75 gives 68. No pages gives 0 instead of a division by zero.
  l.tab_w = in.page_count > 0 ? static_cast<int>((l.grid_w - l.tab_gap) / static_cast<float>(in.page_count)) : 0;
  l.frame_w = l.grid_w;
  l.frame_h = l.grid_h + l.tab_h;
  // Dividing by u takes the frame back to design units; 0.67 of the free width then lies to its
  // left. With u = 1.25 and no offset: (1024 - 720) x 1.25 x 0.67 = 254.6, so 255.
  l.frame_x = R((1024.0 - l.frame_w / u) * u * 0.67 + l.ox);
  l.frame_y = R((576.0 - l.frame_h / u) * u * 0.5 + l.oy + 12 * u);
  l.caption_x = static_cast<float>((l.frame_x - l.ox) * 0.5 + l.ox);
  l.caption_y = static_cast<float>(16 * u + l.oy);
  const double column_font = layout_round(18 * u);
  l.command_x = R(l.frame_x - in.command_units * column_font * 0.5 - 67.2 - 48 * (u - 1));
  l.command_y = l.frame_y;
  l.caption_gap = static_cast<float>(((u - 1) * 2.5 + 1) * 32);
  l.bin_x = std::trunc(l.frame_w + l.frame_x + 16);
  l.bin_y = static_cast<float>(std::trunc(l.frame_h + l.frame_y - (u - 1) * 32));
  l.edit_x = R(l.frame_x - in.edit_units * column_font * 0.5 - 67.2 - 48 * (u - 1));
  l.edit_y = l.frame_y + l.frame_h - R(3 * column_font * 1.2);
  l.strip_x = l.tab_gap + l.frame_x;
  l.strip_y = static_cast<float>(l.frame_y - 4 * u);
  l.grid_x = l.frame_x;
  l.grid_y = std::trunc(l.frame_y + l.tab_h + 0.5f);
  // With an item 110 high the thumbnail is 166 x 94, the margin m is 8, and thumb_x is 450 - 166 -
  // 8 = 276.
  l.thumb_w = R(l.item_h * 16.0 / 9.0 * 85.0 / 100.0);
  l.thumb_h = R(l.item_h * 85.0 / 100.0);
  l.m = (l.item_h - l.thumb_h) / 2;
  l.thumb_x = l.item_w - l.thumb_w - l.m;
  l.thumb_y = l.m;
  l.icon_x = l.m;
  l.icon_bottom = l.m + l.thumb_h;
  l.prompt_x = in.screen_width * 0.55f;
  l.prompt_y = static_cast<float>(l.frame_y - layout_round(22 * u) - ((u - 1) * 0.5 + 1) * 36);
  return l;
}

float measure_text_units(D3DFont* const font, const std::initializer_list<std::u16string> texts) {
  float widest = 0.0f;
  // lfHeight is negative when it gives a character height, hence the absolute value. A result of
  // 0, also used for a missing font, leads to the grapheme count and avoids dividing by zero.
  const int reference = font ? std::abs(font->Shared()->description.logfont.lfHeight) : 0;
  for (const std::u16string& text : texts) {
    float units = 0.0f;
    if (font && reference > 0) {
      const SIZE measured = D3DFont::MeasureSegments(*font->Shared(), nullptr, text.data(), text.data() + text.size(),
                                                     font->DrawFlags(), nullptr, font->user_icon);
      // A text 96 pixels wide in a font of height 24 gives 96 x 4 / 24 = 16 units.
      units = static_cast<float>(measured.cx) * 4.0f / static_cast<float>(reference);
    } else {
      int graphemes = 0;
      GRAPHEME::CountGraphemes(text.c_str(), static_cast<int>(text.size()), [&graphemes](const GRAPHEME::SSEGMENT&) {
        ++graphemes;
        return true;
      });
      units = 2.0f * static_cast<float>(graphemes);
    }
    widest = std::max(widest, units);
  }
  return widest;
}

}  // namespace tovrane::frontend

// The slot menu's layout: where its widgets, slot items, thumbnail, fields, caption, prompt and
// waste bin lie, and its font heights, in back-buffer pixels. The layout is drawn up for a
// 1024 x 576 screen in design units u = 1.25 s (s the display scale) and placed on the scaled
// logical screen at its letterbox offsets. Computed once when a slot menu is made.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

class D3DFont;

namespace tovrane::frontend {

// A length in whole pixels: v + 0.5 truncated.
inline float layout_round(const double v) { return static_cast<float>(std::trunc(v + 0.5)); }

// The five text fields of a slot item, in their order.
enum slot_field_t : int { kFieldNumber, kFieldTitle, kFieldDescription, kFieldDate, kFieldLabel, kFieldCount };

struct layout_input_t {
  double scale = 1.0;                   // s
  float offset_x = 0.0f, offset_y = 0.0f;  // the scaled logical screen's place in the back buffer
  float screen_width = 1280.0f;         // the back buffer's width
  unsigned page_count = 12;
  float command_units = 0.0f;           // width units of the command texts (save, load)
  float edit_units = 0.0f;              // width units of the edit texts (copy, move, delete)
};

struct save_load_layout_t {
  float s = 1.0f, u = 1.25f, ox = 0.0f, oy = 0.0f;
  float tab_gap = 0.0f;
  int grid_font = 0, strip_font = 0, command_font = 0, measure_font = 0;
  int field_fonts[kFieldCount] = {};
  int prompt_font = 0;
  float tab_h = 0.0f, title_indent = 0.0f, description_indent = 0.0f;
  float item_w = 0.0f, item_h = 0.0f, grid_w = 0.0f, grid_h = 0.0f, strip_w = 0.0f;
  int tab_w = 0;
  float frame_w = 0.0f, frame_h = 0.0f, frame_x = 0.0f, frame_y = 0.0f;
  float caption_x = 0.0f, caption_y = 0.0f, command_x = 0.0f, command_y = 0.0f, caption_gap = 0.0f;
  float bin_x = 0.0f, bin_y = 0.0f, edit_x = 0.0f, edit_y = 0.0f;
  float strip_x = 0.0f, strip_y = 0.0f, grid_x = 0.0f, grid_y = 0.0f;
  float thumb_w = 0.0f, thumb_h = 0.0f, m = 0.0f, thumb_x = 0.0f, thumb_y = 0.0f;
  float icon_x = 0.0f, icon_bottom = 0.0f;
  float prompt_x = 0.0f, prompt_y = 0.0f;
};

// The values in their order; each later one may use the earlier ones.
save_load_layout_t make_save_load_layout(const layout_input_t& input);

// The width of the widest text in units of a half-width character: its measured width in `font`
// x 4 / the font's character height (a full-width cell counts 4), or 2 per grapheme without a
// font.
float measure_text_units(D3DFont* font, std::initializer_list<std::u16string> texts);

}  // namespace tovrane::frontend

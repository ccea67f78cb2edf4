// The default item drawing's pieces: the cached layout of an item in its cell, the trailing
// punctuation rule, and the outline.
#pragma once

#include <cstdint>
#include <string>

#include "gui/menu2/menu/menu_item.h"

namespace menu2 {

// The font draw flag an item's kItemAlternativeStyle asks for, in measuring and in drawing alike.
inline constexpr std::uint32_t kFontAlternativeStyle = 0x4000000;

struct CMenu2Item::draw_cache_t {
  // Keys: the layout is computed again when one of them changes.
  std::uint32_t revision = 0;
  const void* font = nullptr;
  float cell_width = -1.0f, cell_height = -1.0f;
  float font_scale_x = 0.0f, font_scale_y = 0.0f;
  // The layout.
  std::u16string text;  // after the punctuation rule
  float scale_x = 1.0f, scale_y = 1.0f;
  float offset_x = 0.0f, offset_y = 0.0f;
};

// The text with a trailing punctuation character of the language's text 227 replaced by its
// partner in text 228 (trailing white space kept), when the item asks for it and the language
// switches the rule on; otherwise the text itself.
std::u16string ApplyPunctuationRule(const std::u16string& text, std::uint32_t item_flags);

// The outline's alpha for a text alpha A: trunc(A x (A / 255)^(2^0.75) x 2^-1.5), 90 for 255.
std::uint32_t OutlineAlpha(std::uint32_t text_alpha);

// The eight outline offsets for a font of this size (the description's absolute height).
void OutlineOffsets(float font_size, float (&offsets)[8][2]);

// The item's colour in a drawing state: active (0), inactive (1) or unfocused (2 and above).
std::uint32_t item_state_colour(const CMenu2Item& item, std::int32_t state);

// The default item drawing with the colour and the outline colour given (0: no outline) in
// place of the item's own: its text placed, fitted and cached in its cell.
void menu_draw_item_text(const CMenu2& menu, const CMenu2Item::SDrawParam& param, std::uint32_t colour,
                         std::uint32_t outline);

}  // namespace menu2

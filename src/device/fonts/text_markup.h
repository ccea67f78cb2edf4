// The mark-up inside text: colour, icon and transform spans, and the selector that tells the
// grapheme walk which characters open them.
#pragma once

#include <cstdint>
#include <string_view>

#include "tlib/text/grapheme.h"

namespace device_fonts {

struct TextTransform {
  float rotation = 0.0f;  // radians
  float dx = 0.0f, dy = 0.0f;
};

// "[" → "]", "{" → "}" and, with transforms, "<" → ">"; nothing without mark-up.
GRAPHEME::Selector QualifySelector(std::uint32_t draw_flags);

// The colour a colour span sets, from its content and the default colour.
std::uint32_t ColourFromSpan(std::u16string_view content, std::uint32_t default_colour, std::uint32_t draw_flags);
// White, or grey by lightness with the grey-icons flag, at the colour's alpha.
std::uint32_t IconColour(std::uint32_t colour, std::uint32_t draw_flags);
// The transform a span's content gives; false for empty content (no transform from there).
bool TransformFromSpan(std::u16string_view content, LONG font_height, TextTransform* out);
// The hexadecimal value at the start of a span (up to the first other character).
std::uint32_t ReadHex(std::u16string_view content);

}  // namespace device_fonts

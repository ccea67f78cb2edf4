// Reading colour, icon and transform spans.
#include "device/fonts/text_markup.h"

#include <algorithm>

#include "tlib/fonts/font_description.h"

namespace device_fonts {

namespace {

// Turns the content of mark-up spans into values for drawing: an ARGB colour, an icon tint, or a
// rotation with a shift. QualifySelector decides which characters open a span, and the other
// functions read the content they are handed. Numbers are read as far as their digits go, so
// malformed content yields a partial value or 0 instead of an error. Nothing is kept between
// calls.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// An optional sign, then decimal digits; nothing readable gives 0.
int ReadSigned(std::u16string_view text, std::size_t& at) {
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  long long value = 0;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    // Clamping after each digit keeps the next multiplication within long long and lets the result
    // fit an int, negated or not.
    value = std::min<long long>(value * 10 + (text[at] - u'0'), 0x7FFFFFFF);
    ++at;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

// The flags are captured by value, so the selector may outlive this call; 0 marks a character that
// opens no span.
GRAPHEME::Selector QualifySelector(std::uint32_t draw_flags) {
  const bool enabled = !(draw_flags & kDrawNoMarkup);
  const bool transforms = (draw_flags & kDrawTransformTags) != 0;
  return [enabled, transforms](int ch) -> int {
    if (!enabled) return 0;
    if (ch == u'[') return u']';
    if (ch == u'{') return u'}';
    if (ch == u'<' && transforms) return u'>';
    return 0;
  };
}

// Beyond eight digits the earliest ones are shifted out: "123456789" gives 0x23456789. Empty
// content gives 0.
std::uint32_t ReadHex(std::u16string_view content) {
  std::uint32_t value = 0;
  for (const char16_t c : content) {
    const int digit = HexDigit(c);
    if (digit < 0) break;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::uint32_t ColourFromSpan(std::u16string_view content, std::uint32_t default_colour, std::uint32_t draw_flags) {
  if (content.empty() || (draw_flags & kDrawIgnoreColourTags)) return default_colour;
  std::uint32_t v = ReadHex(content);
  // A zero top byte counts as opaque, so "ff0000" becomes 0xFFFF0000.
  if (v < 0x1000000) v |= 0xFF000000u;
  // The two alphas multiply: 0x80 over a default of 0x80 gives 128 * 128 / 255 = 64.
  const std::uint32_t alpha = (v >> 24) * (default_colour >> 24) / 255;
  return alpha << 24 | (v & 0xFFFFFF);
}

std::uint32_t IconColour(std::uint32_t colour, std::uint32_t draw_flags) {
  const std::uint32_t alpha = colour & 0xFF000000u;
  if (!(draw_flags & kDrawIconsGrey)) return alpha | 0xFFFFFF;
  const std::uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
  // Lightness is midway between the weakest and strongest channel: 0xFF8000 gives (0 + 255) / 2 =
  // 127 for all three.
  const std::uint32_t l = (std::min({r, g, b}) + std::max({r, g, b})) / 2;
  return alpha | l << 16 | l << 8 | l;
}

// Degrees come first, then an optional shift in hundredths of the font height. A single shift
// number is vertical; with a comma the first becomes horizontal. At height 50, "90:10,20" gives dx
// 5 and dy 10, while "90:10" gives only dy 5.
bool TransformFromSpan(std::u16string_view content, LONG font_height, TextTransform* out) {
  if (content.empty()) return false;
  *out = TextTransform{};
  std::size_t at = 0;
  out->rotation = static_cast<float>(ReadSigned(content, at)) * 0.017453292f;
  if (at < content.size() && content[at] == u':') {
    ++at;
    const float unit = static_cast<float>(font_height) / 100.0f;
    out->dy = static_cast<float>(ReadSigned(content, at)) * unit;
    if (at < content.size() && content[at] == u',') {
      ++at;
      out->dx = out->dy;
      out->dy = static_cast<float>(ReadSigned(content, at)) * unit;
    }
  }
  return true;
}

}  // namespace device_fonts

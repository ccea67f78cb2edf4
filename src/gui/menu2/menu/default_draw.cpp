// The default item drawing and the default balloon.
#include "gui/menu2/menu/default_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "device/fonts/d3d_font.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/widgets/widgets.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/text/grapheme.h"

namespace menu2 {
namespace {

// Draws a menu item's text and shows its balloon. The draw functor picks a colour by state and
// calls menu_draw_item_text, which applies the punctuation rule, fits and places the text in its
// cell and hands it to DrawText for outline and face. Except for plain top placement, the finished
// text, scales and offsets stay in the item's cache until its revision, font, cell size or font
// scale changes. The balloon functor works apart from this and passes the sub text to the widgets.
constexpr std::uint32_t kOutlineStyle = 0x900;
constexpr std::uint32_t kPunctuationFrom = 227;
constexpr std::uint32_t kPunctuationTo = 228;

// The language's punctuation pairs, read once per run.
const std::vector<std::pair<char16_t, char16_t>>& PunctuationPairs() {
  static const std::vector<std::pair<char16_t, char16_t>> pairs = [] {
    const std::u16string from = GetLocalizedTextAt(SystemTexts(), kPunctuationFrom);
    const std::u16string to = GetLocalizedTextAt(SystemTexts(), kPunctuationTo);
    std::vector<std::pair<char16_t, char16_t>> made;
    // Characters pair up by index, and the shorter text sets the number of pairs: three against
    // two gives two.
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) made.emplace_back(from[i], to[i]);
    return made;
  }();
  return pairs;
}

void DrawText(D3DFont& font, const font_use_t& use, const std::u16string& text, const int x, const int y,
              const float scale_x, const float scale_y, const std::uint32_t flags, const std::uint32_t colour,
              const std::uint32_t outline) {
  const WCHAR* const begin = text.data();
  const WCHAR* const end = begin + text.size();
  std::uint32_t pending = 0, current = 0;
  // The outline goes first, as eight shifted copies, so that the face drawn below covers their
  // middle.
  if (outline != 0) {
    // A Windows font height may be negative, which means character height, so only its size
    // counts.
    float offsets[8][2];
    OutlineOffsets(static_cast<float>(std::abs(font.Shared()->description.logfont.lfHeight)), offsets);
    // The outline's own top byte is dropped and its alpha follows the text: 0xFF000000 around
    // opaque text becomes 0x5A000000, alpha 90.
    const std::uint32_t outline_colour = (OutlineAlpha(colour >> 24) << 24) | (outline & 0x00FFFFFF);
    D3DFont::Draw(*font.Shared(), x, y, offsets, 8, begin, end, scale_x, scale_y, flags | kOutlineStyle,
                  outline_colour, &pending, &current, use.icons);
  }
  static const float kPlain[1][2] = {{0.0f, 0.0f}};
  pending = 0;
  D3DFont::Draw(*font.Shared(), x, y, kPlain, 1, begin, end, scale_x, scale_y, flags, colour, &pending, &current,
                use.icons);
}

// Measures the text in its cell and fits and places it by the item's placement.
void ComputeLayout(CMenu2Item::draw_cache_t& cache, D3DFont& font, const font_use_t& use,
                   const CMenu2Item& item, const std::uint32_t flags, const float width, const float height) {
  // The rule runs before measuring, so the measured text is the one drawn.
  cache.text = ApplyPunctuationRule(item.text, item.flags);
  const SIZE measured = D3DFont::MeasureSegments(*font.Shared(), nullptr, cache.text.data(),
                                                 cache.text.data() + cache.text.size(), flags, nullptr, use.icons);
  const std::uint32_t placement = item.flags & kItemPlacementMask;
  float drawn_w = static_cast<float>(measured.cx) * use.scale_x, drawn_h = static_cast<float>(measured.cy) * use.scale_y;
  cache.scale_x = use.scale_x;
  cache.scale_y = use.scale_y;
  // Shrinking leaves 2 pixels of the cell free. The new scale replaces the font's, as measured.cx
  // is unscaled: in a cell 100 wide, text measuring 140 at scale 1 gets 98 / 140 = 0.7. The lower
  // bound of 1 keeps the divisor from being zero.
  if ((placement & kItemShrinkWidth) && drawn_w > width - 2.0f) {
    cache.scale_x = (width - 2.0f) / static_cast<float>(std::max<LONG>(measured.cx, 1));
    drawn_w = width - 2.0f;
  }
  if ((placement & kItemShrinkHeight) && drawn_h > height) {
    cache.scale_y = height / static_cast<float>(std::max<LONG>(measured.cy, 1));
    drawn_h = height;
  }
  // Centred wins over right, and neither means left.
  cache.offset_x = (placement & kItemCentred) ? (width - drawn_w) / 2.0f : (placement & kItemRight) ? width - drawn_w : 0.0f;
  // Top wins over bottom, and neither means the middle: text 20 high in a cell of 30 starts at 5.
  cache.offset_y = (placement & kItemTop) ? 0.0f : (placement & kItemBottom) ? height - drawn_h : (height - drawn_h) / 2.0f;
}

}  // namespace

std::u16string ApplyPunctuationRule(const std::u16string& text, const std::uint32_t item_flags) {
  if (!(item_flags & kItemPunctuation) || !get_localize_info().punctuation) return text;
  // Trailing spaces are stepped over but kept: for "Hi. " end becomes 3, the mark tested is the
  // full stop at index 2, and the space is added back behind its replacement.
  std::size_t end = text.size();
  while (end > 0 && GRAPHEME::IsSpace(text[end - 1])) --end;
  // Text of spaces only has no mark, and end - 1 below would wrap around.
  if (end == 0) return text;
  // The rule takes the whole text as one line: a line break before the mark leaves the text as it is.
  if (text.find_first_of(u"\n\r\u2028\u2029") < end - 1) return text;
  for (const auto& [from, to] : PunctuationPairs())
    if (text[end - 1] == from) return text.substr(0, end - 1) + to + text.substr(end);
  return text;
}

// The outline fades faster than the text: alpha 255 gives 90, while 128 gives 128 * 0.314 * 0.354,
// cut to 14.
std::uint32_t OutlineAlpha(const std::uint32_t a) {
  if (a >= 255) return 90;
  const double factor = std::pow(a / 255.0, std::pow(2.0, 0.75));
  return static_cast<std::uint32_t>(std::clamp(std::trunc(a * factor * std::pow(2.0, -1.5)), 0.0, 255.0));
}

void OutlineOffsets(const float font_size, float (&offsets)[8][2]) {
  static constexpr float kDirections[8][2] = {{-0.92f, -0.38f}, {0.92f, -0.38f}, {-0.92f, 0.38f}, {0.92f, 0.38f},
                                              {-0.38f, -0.92f}, {0.38f, -0.92f}, {-0.38f, 0.92f}, {0.38f, 0.92f}};
  // The directions are nearly one unit long and hold for size 24; at 48 they double, so 0.92
  // becomes 1.84. A negative size gives no offset.
  const float scale = std::max(font_size / 24.0f, 0.0f);
  for (int i = 0; i < 8; ++i) {
    offsets[i][0] = kDirections[i][0] * scale;
    offsets[i][1] = kDirections[i][1] * scale;
  }
}

void menu_draw_item_text(const CMenu2&, const CMenu2Item::SDrawParam& p, const std::uint32_t colour,
                         const std::uint32_t outline) {
  const CMenu2Item& item = *p.item;
  const std::uint32_t placement = item.flags & kItemPlacementMask;
  // The cache is made even if the text turns out empty or invisible below.
  if (placement != kItemTop && !item.draw_cache) item.draw_cache = std::make_unique<CMenu2Item::draw_cache_t>();
  // A fully transparent text needs no outline pass either, as the outline's alpha would be 0 too.
  if (item.text.empty() || (colour >> 24) == 0 || !p.font) return;
  const font_use_t& use = *p.font_use;
  const std::uint32_t flags = use.flags | ((item.flags & kItemAlternativeStyle) ? kFontAlternativeStyle : 0);
  // Plain top placement draws at the cell's corner in the font's own scale, so nothing has to be
  // measured.
  if (placement == kItemTop || !item.draw_cache) {
    DrawText(*p.font, use, ApplyPunctuationRule(item.text, item.flags), static_cast<int>(p.left + 0.5f),
             static_cast<int>(p.top + 0.5f), use.scale_x, use.scale_y, flags, colour, outline);
    return;
  }
  CMenu2Item::draw_cache_t& cache = *item.draw_cache;
  const void* const font_key = p.font->Shared().get();
  // Cell position is left out because the cached offsets are relative to the cell. Item text and
  // flags are not compared either, so a change to them must come with a new revision to reach the
  // cached layout.
  if (cache.revision != item.revision || cache.font != font_key || cache.cell_width != p.width ||
      cache.cell_height != p.height || cache.font_scale_x != use.scale_x || cache.font_scale_y != use.scale_y) {
    ComputeLayout(cache, *p.font, use, item, flags, p.width, p.height);
    cache.revision = item.revision;
    cache.font = font_key;
    cache.cell_width = p.width;
    cache.cell_height = p.height;
    cache.font_scale_x = use.scale_x;
    cache.font_scale_y = use.scale_y;
  }
  // Adding 0.5 before the cast rounds positions from zero up to the nearest pixel: 10.6 becomes
  // 11.
  DrawText(*p.font, use, cache.text, static_cast<int>(p.left + cache.offset_x + 0.5f),
           static_cast<int>(p.top + cache.offset_y + 0.5f), cache.scale_x, cache.scale_y, flags, colour, outline);
}

std::uint32_t item_state_colour(const CMenu2Item& item, const std::int32_t state) {
  return state == 0 ? item.color_active : state == 1 ? item.color_inactive : item.color_unfocused;
}

void CMenu2Item::CDefaultDraw::operator()(const CMenu2& menu, const SDrawParam& p) const {
  menu_draw_item_text(menu, p, item_state_colour(*p.item, p.state), p.item->outline_color);
}

unsigned CMenu2Item::CDefaultBalloon::operator()(const CMenu2&, const SBalloonParam& p) const {
  // Returns 0 when there is no item or no sub text to show.
  if (!p.item || p.item->sub_text.empty()) return 0;
  // The anchor is centred across the cell and at most 16 below its top: a height of 20 gives 10, a
  // height of 60 gives 16.
  const float anchor[2] = {p.left + p.width / 2.0f, p.top + std::min(p.height / 2.0f, 16.0f)};
  return CWidgets::instance().ShowBalloon(p.item->sub_text, anchor, {kInterfaceFontRole, 0, 1});
}

}  // namespace menu2

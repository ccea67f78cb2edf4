// Text layout for GDI+ strings: lines broken at line feeds and, inside a layout width, at
// spaces (or anywhere when a word is too long), aligned in the layout rectangle. The default
// format leaves a sixth of an em of padding before and after each line, the typographic one
// none; trailing white space is left out of measurements unless the format asks for it.
// Layout works in device pixels; results go back to world units.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdiplus_internal.h"

using namespace Gdiplus;
using platform::gdiplus::Ready;

namespace {

// Measures and draws strings from one shared layout, so that both agree on where lines break. The
// entry points check their arguments with CheckText, then call LayOut, which splits the text
// (BuildLines), drops lines out of sight (KeepVisibleLines) and positions the rest (PlaceLines).
// That order matters, because vertical alignment uses the number of lines kept. The callers then
// report the bounds, turn glyph cells into region rectangles or blend glyph coverage into the
// target bitmap. A Layout lives for one call and nothing is cached between calls.
bool IsSpace(char32_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xA0; }

// One decoded character. The index and units fields point back into the UTF-16 text, which lets
// fitted counts and character ranges be given in the caller's units even where a surrogate pair
// became one glyph.
struct Glyph {
  char32_t ch = 0;
  INT index = 0;  // first UTF-16 unit
  INT units = 1;
  float x = 0.0f;  // pen position, device pixels, relative to the line start
  float advance = 0.0f;
  bool trailing = false;  // trailing white space of its line
};

struct TextLine {
  std::vector<Glyph> glyphs;
  float width = 0.0f;  // measured width (without trailing white space unless measured)
  float x = 0.0f;      // device x of the line start
  float top = 0.0f;    // device y of the line top
};

// The result of LayOut, in device pixels throughout. The fitted field counts UTF-16 units, not
// glyphs, and em, grid_fit and one_bit are kept so that drawing uses the same settings as
// measuring.
struct Layout {
  std::vector<TextLine> lines;
  float pad = 0.0f;
  float line_height = 0.0f;
  float ascent = 0.0f;
  float em = 0.0f;
  bool grid_fit = true;
  bool one_bit = false;
  INT fitted = 0;
  RectF bounds{};  // device pixels
};

// The two hints excluded here are the ones without grid fitting; every other hint, the system
// default included, counts as fitted.
bool IsGridFit(TextRenderingHint hint) {
  return hint != TextRenderingHintSingleBitPerPixel && hint != TextRenderingHintAntiAlias;
}

bool IsOneBit(TextRenderingHint hint) {
  return hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit;
}

std::vector<Glyph> Decode(const WCHAR* text, INT length) {
  std::vector<Glyph> glyphs;
  for (INT i = 0; i < length;) {
    Glyph g;
    g.index = i;
    char32_t c = text[i];
    // A high surrogate is joined only with a low one inside the length; an unpaired one stays a
    // one-unit glyph. For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 with
    // two units.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      g.units = 2;
    }
    g.ch = c;
    glyphs.push_back(g);
    i += g.units;
  }
  return glyphs;
}

// Moves the glyphs after the last break opportunity of line to a new line; false when the
// line has no earlier opportunity than its end.
void BreakLine(std::vector<TextLine>& lines) {
  TextLine& line = lines.back();
  std::size_t cut = line.glyphs.size();
  for (std::size_t i = line.glyphs.size(); i-- > 1;) {
    if (IsSpace(line.glyphs[i - 1].ch) && !IsSpace(line.glyphs[i].ch)) {
      cut = i;
      break;
    }
  }
  TextLine next;
  if (cut < line.glyphs.size()) {
    next.glyphs.assign(line.glyphs.begin() + static_cast<std::ptrdiff_t>(cut), line.glyphs.end());
    line.glyphs.resize(cut);
    // Moved glyphs still hold positions from the old line, so they are shifted until the first one
    // stands at 0. A word that began at 40 with glyphs at 40 and 48 then has them at 0 and 8.
    const float shift = next.glyphs.front().x;
    for (Glyph& g : next.glyphs) g.x -= shift;
  }
  // This comes last because push_back may reallocate the vector and leave the reference line
  // dangling. When no cut was found, next is empty and the glyph that did not fit becomes its
  // first one.
  lines.push_back(std::move(next));
}

void MeasureLine(TextLine& line, bool measure_trailing) {
  std::size_t end = line.glyphs.size();
  // White space at the end is only flagged, not removed, so the glyphs keep their indices for the
  // fitted count. GdipMeasureCharacterRanges skips flagged glyphs.
  if (!measure_trailing)
    while (end > 0 && IsSpace(line.glyphs[end - 1].ch)) line.glyphs[--end].trailing = true;
  // The width runs to the right edge of the last counted glyph. A line that is empty or holds only
  // unmeasured white space has width 0.
  line.width = end > 0 ? line.glyphs[end - 1].x + line.glyphs[end - 1].advance : 0.0f;
}

// Splits the text into lines at line feeds and, when wrapping, where a line outgrows room.
void BuildLines(const WCHAR* text, INT length, const GpFont& font, bool wrap, float room, Layout& layout) {
  const std::vector<Glyph> glyphs = Decode(text, length);
  // There is a line from the start, so lines.back() is valid below, and empty text also yields one
  // line, which LayOut then clears.
  layout.lines.emplace_back();
  float pen = 0.0f;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    Glyph g = glyphs[i];
    if (g.ch == u'\r' || g.ch == u'\n') {
      // CR LF counts as one break, so the LF is stepped over; a lone CR or LF breaks too. Text
      // that ends in a break gets an empty last line.
      if (g.ch == u'\r' && i + 1 < glyphs.size() && glyphs[i + 1].ch == u'\n') ++i;
      layout.lines.emplace_back();
      pen = 0.0f;
      continue;
    }
    // A tab is measured as four spaces wherever it stands; there are no tab stops. The glyph
    // itself keeps the tab character.
    const char32_t shown = g.ch == u'\t' ? char32_t(u' ') : g.ch;
    g.advance = platform::fonts::Advance(*font.face, shown, layout.em, layout.grid_fit);
    if (g.ch == u'\t') g.advance *= 4.0f;
    // White space never starts a new line and may hang past the room. The check for a non-empty
    // line gives each line at least one glyph, however narrow the room is. With room 50, a pen at
    // 45 and an advance of 10, 55 > 50 forces a break.
    if (wrap && !IsSpace(g.ch) && !layout.lines.back().glyphs.empty() && pen + g.advance > room) {
      BreakLine(layout.lines);
      // The reference is taken after BreakLine, which may have moved the vector's storage. The pen
      // resumes behind the glyphs that were carried over, or at 0 when there were none.
      const TextLine& moved = layout.lines.back();
      pen = moved.glyphs.empty() ? 0.0f : moved.glyphs.back().x + moved.glyphs.back().advance;
    }
    g.x = pen;
    pen += g.advance;
    layout.lines.back().glyphs.push_back(g);
  }
}

// Lines wholly below the rectangle are not laid out; with LineLimit, neither are cut ones.
void KeepVisibleLines(float height, INT flags, Layout& layout) {
  // A box without height sets no limit, so all lines stay.
  if (height <= 0.0f) return;
  std::size_t keep = 0;
  while (keep < layout.lines.size()) {
    const float top = static_cast<float>(keep) * layout.line_height;
    const float bottom = top + layout.line_height;
    // With a height of 50 and lines of 20, the third line spans 40 to 60: it is kept by default
    // and dropped under LineLimit. The fourth starts at 60 and goes either way. The 0.01 absorbs
    // float rounding when a line ends exactly at the edge.
    if (top >= height || ((flags & StringFormatFlagsLineLimit) && bottom > height + 0.01f)) break;
    ++keep;
  }
  layout.lines.resize(keep);
}

// Aligns the lines in the rectangle (device pixels) and takes the bounds of the whole text.
void PlaceLines(const RectF& device_box, const GpStringFormat& format, Layout& layout) {
  const float width = device_box.Width, height = device_box.Height;
  const bool measure_trailing = (format.flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
  const float total = static_cast<float>(layout.lines.size()) * layout.line_height;
  float y = device_box.Y;
  // With no height the box acts as a point, and the text is centred on it or, for far alignment,
  // ends at it. The total may exceed a given height, which moves y above the box.
  if (format.line_align == StringAlignmentCenter) y += (height > 0.0f ? height - total : -total) / 2.0f;
  if (format.line_align == StringAlignmentFar) y += height > 0.0f ? height - total : -total;
  float left = 0.0f, right = 0.0f;
  for (std::size_t n = 0; n < layout.lines.size(); ++n) {
    TextLine& line = layout.lines[n];
    MeasureLine(line, measure_trailing);
    const float x0 = device_box.X;
    // Near and far alignment keep the padding between text and edge; centring needs none, since it
    // is equal on both sides. Width 100, pad 4 and a line of 30 give offsets of 4, 35 and 66 for
    // near, centre and far.
    if (format.align == StringAlignmentNear) line.x = x0 + layout.pad;
    if (format.align == StringAlignmentCenter)
      line.x = x0 + (width > 0.0f ? (width - line.width) / 2.0f : -line.width / 2.0f);
    if (format.align == StringAlignmentFar)
      line.x = x0 + (width > 0.0f ? width - layout.pad - line.width : -layout.pad - line.width);
    line.top = y + static_cast<float>(n) * layout.line_height;
    // Empty lines leave the count alone, so it ends behind the last glyph of the last line that
    // has any. LayOut replaces it with the full length when no line was dropped.
    if (!line.glyphs.empty()) layout.fitted = line.glyphs.back().index + line.glyphs.back().units;
    // The first line sets both edges outright; starting from 0 would wrongly pull the origin into
    // the bounds of a box that lies elsewhere.
    left = n > 0 ? std::min(left, line.x - layout.pad) : line.x - layout.pad;
    right = n > 0 ? std::max(right, line.x + line.width + layout.pad) : line.x + line.width + layout.pad;
  }
  if (layout.lines.empty())
    layout.bounds = RectF{device_box.X, device_box.Y, 0.0f, 0.0f};
  else
    layout.bounds = RectF{left, y, right - left, total};
}

Layout LayOut(const GpGraphics* graphics, const WCHAR* text, INT length, const GpFont& font, const RectF& box,
              const GpStringFormat& format) {
  Layout layout;
  const float scale = platform::gdiplus::DeviceScale(graphics);
  const TextRenderingHint hint = graphics ? graphics->hint : TextRenderingHintSystemDefault;
  const auto& metrics = platform::fonts::MetricsOf(*font.face);
  // Font metrics come in design units. With 2048 units per em, a line spacing of 2560 and an em of
  // 16 pixels, a line is 16 * 2560 / 2048 = 20 pixels high.
  const float per_unit = 1.0f / static_cast<float>(metrics.units_per_em);
  layout.em = platform::gdiplus::EmPixels(font, graphics);
  layout.grid_fit = IsGridFit(hint);
  layout.one_bit = IsOneBit(hint);
  layout.pad = format.typographic ? 0.0f : layout.em / 6.0f;
  layout.line_height = layout.em * static_cast<float>(metrics.line_spacing) * per_unit;
  layout.ascent = layout.em * static_cast<float>(metrics.ascent) * per_unit;
  const RectF device_box{box.X * scale, box.Y * scale, box.Width * scale, box.Height * scale};
  // A box without width cannot wrap; its lines end only at line breaks in the text.
  const bool wrap = device_box.Width > 0.0f && !(format.flags & StringFormatFlagsNoWrap);

  // The padding on both sides is taken off the room. A width of 100 with an em of 24 has a pad of
  // 4 and leaves 92 for glyphs.
  BuildLines(text, length, font, wrap, device_box.Width - 2.0f * layout.pad, layout);
  const std::size_t all_lines = layout.lines.size();
  KeepVisibleLines(device_box.Height, format.flags, layout);
  if (length == 0) layout.lines.clear();
  PlaceLines(device_box, format, layout);
  // With every line kept, the whole text fitted, including line break characters that have no
  // glyph. Empty text had its one line cleared, so the sizes differ and fitted stays 0, which is
  // also its length.
  if (layout.lines.size() == all_lines) layout.fitted = length;
  return layout;
}

const GpStringFormat& FormatOrDefault(const GpStringFormat* format) {
  // One shared constant default is used for all calls without a format, so the returned reference
  // outlives the layout made from it.
  static const GpStringFormat fallback;
  return format ? *format : fallback;
}

// Besides checking, this replaces a length of -1 with the count up to the terminating zero.
// Callers must therefore use length only after the call; other negative values are refused.
Status CheckText(const GpGraphics* graphics, const WCHAR* text, INT& length, const GpFont* font) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  if (!graphics || !text || !font || !font->face) return InvalidParameter;
  if (length == -1) {
    length = 0;
    while (text[length] != u'\0') ++length;
  }
  return length < 0 ? InvalidParameter : Ok;
}

// Blends one glyph's coverage at its pen position, inside the clip rectangle.
void DrawGlyph(GpBitmap& bitmap, const Layout& layout, const GpFont& font, const Glyph& g, float pen_x, float baseline,
               ARGB color, const Rect& clip) {
  platform::fonts::GlyphBitmap image;
  // The whole pixel goes into the bitmap position and the remainder into rendering. A pen at 10.3
  // renders with an offset of 0.3 and is placed from column 10; vertically the baseline is rounded
  // to a whole row.
  const float origin = std::floor(pen_x);
  if (!platform::fonts::RenderGlyph(*font.face, g.ch, layout.em, pen_x - origin, layout.one_bit, layout.grid_fit, &image))
    return;
  const INT x0 = static_cast<INT>(origin) + image.left;
  const INT y0 = static_cast<INT>(std::lround(baseline)) - image.top;
  for (INT y = 0; y < image.height; ++y) {
    const INT py = y0 + y;
    // The clip is the only bounds check before BlendPixel, so it has to lie within the bitmap, as
    // ClipFor makes sure.
    if (py < clip.Y || py >= clip.Y + clip.Height) continue;
    for (INT x = 0; x < image.width; ++x) {
      const INT px = x0 + x;
      const unsigned coverage = image.coverage[static_cast<std::size_t>(y) * image.width + x];
      if (coverage == 0 || px < clip.X || px >= clip.X + clip.Width) continue;
      platform::gdiplus::BlendPixel(bitmap, px, py, color, coverage);
    }
  }
}

Rect ClipFor(const GpBitmap& bitmap, const RectF& box, float scale, const GpStringFormat& format) {
  Rect clip{0, 0, bitmap.width, bitmap.height};
  if (box.Width <= 0.0f || box.Height <= 0.0f || (format.flags & StringFormatFlagsNoClip)) return clip;
  // Edges are rounded outward so that partly covered pixels are still drawn, then held inside the
  // bitmap. A box from 2.5 to 7.2 at scale 1 covers columns 2 to 7. A box wholly outside gives a
  // zero size through the max below.
  const INT left = std::max(0, static_cast<INT>(std::floor(box.X * scale)));
  const INT top = std::max(0, static_cast<INT>(std::floor(box.Y * scale)));
  const INT right = std::min(bitmap.width, static_cast<INT>(std::ceil((box.X + box.Width) * scale)));
  const INT bottom = std::min(bitmap.height, static_cast<INT>(std::ceil((box.Y + box.Height) * scale)));
  return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const GpRectF* box, const GpStringFormat* format, GpRectF* bounds, INT* codepoints_fitted,
                           INT* lines_filled) {
  if (const Status status = CheckText(graphics, text, length, font); status != Ok) return status;
  if (!box || !bounds) return InvalidParameter;
  const Layout layout = LayOut(graphics, text, length, *font, *box, FormatOrDefault(format));
  const float scale = platform::gdiplus::DeviceScale(graphics);
  *bounds = RectF{layout.bounds.X / scale, layout.bounds.Y / scale, layout.bounds.Width / scale,
                  layout.bounds.Height / scale};
  // Despite the parameter's name this is a number of UTF-16 units: a surrogate pair counts as two.
  if (codepoints_fitted) *codepoints_fitted = layout.fitted;
  if (lines_filled) *lines_filled = static_cast<INT>(layout.lines.size());
  return Ok;
}

GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                    const GpRectF& box, const GpStringFormat* format, INT region_count,
                                    GpRegion** regions) {
  if (const Status status = CheckText(graphics, text, length, font); status != Ok) return status;
  // The format is required here, as it carries the ranges, and there must be exactly one region
  // for each.
  if (!format || !regions || region_count != static_cast<INT>(format->ranges.size())) return InvalidParameter;
  // All ranges and regions are checked before the first region is changed, so a refused call
  // leaves every region as it was.
  for (INT r = 0; r < region_count; ++r) {
    const CharacterRange& range = format->ranges[r];
    if (!regions[r] || range.First < 0 || range.Length < 0 || range.First + range.Length > length) return InvalidParameter;
  }
  const Layout layout = LayOut(graphics, text, length, *font, box, *format);
  const float scale = platform::gdiplus::DeviceScale(graphics);
  const bool clip = box.Width > 0.0f && box.Height > 0.0f && !(format->flags & StringFormatFlagsNoClip);
  for (INT r = 0; r < region_count; ++r) {
    const CharacterRange& range = format->ranges[r];
    GpRegion& region = *regions[r];
    region.infinite = false;
    region.rects.clear();
    for (const TextLine& line : layout.lines) {
      for (const Glyph& g : line.glyphs) {
        // A glyph counts when its units overlap the range, so a range that touches half of a
        // surrogate pair takes the whole glyph. A pair at index 3 is included for a range of one
        // unit at 4.
        if (g.trailing || g.index + g.units <= range.First || g.index >= range.First + range.Length) continue;
        float left = (line.x + g.x) / scale, right = (line.x + g.x + g.advance) / scale;
        float top = line.top / scale, bottom = (line.top + layout.line_height) / scale;
        if (clip) {
          left = std::max(left, box.X), right = std::min(right, box.X + box.Width);
          top = std::max(top, box.Y), bottom = std::min(bottom, box.Y + box.Height);
        }
        // Each glyph adds its own rectangle, and neighbours are not merged. Cells with nothing
        // left after clipping are skipped, so a range out of sight ends with an empty region.
        if (right > left && bottom > top) region.rects.push_back(RectF{left, top, right - left, bottom - top});
      }
    }
  }
  return Ok;
}

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const GpRectF* box,
                        const GpStringFormat* format, const GpBrush* brush) {
  if (const Status status = CheckText(graphics, text, length, font); status != Ok) return status;
  if (!box || !brush) return InvalidParameter;
  GpBitmap* const bitmap = graphics->target;
  if (!bitmap) return NotImplemented;
  if (bitmap->locked) return WrongState;
  const GpStringFormat& chosen = FormatOrDefault(format);
  const Layout layout = LayOut(graphics, text, length, *font, *box, chosen);
  const Rect clip = ClipFor(*bitmap, *box, platform::gdiplus::DeviceScale(graphics), chosen);
  for (const TextLine& line : layout.lines) {
    // Only the start of the line is rounded to a whole pixel; the glyph positions within it are
    // added unrounded.
    const float start = layout.grid_fit ? std::round(line.x) : line.x;
    const float baseline = line.top + layout.ascent;
    for (const Glyph& g : line.glyphs)
      if (!IsSpace(g.ch) && g.ch != u'\t') DrawGlyph(*bitmap, layout, *font, g, start + g.x, baseline, brush->color, clip);
  }
  return Ok;
}

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const GpRectF* box,
                        const GpStringFormat* format, const GpSolidFill* brush) {
  // The cast selects the GpBrush overload; without it this function would call itself for ever. A
  // null brush stays null and is refused there.
  return GdipDrawString(graphics, text, length, font, box, format, static_cast<const GpBrush*>(brush));
}

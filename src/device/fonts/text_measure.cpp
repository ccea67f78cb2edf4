// Measuring text and copying it without mark-up.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "device/fonts/d3d_font.h"
#include "device/fonts/glyph_render.h"
#include "device/fonts/text_markup.h"
#include "device/fonts/user_icon.h"
#include "platform/kernel/codepage.h"
#include "tlib/language/localize.h"
#include "tlib/text/grapheme.h"

namespace {

using device_fonts::GlyphKey;

// Walks text grapheme by grapheme to find its size and final pen position, and copies text with
// its mark-up left out. MeasureWithPen does the measuring: MeasureSegments takes the size from it
// and Advance the pen, while MeasureA first converts bytes to UTF-16. Widths come from the ASCII
// sheet's rectangles, the glyph cache or the font's fixed advance. Measuring may render a missing
// glyph into the shared cache, so it is not a read-only use of the font object. StripMarkup runs
// the same walk with callbacks that copy.
bool IsSingle(const WCHAR* text, const GRAPHEME::SSEGMENT& g) { return g.end - g.start == 1 && text[g.start] <= 128; }

GlyphKey KeyOf(const WCHAR* text, const GRAPHEME::SSEGMENT& g) {
  return device_fonts::MakeGlyphKey(std::u16string(text + g.start, text + g.end), IsSingle(text, g));
}

// A unit the walk hands on as a grapheme of its own: not NUL, a line break or half of a pair.
bool IsPlainUnit(const WCHAR unit) {
  return unit != 0 && unit != u'\n' && unit != u'\r' && (unit < 0xD800 || unit > 0xDFFF);
}

// A null sheet stands for the global one.
bool SheetHasTexture(const std::shared_ptr<D3DFont_UserIcon>& sheet) {
  const D3DFont_UserIcon& s = sheet ? *sheet : device_fonts::GlobalUserIcon();
  return s.texture != nullptr;
}

// The size of text and the pen where drawing it ends (the draw's own advance, without the
// padding the size gives the last ASCII glyph).
SIZE MeasureWithPen(D3DFont::SSharedObject& o, const WCHAR* begin, const WCHAR* end, std::uint32_t draw_flags,
                    int* lines, const std::shared_ptr<D3DFont_UserIcon>& sheet, float* pen_out) {
  SIZE size{0, 0};
  int line_count = 1;
  float pen = 0.0f;
  if (begin && begin < end) {
    // A LOGFONT height may be negative, which selects character height, so only its magnitude is
    // used.
    const LONG h = std::abs(o.description.logfont.lfHeight);
    // Height already counted for the current line. Each line adds h once, at its first grapheme or
    // measured icon, so an empty line adds none: with h = 20, "a\n\nb" measures 40 high although
    // three lines are counted.
    LONG line_so_far = 0;
    const auto update = [&](float extra) {
      // The widest line wins, and the fraction is cut off: 10.5 counts as 10.
      size.cx = std::max(size.cx, static_cast<LONG>(extra + pen));
      if (line_so_far < h) {
        size.cy += h - line_so_far;
        line_so_far = h;
      }
    };
    const bool proportional = o.description.flags & kFontProportional;
    const auto grapheme = [&](const GRAPHEME::SSEGMENT& g) {
      // Printable ASCII is found on the sheet by its code; the glyph cache's key is made only for it.
      const bool printable = IsSingle(begin, g) && begin[g.start] >= 32 && begin[g.start] <= 126;
      float advance = 0, extra = 0;
      // The sheet starts at code 32, so 'A' (65) is rectangle 33. Codes 127 and 128 are single
      // units too but have no rectangle here.
      const RECT* ascii = printable ? &o.ascii_rects[begin[g.start] - 32] : nullptr;
      if (proportional) {
        if (ascii && o.ascii_texture) {
          // The rectangle is two pixels wider than the advance. The extra 2 goes into the size but
          // not the pen: a rectangle 12 wide moves the pen by 10 and makes the text 12 wide.
          advance = static_cast<float>(ascii->right - ascii->left - 2);
          extra = 2;
        } else {
          const std::size_t cell = device_fonts::FindOrRenderGlyph(o, KeyOf(begin, g));
          // An index outside the cells leaves the advance at 0; the grapheme then adds no width
          // but still gives its line a height.
          if (cell < o.cells.size()) advance = o.cells[cell].advance;
        }
      } else if (IsSingle(begin, g)) {
        if (ascii && o.description.logfont.lfCharSet == 0) {
          advance = static_cast<float>(ascii->right - ascii->left - 2);
          extra = 2;
        } else {
          // In a fixed-pitch font a single unit up to 128 takes half the full advance and other
          // graphemes take all of it: 12 and 24 for an advance of 24.
          advance = o.advance * 0.5f;
        }
      } else {
        advance = static_cast<float>(o.advance);
      }
      pen += advance;
      update(extra);
      return true;
    };
    const auto line_break = [&](const GRAPHEME::SSEGMENT&) {
      pen = 0;
      line_so_far = 0;
      ++line_count;
      return true;
    };
    const auto span = [&](int closing, const GRAPHEME::SSEGMENT&) {
      // An icon span is as wide as one full advance, and only when the caller asks for icons and
      // there is a texture to draw; other spans take no room.
      if (closing == u'}' && (draw_flags & kDrawMeasureIcons) && SheetHasTexture(sheet)) {
        pen += static_cast<float>(o.advance);
        update(0);
      }
      return true;
    };
    const GRAPHEME::Selector selector = device_fonts::QualifySelector(draw_flags);
    // One plain unit is one grapheme: the walk (and its break iterator) would find just that.
    if (end - begin == 1 && IsPlainUnit(*begin) && selector(*begin) == 0)
      grapheme({0, 1});
    else
      GRAPHEME::SplitGraphemes(begin, static_cast<int>(end - begin), std::ref(grapheme), std::ref(line_break),
                               &selector, std::ref(span));  // by reference: nothing allocated
  }
  // Text that is null or empty still counts as one line, with a size of 0 by 0.
  if (lines) *lines = line_count;
  if (pen_out) *pen_out = pen;
  return size;
}

}  // namespace

SIZE D3DFont::MeasureSegments(SSharedObject& o, SIZE* out, const WCHAR* begin, const WCHAR* end,
                              std::uint32_t draw_flags, int* lines, const std::shared_ptr<D3DFont_UserIcon>& sheet) {
  const SIZE size = MeasureWithPen(o, begin, end, draw_flags, lines, sheet, nullptr);
  if (out) *out = size;
  return size;
}

// A line break resets the pen, so for text of several lines this is the advance of the last line
// alone.
float D3DFont::Advance(SSharedObject& o, const WCHAR* begin, const WCHAR* end, std::uint32_t draw_flags,
                       const std::shared_ptr<D3DFont_UserIcon>& sheet) {
  float pen = 0.0f;
  MeasureWithPen(o, begin, end, draw_flags, nullptr, sheet, &pen);
  return pen;
}

SIZE D3DFont::MeasureA(D3DFont& font, SIZE* out, const char* begin, const char* end) {
  std::u16string wide;
  if (begin) {
    // An end one before begin marks a zero-terminated string, whose length is then counted here.
    const std::size_t length = end - begin == -1 ? std::strlen(begin) : static_cast<std::size_t>(end - begin);
    // The added 10 keeps the buffer non-empty even for a length of 0.
    std::vector<WCHAR> buffer(length * 4 + 10);
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, begin, static_cast<int>(length), buffer.data(),
                                      static_cast<int>(buffer.size()));
    // A failed conversion returns 0 and leaves the text empty, which measures 0 by 0.
    if (n > 0) wide.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  return MeasureSegments(*font.Shared(), out, wide.data(), wide.data() + wide.size(), font.DrawFlags(), nullptr,
                         font.user_icon);
}

WCHAR* D3DFont::StripMarkup(WCHAR* out, int length, const WCHAR* begin, const WCHAR* end, std::uint32_t draw_flags) {
  if (!out || length <= 0) return out;
  int written = 0;
  // One unit is held back for the terminator: a length of 4 copies "abcde" as "abc", and a length
  // of 1 gives an empty string.
  const int room = length - 1;
  const auto append = [&](const WCHAR* text, int n) {
    const int take = std::min(n, room - written);
    std::copy_n(text, take, out + written);
    written += take;
    // False reports that the buffer is full.
    return written < room;
  };
  if (begin && begin < end) {
    const auto grapheme = [&](const GRAPHEME::SSEGMENT& g) { return append(begin + g.start, g.end - g.start); };
    // A break is written as a single "\n", whatever units it had in the source.
    const auto line_break = [&](const GRAPHEME::SSEGMENT&) { return append(u"\n", 1); };
    const GRAPHEME::Selector selector = device_fonts::QualifySelector(draw_flags);
    GRAPHEME::SplitGraphemes(begin, static_cast<int>(end - begin), grapheme, line_break, &selector, nullptr);
  }
  out[written] = 0;
  return out;
}

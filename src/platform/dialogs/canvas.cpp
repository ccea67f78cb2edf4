// The drawing surface of the dialog layer: rectangles, lines, pictures and text in memory,
// clipped, then shown in a window's screen.
#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_internal.h"
#include "platform/gdi/gdi_internal.h"

namespace platform::dialogs {

Canvas::Canvas(int width, int height, std::uint32_t background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      clip_{0, 0, width_, height_},
      pixels_(static_cast<std::size_t>(width_) * height_, background) {}

void Canvas::set_clip(const RECT& clip) {
  clip_ = RECT{std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0), std::min<LONG>(clip.right, width_),
               std::min<LONG>(clip.bottom, height_)};
}

void Canvas::fill(const RECT& rect, std::uint32_t colour) {
  const LONG left = std::max(rect.left, clip_.left), right = std::min(rect.right, clip_.right);
  const LONG top = std::max(rect.top, clip_.top), bottom = std::min(rect.bottom, clip_.bottom);
  for (LONG y = top; y < bottom; ++y)
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + left, std::max<LONG>(right - left, 0),
                colour);
}

void Canvas::frame(const RECT& r, std::uint32_t colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  fill(RECT{r.left, r.top, r.right, r.top + 1}, colour);
  fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
  fill(RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
  fill(RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

void Canvas::dotted_frame(const RECT& r, std::uint32_t colour) {
  for (LONG x = r.left; x < r.right; x += 2) {
    blend(x, r.top, colour, 255);
    blend(x, r.bottom - 1, colour, 255);
  }
  for (LONG y = r.top; y < r.bottom; y += 2) {
    blend(r.left, y, colour, 255);
    blend(r.right - 1, y, colour, 255);
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    const int x = steps ? x0 + (x1 - x0) * i / steps : x0;
    const int y = steps ? y0 + (y1 - y0) * i / steps : y0;
    blend(x, y, colour, 255);
  }
}

void Canvas::blend(int x, int y, std::uint32_t colour, unsigned coverage) {
  if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom || coverage == 0) return;
  const unsigned alpha = ((colour >> 24) * coverage + 127) / 255;
  std::uint32_t& target = pixels_[static_cast<std::size_t>(y) * width_ + x];
  if (alpha >= 255) {
    target = colour | 0xFF000000u;
    return;
  }
  auto mix = [alpha](std::uint32_t a, std::uint32_t b, int shift) {
    const unsigned ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return ((ca * alpha + cb * (255 - alpha) + 127) / 255) << shift;
  };
  target = 0xFF000000u | mix(colour, target, 16) | mix(colour, target, 8) | mix(colour, target, 0);
}

void Canvas::stretched_picture(const RECT& target, int width, int height, const std::uint32_t* argb) {
  const LONG w = target.right - target.left, h = target.bottom - target.top;
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return;
  for (LONG row = 0; row < h; ++row)
    for (LONG column = 0; column < w; ++column) {
      const std::uint32_t p = argb[static_cast<std::size_t>(row * height / h) * width + column * width / w];
      blend(target.left + column, target.top + row, p | 0xFF000000u, p >> 24);
    }
}

void Canvas::picture(int x, int y, int width, int height, const std::uint32_t* argb) {
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const std::uint32_t p = argb[static_cast<std::size_t>(row) * width + column];
      blend(x + column, y + row, p | 0xFF000000u, p >> 24);
    }
}

int Canvas::text(HFONT font, int x, int top, std::u16string_view text, std::uint32_t colour) {
  const gdi::FontObject* object = gdi::FontOf(font);
  TEXTMETRICW tm{};
  float em = 0.0f;
  if (!object || !gdi::MetricsOfFont(*object, &tm, &em)) return x;
  const bool one_bit = object->logfont.lfQuality == NONANTIALIASED_QUALITY;
  const int baseline = top + tm.tmAscent;
  float pen = static_cast<float>(x);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
    fonts::GlyphBitmap glyph;
    const int origin = static_cast<int>(std::lround(pen));
    if (pen < clip_.right && fonts::RenderGlyph(*object->face, ch, em, 0.0f, one_bit, true, &glyph)) {
      for (int row = 0; row < glyph.height; ++row)
        for (int column = 0; column < glyph.width; ++column)
          blend(origin + glyph.left + column, baseline - glyph.top + row, colour,
                glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column]);
    }
    pen += fonts::Advance(*object->face, ch, em, true);
  }
  return static_cast<int>(std::lround(pen));
}

// ---- Text layout ----------------------------------------------------------------------------

int TextWidth(HFONT font, std::u16string_view text) {
  const gdi::FontObject* object = gdi::FontOf(font);
  return object ? gdi::TextWidth(*object, text) : 0;
}

int LineHeight(HFONT font) {
  const gdi::FontObject* object = gdi::FontOf(font);
  TEXTMETRICW tm{};
  return object && gdi::MetricsOfFont(*object, &tm, nullptr) ? tm.tmHeight : 16;
}

int Ascent(HFONT font) {
  const gdi::FontObject* object = gdi::FontOf(font);
  TEXTMETRICW tm{};
  return object && gdi::MetricsOfFont(*object, &tm, nullptr) ? tm.tmAscent : 12;
}

namespace {
// Wraps one paragraph (no line breaks in it) at the width.
void WrapParagraph(HFONT font, std::u16string_view paragraph, int width, std::vector<std::u16string>& lines) {
  if (width <= 0 || TextWidth(font, paragraph) <= width) {
    lines.emplace_back(paragraph);
    return;
  }
  std::size_t start = 0;
  while (start < paragraph.size()) {
    std::size_t end = start, last_space = std::u16string_view::npos;
    while (end < paragraph.size() && TextWidth(font, paragraph.substr(start, end - start + 1)) <= width) {
      if (paragraph[end] == u' ') last_space = end;
      ++end;
    }
    if (end >= paragraph.size()) {
      lines.emplace_back(paragraph.substr(start));
      return;
    }
    std::size_t cut = last_space != std::u16string_view::npos && last_space > start ? last_space : std::max(end, start + 1);
    lines.emplace_back(paragraph.substr(start, cut - start));
    start = cut;
    while (start < paragraph.size() && paragraph[start] == u' ') ++start;
  }
}
}  // namespace

std::vector<std::u16string> LayoutLines(HFONT font, std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(u'\n', start);
    std::u16string_view paragraph = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
    WrapParagraph(font, paragraph, width, lines);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::u16string StripPrefix(std::u16string_view text, int* mnemonic) {
  std::u16string shown;
  if (mnemonic) *mnemonic = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && mnemonic && *mnemonic < 0) *mnemonic = static_cast<int>(shown.size());
    }
    shown += text[i];
  }
  return shown;
}

void DrawLabel(Canvas& canvas, HFONT font, int x, int top, std::u16string_view text, std::uint32_t colour, bool prefix) {
  int mnemonic = -1;
  const std::u16string shown = prefix ? StripPrefix(text, &mnemonic) : std::u16string(text);
  canvas.text(font, x, top, shown, colour);
  if (mnemonic >= 0) {
    const int left = x + TextWidth(font, std::u16string_view(shown).substr(0, mnemonic));
    const int right = x + TextWidth(font, std::u16string_view(shown).substr(0, mnemonic + 1));
    const int y = top + Ascent(font) + 1;
    canvas.fill(RECT{left, y, right, y + 1}, colour);
  }
}

}  // namespace platform::dialogs

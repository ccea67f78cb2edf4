// Cost of the GDI+ calls a glyph-cache fill makes: measuring one grapheme and drawing it into
// a small RGB565 bitmap, for Latin and Japanese text through a Latin face.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi/gdiplus.h"

using namespace Gdiplus;

namespace {

// The GDI+ objects a cell fill draws with, set up once and kept for a whole run. The library must
// be started before the first of them is created and shut down after the last is deleted.
struct Session {
  ULONG_PTR token = 0;
  GpFont* font = nullptr;
  GpBitmap* bitmap = nullptr;
  GpGraphics* graphics = nullptr;
  GpSolidFill* white = nullptr;
  GpSolidFill* black = nullptr;
  GpStringFormat* format = nullptr;

  explicit Session(TextRenderingHint hint) {
    const GdiplusStartupInput input;
    GdiplusStartup(&token, &input, nullptr);
    LOGFONTW lf{};
    // A negative height asks for the character height, 24, rather than the height of the whole
    // line cell.
    lf.lfHeight = -24;
    lf.lfWeight = FW_NORMAL;
    const std::u16string face = u"DejaVu Sans";
    // Copies 11 characters without a terminator; the zeroed LOGFONTW supplies it.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    GdipCreateFontFromLogfontW(nullptr, &lf, &font);
    // With no pixel memory passed in, GDI+ allocates the bitmap's own, so the stride of 0 is not
    // used.
    GdipCreateBitmapFromScan0(256, 256, 0, PixelFormat16bppRGB565, nullptr, &bitmap);
    GdipGetImageGraphicsContext(bitmap, &graphics);
    GdipSetPageUnit(graphics, UnitPixel);
    GdipSetTextRenderingHint(graphics, hint);
    GdipCreateSolidFill(0xFFFFFFFF, &white);
    GdipCreateSolidFill(0xFF000000, &black);
    GdipCreateStringFormat(0, 0, &format);
  }
  ~Session() {
    GdipDeleteStringFormat(format);
    GdipDeleteBrush(white);
    GdipDeleteBrush(black);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    GdipDeleteFont(font);
    GdiplusShutdown(token);
  }
};

// One cell fill: measure, fill the cell with black, draw.
void FillCells(benchmark::State& state, const std::u16string& text, TextRenderingHint hint) {
  // Built before the loop, so start-up and font creation stay out of the timing.
  Session session(hint);
  std::size_t i = 0;
  for (auto _ : state) {
    // Steps one UTF-16 unit per iteration and wraps: with the 54 units of kLatin, i = 54 is 'T'
    // again. The text must not be empty.
    const WCHAR* ch = text.c_str() + (i++ % text.size());
    // A layout rectangle of zero size leaves the measured text unbounded.
    const RectF empty{0, 0, 0, 0};
    RectF box{};
    GdipMeasureString(session.graphics, ch, 1, session.font, &empty, session.format, &box, nullptr, nullptr);
    GdipFillRectangleI(session.graphics, session.black, 0, 0, 40, 40);
    // Starts 4 pixels left of the cell and widens by the same 4, so the right edge stays at
    // box.Width: a width of 20 spans -4 to 20.
    const RectF layout{-4, 0, box.Width + 4, box.Height};
    GdipDrawString(session.graphics, ch, 1, session.font, &layout, session.format, session.white);
  }
}

const std::u16string kLatin = u"The quick brown fox jumps over the lazy dog 0123456789";
const std::u16string kJapanese = u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";

void BM_LatinCellAntiAlias(benchmark::State& state) { FillCells(state, kLatin, TextRenderingHintAntiAlias); }
void BM_JapaneseCellAntiAlias(benchmark::State& state) { FillCells(state, kJapanese, TextRenderingHintAntiAlias); }
// Same text as the anti-aliased run, so the two differ by the rendering hint alone.
void BM_JapaneseCellOneBit(benchmark::State& state) {
  FillCells(state, kJapanese, TextRenderingHintSingleBitPerPixelGridFit);
}

BENCHMARK(BM_LatinCellAntiAlias);
BENCHMARK(BM_JapaneseCellAntiAlias);
BENCHMARK(BM_JapaneseCellOneBit);

}  // namespace

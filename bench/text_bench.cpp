// Text through the glyph cache into the software device at 1280 x 720: 10,000 visible glyphs of
// mixed Latin and Japanese text with colour mark-up per frame with a warm cache (on one thread,
// two and all), the cost of rendering one glyph the cache does not hold yet, and a full-screen
// fill to compare them with.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_font.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/glyph_render.h"
#include "platform/d3d9/raster/state.h"

namespace {

struct Scene : bench_font::FontDevice {
  Scene() {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
};

// Latin and Japanese with two colour changes: 31 visible glyphs, 8 spaces, two colour spans.
const std::u16string kLine =
    u"Party [ffd040]\u52C7\u8005[] reached \u5730\u4E0B\u8FF7\u5BAE B3 and found [80ff80]\u5B9D\u7BB1[] x2";

// The glyphs of a line that put ink on the screen: neither spaces nor the mark-up.
int VisibleGlyphs(std::u16string_view line) {
  int count = 0;
  bool in_span = false;
  for (const char16_t c : line) {
    if (c == u'[') in_span = true;
    else if (c == u']') in_span = false;
    else if (!in_span && c != u' ') ++count;
  }
  return count;
}

void BM_DrawWarmGlyphs(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  Scene scene;
  const int per_line = VisibleGlyphs(kLine);
  int glyphs = 0;
  D3DFont::MeasureSegments(*scene.font->Shared(), nullptr, kLine.data(), kLine.data() + kLine.size(), 0, nullptr,
                           nullptr);
  const auto frame = [&] {
    scene.device->BeginScene();
    glyphs = 0;
    for (int row = 0; glyphs < 10000; ++row) {
      scene.font->Draw(8, (row % 28) * 25, kLine.data(), kLine.data() + kLine.size());
      glyphs += per_line;
    }
    scene.device->EndScene();
  };
  frame();  // warm: the device's first frame allocates its recorded draws
  for (auto _ : state) frame();
  state.counters["glyphs/frame"] = glyphs;
  state.counters["seconds per 1000 glyphs"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * glyphs / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The argument is the thread count; 0 uses every processor the process may use.
BENCHMARK(BM_DrawWarmGlyphs)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderColdGlyph(benchmark::State& state) {
  Scene scene;
  D3DFont::SSharedObject& object = *scene.font->Shared();
  char16_t next = 0x4E00;
  for (auto _ : state) {
    const device_fonts::GlyphKey key = device_fonts::MakeGlyphKey(std::u16string(1, next), false);
    benchmark::DoNotOptimize(device_fonts::RenderGlyph(object, key));
    next = next == 0x9FA0 ? 0x4E00 : static_cast<char16_t>(next + 1);
  }
}
BENCHMARK(BM_RenderColdGlyph)->Unit(benchmark::kMicrosecond);

// The reference the text is measured against: a full-screen fill of the same device (a clear
// is carried out at once).
void BM_FullScreenFill(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
}
BENCHMARK(BM_FullScreenFill)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// The message text layout of a four-line page of 120 graphemes with two readings and two colour
// spans, drawn at once through a routine that only records (at speed 0, and at the default speed
// where the end point follows every grapheme), beside one measure of the same text by the font.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/message_font.h"
#include "bench_font.h"
#include "device/fonts/d3d_font.h"
#include "tlib/releaser.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/layout/message_layout.h"
#include "tlib/language/localize.h"

namespace {

using namespace tovrane::script;

// Four sentences of 30 graphemes each (a reading's base counts its own graphemes).
const std::u16string kPage =
    u"\u305D\u306E\u65E5\u3001{\u52C7\u8005/\u3086\u3046\u3057\u3083}\u306F\u5C0F\u3055\u306A\u6751\u3092"
    u"\u51FA\u3066\u3001\u9577\u3044\u9577\u3044\u65C5\u306B\u51FA\u305F\u306E\u3067\u3042\u308B\u3002\u3002"
    u"\u5F7C\u306F\u5730\u4E0B\u306B\u7D9A\u304F[ffd040]\u6DF1\u3044{\u8FF7\u5BAE/\u3081\u3044\u304D\u3085\u3046}[]"
    u"\u306E\u5165\u308A\u53E3\u3092\u898B\u3064\u3051\u3001\u305D\u3053\u3067\u7acb\u3061\u6B62\u307E\u3063\u305F\u3002"
    u"\u300C\u3053\u3053\u304B\u3089\u5148\u306F\u5371\u967A\u3060\u300D\u3068\u8001\u4EBA\u306F\u8A00\u3063\u305F"
    u"\u304C\u3001\u5F7C\u306F\u6B62\u307E\u3089\u306A\u3044\u3002\u3002"
    u"\u5B9D\u7BB1\u3092[80ff80]\u4E8C\u3064[]\u898B\u3064\u3051\u3001\u5F7C\u306F\u9759\u304B\u306B"
    u"\u5148\u3078\u9032\u3093\u3067\u3044\u3063\u305F\u306E\u3060\u3063\u305F\u3002\u3002\u3002";

struct Drawn {
  std::int32_t x, y, length;
};
std::vector<Drawn>& Record() {
  static std::vector<Drawn> drawn;
  return drawn;
}
void Recording(const std::int32_t x, const std::int32_t y, D3DFont*, std::uint32_t, std::uint32_t*, const char16_t*,
               const std::int32_t length) {
  Record().push_back({x, y, length});
}

struct Scene : bench_font::FontDevice {
  INTERNATIONAL::LocalizeInfoEx info;

  Scene() {
    tovrane::MessageFontRecord() = font->Shared()->description;
    info.wrap[0] = info.wrap[1] = 1;
    info.wrap_given = 1;
    info.worddivider = 0;
    INTERNATIONAL::test::OverrideLocalizeInfo(&info);
  }
  ~Scene() {
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    current_message_window().font2.reset();
    if (font) font->Release();
  }
};

void Layout(benchmark::State& state, const double seconds_per_character) {
  Scene scene;
  set_text_draw_time(seconds_per_character);
  std::int32_t lines = 0, segments = 0;
  for (auto _ : state) {
    Record().clear();
    layout_message_text(100, 100, 56, kPage.c_str(), 0xFFFFFFFF, Recording, scene.font, false, &lines, &segments);
    benchmark::DoNotOptimize(Record().data());
  }
  set_text_draw_time(-1.0);
  state.counters["lines"] = lines;
  state.counters["segments"] = segments;
}

void BM_LayoutAtOnce(benchmark::State& state) { Layout(state, 0.0); }
void BM_LayoutGradualEndPoint(benchmark::State& state) { Layout(state, 0.015); }

void BM_MeasureSameText(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    const SIZE size = D3DFont::MeasureSegments(*scene.font->Shared(), nullptr, kPage.data(),
                                               kPage.data() + kPage.size(), scene.font->DrawFlags(), nullptr, nullptr);
    benchmark::DoNotOptimize(size);
  }
}

BENCHMARK(BM_LayoutAtOnce);
BENCHMARK(BM_LayoutGradualEndPoint);
BENCHMARK(BM_MeasureSameText);

}  // namespace

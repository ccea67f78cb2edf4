// The story frame with the message window's text as the story scene lays it out: a 1280 x 440
// R5G6B5 render-target texture holding two bands of 220 rows (glyph coverage above, coloured
// glyphs below), shown over the frame by three planes: the shadow (two pixels down and right)
// and the mask darkening with ZERO / INVSRCCOLOR, the words adding with ONE / ONE.
// Cases: the plain story frame, a steady page (no glyph drawn), typing (two graphemes a frame,
// each drawn twice: coverage and colour), and a whole page drawn in one frame (page turn, skip,
// text speed 0: ten lines of 31 glyphs, twice). The argument is the thread count (0: every
// processor the process may use); each run also reports the frame as a multiple of the
// device's full-screen Clear, timed on the same device.
#include <benchmark/benchmark.h>

#include "script/scene/text/text_target.h"
#include "story_scene.h"

namespace {

using namespace story_bench;

constexpr UINT kTargetWidth = 1280, kTargetHeight = 440;
constexpr LONG kBand = 220, kWindowTop = 500;

enum Case : int { kPlain, kSteady, kTyping, kWholePage };

class MessageText {
 public:
  explicit MessageText(Story& story) : story_(story) {
    ok_ = D3D_CreateTexture(&target_, kTargetWidth, kTargetHeight, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5,
                            D3DPOOL_DEFAULT) == S_OK;
    const RECT upper{0, 0, static_cast<LONG>(kWidth), kBand}, lower{0, kBand, static_cast<LONG>(kWidth), 2 * kBand};
    const struct {
      RECT source;
      float x, y;
      D3DBLEND source_blend, destination_blend;
    } planes[3] = {{upper, 2, kWindowTop + 2, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                   {upper, 0, kWindowTop, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                   {lower, 0, kWindowTop, D3DBLEND_ONE, D3DBLEND_ONE}};
    for (int i = 0; ok_ && i < 3; ++i) {
      ok_ = D3DPlane::CreateForTexture(target_, &planes_[i], &planes[i].source) == S_OK;
      if (!ok_) break;
      D3DPlane& plane = *planes_[i];
      plane.position[0] = planes[i].x;
      plane.position[1] = planes[i].y;
      plane.source_blend = planes[i].source_blend;
      plane.destination_blend = planes[i].destination_blend;
      plane.flags |= PlanePositionsChanged;
    }
    ok_ = ok_ && story_.ok();
  }
  ~MessageText() {
    story_.before_drawing = nullptr;
    for (D3DPlane* plane : planes_)
      if (plane) plane->Release();
    if (target_) target_->Release();
  }
  bool ok() const { return ok_; }

  // The planes are drawn with the story frame's own (the plain frame has none), and each frame
  // draws what the case types first.
  void Start(Case which) {
    for (D3DPlane* plane : planes_) {
      if (which == kPlain) {
        plane->flags &= ~PlaneDrawnEachFrame;
      } else {
        plane->flags |= PlaneDrawnEachFrame;
      }
    }
    story_.device()->BeginScene();
    IntoTarget([&] { Page(); });  // the page the steady case shows
    story_.device()->EndScene();
    story_.before_drawing = [this, which] {
      if (which == kTyping) IntoTarget([&] { Type(); });
      if (which == kWholePage) IntoTarget([&] { Page(); });
    };
  }

 private:
  // The text state of the story scene's begin_message_draw, then the draws, then the back buffer.
  template <class Draws>
  void IntoTarget(const Draws& draws) {
    D3D_SetRenderTarget(target_);
    script::set_text_target_states();
    draws();
    D3D_SetRenderTarget(nullptr);
  }

  // A new page: the target cleared to opaque black, ten lines drawn in both bands.
  void Page() {
    story_.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (int line = 0; line < kLines; ++line) {
      const int y = 13 + (line % 6) * 34;
      story_.font()->Draw(24, y, kLine.data(), kLine.data() + kLine.size());
      story_.font()->Draw(24, kBand + y, kLine.data(), kLine.data() + kLine.size());
    }
    typed_ = 0;
  }

  // The next two graphemes of the line, in both bands.
  void Type() {
    const std::size_t at = typed_ % (kLine.size() - 1);
    const int x = 24 + static_cast<int>(at) * 18, y = 13 + static_cast<int>(typed_ / kLine.size() % 6) * 34;
    const char16_t* begin = kLine.data() + at;
    story_.font()->Draw(x, y, begin, begin + 2);
    story_.font()->Draw(x, kBand + y, begin, begin + 2);
    typed_ += 2;
  }

  Story& story_;
  bool ok_ = false;
  D3DTexture* target_ = nullptr;
  D3DPlane* planes_[3]{};
  std::size_t typed_ = 0;
};

void MessageWindowFrame(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(1)));
  Story story;
  MessageText text(story);
  if (!text.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  text.Start(static_cast<Case>(state.range(0)));
  story.Frame();  // the glyph cache and the planes' vertices warm up
  const double fill = story.FillSeconds();
  const double frame = SecondsPerFrame(state, [&] { story.Frame(); });
  state.counters["clear_us"] = fill * 1e6;
  state.counters["frame/clear"] = frame / fill;
}
BENCHMARK(MessageWindowFrame)
    ->ArgNames({"case", "threads"})
    ->ArgsProduct({{kPlain, kSteady, kTyping, kWholePage}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

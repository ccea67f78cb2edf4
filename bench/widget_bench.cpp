// A HUD frame of engine widgets at 1280 x 720 in the software device: 20 font texts of 12
// characters (half of them outlined at height 30), 10 gauges, a frame box and a balloon box,
// beside a plain full-screen textured quad. Measured: a frame's prepare and draw, its draw
// alone, and the prepare of a frame in which nothing changed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/graphic/matrices.h"
#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/ui/balloon.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/font_text.h"
#include "gui/widget/gauges.h"
#include "tlib/files/file_names.h"
#include "screen_bench.h"

namespace {

struct Hud {
  Hud() {
    device = screen_bench::StartDevice();
    GdiplusStartupShared();
    // The balloon stands on the project's first frame picture.
    CBalloon::SetFramePicturePath(CreateFileName(ResourceFileNames, 17, u"frame3"));
    state.transform = tovrane::graphic::shared_view_matrix();
    for (int i = 0; i < 20; ++i) {
      auto text = std::make_shared<tovrane::widget::font_text_t>(
          i % 2 ? 30u : 20u, D3DXVECTOR2(40.0f + 300.0f * static_cast<float>(i % 4), 300.0f + 40.0f * (i / 4)),
          0xFFFFFFFF, 1.0);
      text->effect_kind = i % 2 ? 2 : 0;
      text->set_text(tovrane::to_basic_string_t(u"HP 1234/5678"));
      texts.push_back(text);
      nodes.push_back(text.get());
    }
    for (int i = 0; i < 10; ++i) {
      const float y = 40.0f + 24.0f * static_cast<float>(i);
      auto gauge = std::make_shared<tovrane::widget::solid_gauge_t>(tovrane::widget::rect_t{40, y, 440, y + 16},
                                                                    tovrane::widget::directional_t::right, 0xC0E04040, 1.0);
      gauge->set_value(0.1 * i);
      gauges.push_back(gauge);
      nodes.push_back(gauge.get());
    }
    frame = std::make_shared<tovrane::widget::frame_box_t>(tovrane::widget::rect_t{500, 40, 900, 260});
    balloon = std::make_shared<tovrane::widget::balloon_box_t>(tovrane::widget::rect_t{940, 60, 1200, 160});
    nodes.push_back(frame.get());
    nodes.push_back(balloon.get());
    parts = {{}, {}, {frame.get()}, {balloon.get()}};
    for (auto& text : texts) parts[0].push_back(text.get());
    for (auto& gauge : gauges) parts[1].push_back(gauge.get());
  }
  ~Hud() {
    texts.clear();
    gauges.clear();
    frame.reset();
    balloon.reset();
    CBalloon::SetFramePicturePath(u"");
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::D3DApplication::Destroy();
  }
  void Prepare() {
    for (tovrane::draw::node_t* node : nodes) node->prepare(state);
  }
  void Draw() {
    device->BeginScene();
    for (tovrane::draw::node_t* node : nodes) node->draw(state);
    device->EndScene();
  }

  IDirect3DDevice9Ex* device = nullptr;
  tovrane::draw::state_t state;
  std::vector<std::shared_ptr<tovrane::widget::font_text_t>> texts;
  std::vector<std::shared_ptr<tovrane::widget::solid_gauge_t>> gauges;
  std::shared_ptr<tovrane::widget::frame_box_t> frame;
  std::shared_ptr<tovrane::widget::balloon_box_t> balloon;
  std::vector<tovrane::draw::node_t*> nodes;
  std::vector<std::vector<tovrane::draw::node_t*>> parts;  // texts, gauges, frame box, balloon box
};

void BM_HudPrepareAndDraw(benchmark::State& state) {
  Hud hud;
  hud.Prepare();
  hud.Draw();  // fonts and glyphs made once
  int frame = 0;
  for (auto _ : state) {
    // Every gauge moves, as in a running fight.
    ++frame;
    for (auto& gauge : hud.gauges) gauge->set_value(0.001 * (frame % 1000));
    hud.Prepare();
    hud.Draw();
  }
}

void BM_HudDraw(benchmark::State& state) {
  Hud hud;
  hud.Prepare();
  hud.Draw();
  for (auto _ : state) hud.Draw();
}

// Where the draw goes: 0 the texts, 1 the gauges, 2 the frame box, 3 the balloon box.
void BM_HudDrawPart(benchmark::State& state) {
  Hud hud;
  hud.Prepare();
  hud.Draw();
  const auto& part = hud.parts[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    hud.device->BeginScene();
    for (tovrane::draw::node_t* node : part) node->draw(hud.state);
    hud.device->EndScene();
  }
}

void BM_HudPrepareUnchanged(benchmark::State& state) {
  Hud hud;
  hud.Prepare();
  hud.Draw();
  for (auto _ : state) hud.Prepare();
}

void BM_FullScreenQuad(benchmark::State& state) {
  Hud hud;
  screen_bench::TimeFullScreenQuad(state, hud.device);
}

BENCHMARK(BM_FullScreenQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudPrepareAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudDrawPart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudPrepareUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

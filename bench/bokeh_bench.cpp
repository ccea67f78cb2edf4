// The bokeh backdrop at 1280 x 720 in the software device: one of 400 x 300 and one of the whole
// screen (the copy and the blur each), each frame for frame beside a plain full-screen textured
// quad in the same run; its counter "quads" is the backdrop's time in quads. The argument is the
// rasteriser's thread count (0: every processor the process may use).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/resources/bokeh.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "platform/d3d9/raster/state.h"
#include "screen_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
  explicit Scene(const benchmark::State& state) {
    platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
    device = screen_bench::StartDevice();
  }
  ~Scene() {
    backdrop.reset();
    tovrane::D3DApplication::Destroy();
  }
  IDirect3DDevice9Ex* device = nullptr;
  std::shared_ptr<menu2::CVirtual> backdrop;
};

// Each iteration: the quad, carried out; then the backdrop over it, carried out.
void BackdropBesideQuad(benchmark::State& state, const RECT rect) {
  Scene scene(state);
  screen_bench::FullScreenQuad quad(scene.device);
  if (!scene.device || !quad.ok()) {
    state.SkipWithError("the device or the quad's picture could not be made");
    return;
  }
  const auto backdrop = [&] {
    scene.device->BeginScene();
    menu2::bokeh_t::create(scene.backdrop, rect, 1.0f);
    scene.device->EndScene();
    screen_bench::CarryOutDraws(scene.device);
  };
  backdrop();  // the texture made once
  double quads = 0.0, backdrops = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    quad.Draw();
    screen_bench::CarryOutDraws(scene.device);
    const auto middle = Clock::now();
    backdrop();
    quads += std::chrono::duration<double>(middle - start).count();
    backdrops += std::chrono::duration<double>(Clock::now() - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["quad_ms"] = quads / n * 1e3;
  state.counters["bokeh_ms"] = backdrops / n * 1e3;
  state.counters["quads"] = backdrops / quads;
}

void BM_Bokeh400x300(benchmark::State& state) { BackdropBesideQuad(state, {440, 210, 840, 510}); }
void BM_BokehFullScreen(benchmark::State& state) { BackdropBesideQuad(state, {0, 0, 1280, 720}); }

BENCHMARK(BM_Bokeh400x300)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BokehFullScreen)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

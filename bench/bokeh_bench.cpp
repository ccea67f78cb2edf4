// The bokeh backdrop at 1280 x 720 in the software device: one of 400 x 300 and one of the whole
// screen (one copy and nine blended taps each), beside a plain full-screen textured quad; with
// one rasteriser thread and with all of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/resources/bokeh.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "platform/d3d9/raster/worker_pool.h"
#include "screen_bench.h"

namespace {

struct Scene {
  explicit Scene(const benchmark::State& state) {
    device = screen_bench::StartDevice();
    const int threads = state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
    platform::d3d9::raster::WorkerPool::Instance().SetThreads(threads);
  }
  ~Scene() {
    backdrop.reset();
    tovrane::D3DApplication::Destroy();
  }
  IDirect3DDevice9Ex* device = nullptr;
  std::shared_ptr<menu2::CVirtual> backdrop;
};

void DrawBackdrop(benchmark::State& state, const RECT rect) {
  Scene scene(state);
  menu2::bokeh_t::create(scene.backdrop, rect, 1.0f);  // the texture made once
  for (auto _ : state) {
    scene.device->BeginScene();
    menu2::bokeh_t::create(scene.backdrop, rect, 1.0f);
    scene.device->EndScene();
  }
}

void BM_Bokeh400x300(benchmark::State& state) { DrawBackdrop(state, {440, 210, 840, 510}); }
void BM_BokehFullScreen(benchmark::State& state) { DrawBackdrop(state, {0, 0, 1280, 720}); }

void BM_FullScreenQuad(benchmark::State& state) {
  Scene scene(state);
  screen_bench::TimeFullScreenQuad(state, scene.device);
}

// Argument 1: one rasteriser thread; 0: all of them.
BENCHMARK(BM_FullScreenQuad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bokeh400x300)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BokehFullScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The "SystemMenu" process's draw at 1280 x 720 on the software device (a cleared back buffer and
// the half-size backdrop drawn five times), beside one full-screen D3DPlane draw of the same
// half-size picture; with one rasteriser thread and with all of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "device/d3d/plane.h"
#include "frontend/menus/toplevel_process.h"
#include "platform/d3d9/raster/worker_pool.h"
#include "screen_bench.h"

namespace {

struct Scene {
  explicit Scene(const benchmark::State& state) {
    device = screen_bench::StartDevice();
    const int threads = state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
    platform::d3d9::raster::WorkerPool::Instance().SetThreads(threads);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  }
  ~Scene() { tovrane::D3DApplication::Destroy(); }
  IDirect3DDevice9Ex* device = nullptr;
};

void BM_SystemMenuDraw(benchmark::State& state) {
  Scene scene(state);
  std::shared_ptr<tovrane::frontend::toplevel_t> process = tovrane::frontend::get_toplevel();
  if (!process->backdrop) state.SkipWithError("no backdrop");
  for (auto _ : state) {
    scene.device->BeginScene();
    process->draw();
    scene.device->EndScene();
  }
  process.reset();
}

void BM_FullScreenPlane(benchmark::State& state) {
  Scene scene(state);
  auto* const plane = new tovrane::D3DPlane();
  if (FAILED(plane->CreateTexture(640, 360, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, true)))
    state.SkipWithError("no texture");
  plane->scale[0] = plane->scale[1] = 2.0f;
  plane->flags |= tovrane::PlanePositionsChanged;
  scene.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  scene.device->SetRenderState(D3DRS_ZENABLE, FALSE);
  scene.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  scene.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  for (auto _ : state) {
    scene.device->BeginScene();
    plane->Draw(true);
    scene.device->EndScene();
  }
  plane->Release();
}

// Argument 1: one rasteriser thread; 0: all of them.
BENCHMARK(BM_FullScreenPlane)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SystemMenuDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

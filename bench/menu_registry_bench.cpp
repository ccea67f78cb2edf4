// The widget registry's Draw at 1280 x 720 in the software device: two overlapping 600 x 400
// framed widgets of different groups, layered with the stencil (mask pass, colour pass, two
// stencil clears) and drawn plainly, beside one full-screen textured quad.
#include <benchmark/benchmark.h>

#include <memory>

#include "device/d3d/d3d_application.h"
#include "gui/framed_test_widget.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2/widgets/widgets.h"
#include "screen_bench.h"

namespace {

struct Scene {
  Scene() {
    device = screen_bench::StartDevice();
    lower = std::make_shared<menu2_test::framed_widget_t>(200.0f, 150.0f, 600.0f, 400.0f);
    upper = std::make_shared<menu2_test::framed_widget_t>(480.0f, 300.0f, 600.0f, 400.0f);
    menu2::CWidgets::instance().NewTopGroup(upper.get());
  }
  ~Scene() {
    lower.reset();
    upper.reset();
    tovrane::D3DApplication::Destroy();
  }

  IDirect3DDevice9Ex* device = nullptr;
  std::shared_ptr<menu2_test::framed_widget_t> lower, upper;
};

void DrawRegistry(benchmark::State& state, const bool layered) {
  Scene scene;
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  scene.device->BeginScene();
  registry.Draw();  // probes the stencil
  scene.device->EndScene();
  registry.NextFrameStamp();
  if (!layered) registry.stencil_state = -1;
  for (auto _ : state) {
    scene.device->BeginScene();
    registry.Draw();
    scene.device->EndScene();
    registry.NextFrameStamp();
  }
  registry.stencil_state = 0;
}

void BM_RegistryLayered(benchmark::State& state) { DrawRegistry(state, true); }
void BM_RegistryPlain(benchmark::State& state) { DrawRegistry(state, false); }

void BM_FullScreenQuad(benchmark::State& state) {
  Scene scene;
  screen_bench::TimeFullScreenQuad(state, scene.device);
}

BENCHMARK(BM_FullScreenQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryLayered)->Unit(benchmark::kMillisecond);

}  // namespace
namespace {
void BM_StencilClear(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}
BENCHMARK(BM_StencilClear)->Unit(benchmark::kMillisecond);
}

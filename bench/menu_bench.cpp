// A menu control drawn at 1280 x 720 in the software device: a one-column menu of 20 items and
// one of 10,000 items, each showing 12 rows with frame, scroll bar and cursor, beside a plain
// full-screen textured quad; with one rasteriser thread and with all of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/d3d9/raster/worker_pool.h"
#include "screen_bench.h"

namespace {

struct Scene {
  Scene() {
    device = screen_bench::StartDevice();
    GdiplusStartupShared();
  }
  ~Scene() {
    menu.reset();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::D3DApplication::Destroy();
  }
  void MakeMenu(const int items) {
    const float position[2] = {400.0f, 200.0f};
    const float size[2] = {400.0f, 12 * 24.0f};
    menu = menu2::make_menu2_ptr(position, size);
    menu->SetGroupCount(1);
    for (int i = 0; i < items; ++i) {
      // Texts of one length in both menus, so both draw the same glyphs.
      std::string number = std::to_string(i);
      number.insert(0, 5 - number.size(), '0');
      const std::string text = "Item " + number;
      menu->GetCurrentItems().emplace_back(0u, std::u16string(text.begin(), text.end()), any::CAny(i));
    }
    menu->flags |= menu2::kRemeasure;
    menu->SetCursorPos({0, items / 2}, true);
  }

  IDirect3DDevice9Ex* device = nullptr;
  menu2::menu2_ptr menu;
};

int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
}

void DrawMenu(benchmark::State& state, const int items) {
  Scene scene;
  platform::d3d9::raster::WorkerPool::Instance().SetThreads(Threads(state));
  scene.MakeMenu(items);
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  scene.device->BeginScene();
  registry.Draw();  // fonts and glyphs made once
  scene.device->EndScene();
  registry.NextFrameStamp();
  for (auto _ : state) {
    scene.device->BeginScene();
    registry.Draw();
    scene.device->EndScene();
    registry.NextFrameStamp();
  }
  state.SetLabel(std::to_string(platform::d3d9::raster::WorkerPool::Instance().Threads()) + " threads");
}

void BM_Menu20Items(benchmark::State& state) { DrawMenu(state, 20); }
void BM_Menu10000Items(benchmark::State& state) { DrawMenu(state, 10000); }

void BM_FullScreenQuad(benchmark::State& state) {
  Scene scene;
  platform::d3d9::raster::WorkerPool::Instance().SetThreads(Threads(state));
  screen_bench::TimeFullScreenQuad(state, scene.device);
}

// The frame picture (32 x 32) tiled over the screen under wrap addressing, against the 1:1 quad.
void BM_FullScreenTiledQuad(benchmark::State& state) {
  Scene scene;
  platform::d3d9::raster::WorkerPool::Instance().SetThreads(Threads(state));
  screen_bench::TimeFullScreenQuad(state, scene.device, screen_bench::Picture::kTiled);
}

// Argument 1: one rasteriser thread; 0: all of them.
BENCHMARK(BM_FullScreenTiledQuad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenQuad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Menu20Items)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Menu10000Items)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The bokeh backdrop at 1280 x 720 in the software device: one of 400 x 300 and one of the whole
// screen (one copy and nine blended taps each), beside a plain full-screen textured quad; with
// one rasteriser thread and with all of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/bokeh.h"
#include "gui/menu2/frame_pictures.h"
#include "platform/d3d9/raster/worker_pool.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace {

struct Scene {
  explicit Scene(const benchmark::State& state) {
    tovrane::files::test::SetProgramFolder(ZERIN_BENCH_PROGRAM);
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::D3DApplication::CreateDirect3D(false);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 1280;
    p.BackBufferHeight = 720;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = tovrane::ShellGlobals().MainWindow;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL);
    device = tovrane::GetD3DDevice();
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
  const menu2::texture_ptr picture = menu2::GetFramePicture(0);
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  const vertex_t quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                            {1279.5f, -0.5f, 0, 1, 0xFFFFFFFF, 40, 0},
                            {1279.5f, 719.5f, 0, 1, 0xFFFFFFFF, 40, 22.5f},
                            {-0.5f, 719.5f, 0, 1, 0xFFFFFFFF, 0, 22.5f}};
  scene.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  scene.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  scene.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  scene.device->SetRenderState(D3DRS_ZENABLE, FALSE);
  scene.device->SetTexture(0, picture->Plain());
  scene.device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  for (auto _ : state) {
    scene.device->BeginScene();
    scene.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(vertex_t));
    scene.device->EndScene();
  }
  scene.device->SetTexture(0, nullptr);
}

// Argument 1: one rasteriser thread; 0: all of them.
BENCHMARK(BM_FullScreenQuad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bokeh400x300)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BokehFullScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The widget registry's Draw at 1280 x 720 in the software device: two overlapping 600 x 400
// framed widgets of different groups, layered with the stencil (mask pass, colour pass, two
// stencil clears) and drawn plainly, beside one full-screen textured quad.
#include <benchmark/benchmark.h>

#include <memory>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "gui/framed_test_widget.h"
#include "gui/menu2/frame_pictures.h"
#include "gui/menu2/widgets.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace {

struct Scene {
  Scene() {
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

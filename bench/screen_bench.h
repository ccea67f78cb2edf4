// What the drawing benchmarks share: the software device at 1280 x 720 on a program folder
// beside the build (where the frame pictures are copied), and the plain full-screen textured
// quad every drawing figure is compared with.
#pragma once

#include <benchmark/benchmark.h>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/frame_pictures.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace screen_bench {

// Starts the file system on the build's program folder and the device; the device, or null.
inline IDirect3DDevice9Ex* StartDevice() {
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
  return tovrane::GetD3DDevice();
}

// Times one blended full-screen quad textured with the first frame picture, tiled.
inline void TimeFullScreenQuad(benchmark::State& state, IDirect3DDevice9Ex* device) {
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
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, picture->Plain());
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  for (auto _ : state) {
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(vertex_t));
    device->EndScene();
  }
  device->SetTexture(0, nullptr);
}

}  // namespace screen_bench

// What the fuzz targets of models set up once: no log, the software device on a 24 x 24 back
// buffer with a stencil depth buffer (on a window handle that is never shown), two skinning
// workers, and the picture "a.png" in the scratch folder for the inputs' materials to name.
#pragma once

#include <cstdlib>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/objects/skinning_pool.h"
#include "fuzz_support.h"
#include "support/picture_files.h"
#include "tlib/sys/log.h"

namespace fuzz {

inline void OpenModelDevice() {
  SetLogSwitch(0);
  tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  tovrane::ShellGlobals().EnableImageCache = 0;
  tovrane::test::SetSkinningCoreCount(3);  // two workers
  if (!tovrane::D3DApplication::CreateDirect3D(false)) std::abort();
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 24;
  p.BackBufferHeight = 24;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  if (tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL) != D3D_OK) std::abort();
  test_support::PngLayout layout;
  layout.width = layout.height = 2;
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(12, 0x80));
  WriteScratchFile("a.png", png.data(), png.size());
}

}  // namespace fuzz

// The application's device as the benchmarks, tests and fuzz targets open it: an X8R8G8B8 back
// buffer of the given size on a stand-in main window, windowed, through the same call the game
// makes at start-up.
#pragma once

#include <cstdint>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"

namespace test_support {

struct AppDeviceOptions {
  UINT width = 1280;
  UINT height = 720;
  bool depth = true;              // a D24S8 depth buffer beside the back buffer
  bool presentImmediately = false;  // no wait for the display between frames
};

// Creates Direct3D and the application's device; the device, or null when it could not be made.
inline IDirect3DDevice9Ex* OpenAppDevice(const AppDeviceOptions& options = {}) {
  tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  tovrane::D3DApplication::CreateDirect3D(false);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = options.width;
  p.BackBufferHeight = options.height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = tovrane::ShellGlobals().MainWindow;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = options.depth ? TRUE : FALSE;
  if (options.depth) p.AutoDepthStencilFormat = D3DFMT_D24S8;
  if (options.presentImmediately) p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL) == D3D_OK ? tovrane::GetD3DDevice() : nullptr;
}

}  // namespace test_support

// The application's device as the game opens it (D3DApp::SetDevice on the application's
// Direct3D), for the tests, benchmarks and fuzz targets that draw: windowed, a back buffer of the
// given size and format, on the main window (a stand-in handle when the program has none).
#pragma once

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"

namespace test_support {

struct AppDeviceOptions {
  UINT width = 1280;
  UINT height = 720;
  D3DFORMAT back_buffer = D3DFMT_X8R8G8B8;
  D3DFORMAT depth = D3DFMT_D24S8;    // the depth buffer beside the back buffer; D3DFMT_UNKNOWN: none
  bool lockable = false;             // the back buffer can be read back
  bool present_immediately = false;  // no wait for the display between frames
};

// The presentation parameters the options describe, on the main window.
inline D3DPRESENT_PARAMETERS AppDeviceParameters(const AppDeviceOptions& options) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = options.width;
  p.BackBufferHeight = options.height;
  p.BackBufferFormat = options.back_buffer;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = tovrane::ShellGlobals().MainWindow;
  p.Windowed = TRUE;
  if (options.depth != D3DFMT_UNKNOWN) {
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = options.depth;
  }
  if (options.lockable) p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  if (options.present_immediately) p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

// A new device on the Direct3D the application already has (a fixture changing the screen its
// base fixture opened); the device, or null when it could not be made.
inline IDirect3DDevice9Ex* ReopenAppDevice(const AppDeviceOptions& options) {
  const D3DPRESENT_PARAMETERS p = AppDeviceParameters(options);
  return tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL) == D3D_OK ? tovrane::GetD3DDevice() : nullptr;
}

// Direct3D made anew, then the application's device; the device, or null when either failed.
inline IDirect3DDevice9Ex* OpenAppDevice(const AppDeviceOptions& options = {}) {
  HWND& window = tovrane::ShellGlobals().MainWindow;
  if (!window) window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  if (!tovrane::D3DApplication::CreateDirect3D(false)) return nullptr;
  return ReopenAppDevice(options);
}

}  // namespace test_support

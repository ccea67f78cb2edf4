// The software device the tools open as the game does, on a stand-in window: a lockable back
// buffer (pictures read it), optionally with a depth buffer. Null when it cannot be made.
#pragma once

#include <cstdint>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"

namespace tools_device {

inline IDirect3DDevice9Ex* open_software_device(const std::uint32_t width, const std::uint32_t height,
                                                const bool depth_buffer) {
  using namespace tovrane;
  ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  if (!D3DApplication::CreateDirect3D(false)) return nullptr;
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (depth_buffer) {
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
  }
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = ShellGlobals().MainWindow;
  p.Windowed = TRUE;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return D3DApp::SetDevice(&p, D3DDEVTYPE_HAL) == D3D_OK ? GetD3DDevice() : nullptr;
}

}  // namespace tools_device

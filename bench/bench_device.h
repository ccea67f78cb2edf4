// The software Direct3D device of the benchmarks that need one: a 64 x 64 windowed back buffer
// on a window handle that is never shown.
#pragma once

#include "platform/d3d9/d3d9.h"

inline IDirect3DDevice9Ex* MakeBenchDevice(IDirect3D9Ex** direct3d) {
  Direct3DCreate9Ex(D3D_SDK_VERSION, direct3d);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 64;
  p.BackBufferHeight = 64;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  p.hDeviceWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  IDirect3DDevice9Ex* device = nullptr;
  (*direct3d)->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &p, nullptr, &device);
  return device;
}

// The font the text benchmarks draw with: 24-pixel DejaVu Sans of normal weight, Japanese
// character set, antialiased; and the software device at 1280 x 720 it is drawn on.
#pragma once

#include <string_view>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "platform/d3d9/d3d9.h"

namespace bench_font {

// Starts GDI+ for the fonts and makes the shared font (on the device D3DFont was given).
inline HRESULT CreateTextFont(D3DFont** font) {
  GdiplusStartupShared();
  FontDescription d{};
  d.logfont.lfHeight = 24;
  d.logfont.lfWeight = 400;
  d.logfont.lfCharSet = 128;
  d.logfont.lfQuality = 4;
  std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
  return D3DFont::CreateShared(font, d, 0);
}

// The software device at 1280 x 720 (on a stand-in window) with the text font made on it; all of
// it released at the end.
struct FontDevice {
  IDirect3D9Ex* d3d = nullptr;
  IDirect3DDevice9Ex* device = nullptr;
  D3DFont* font = nullptr;

  FontDevice() {
    Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 1280;
    p.BackBufferHeight = 720;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    p.hDeviceWindow = window;
    d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, nullptr,
                        &device);
    D3DFont::SetDevice(device);
    CreateTextFont(&font);
  }
  ~FontDevice() {
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    D3DFont::SetDevice(nullptr);
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  FontDevice(const FontDevice&) = delete;
  FontDevice& operator=(const FontDevice&) = delete;
};

}  // namespace bench_font

/*
 * Builds the devices, textures and rectangles the GL tests draw with. SceneDevice creates a device
 * of the named kind from SceneParameters, and its Present returns the frame just shown as a
 * picture to compare. MakeTexture and DrawRect supply the content, with Pattern as the usual texel
 * source.
 */
#include "scene_devices.h"

#include <cstdlib>
#include <cstring>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"

namespace gl_scenes {

D3DPRESENT_PARAMETERS SceneParameters() {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // A fixed non-null value; no window is created for it.
  p.hDeviceWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  // Lets tests call LockRect on the back buffer.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

SceneDevice::SceneDevice(const char* kind) {
  // The kind is passed through the environment, so it is set before creation and removed
  // afterwards to keep it from reaching later devices.
  setenv("ZERIN_DEVICE", kind, 1);
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d_), S_OK);
  D3DPRESENT_PARAMETERS p = SceneParameters();
  EXPECT_EQ(d3d_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, p.hDeviceWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, nullptr, &device_),
            D3D_OK);
  unsetenv("ZERIN_DEVICE");
}

SceneDevice::~SceneDevice() {
  if (device_) {
    // A texture or surface still holding the device would make this count non-zero.
    EXPECT_EQ(device_->Release(), 0u);
  }
  if (d3d_) d3d_->Release();
}

test_support::Picture SceneDevice::Present() {
  test_support::Picture picture;
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const platform::d3d9::PresentedFrame* frame = platform::d3d9::LastFrameOf(device_);
  // Without a frame the picture stays empty.
  if (!frame) return picture;
  picture.width = static_cast<int>(frame->width);
  picture.height = static_cast<int>(frame->height);
  picture.pixels = frame->pixels;
  return picture;
}

void DrawRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR color, float z) {
  // D3D9 pixel centres lie on whole coordinates, so the half-pixel shift makes 0 to 16 cover
  // exactly pixels 0 to 15 and puts texel centres on them.
  const ScreenVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, color, 0, 0},
                                {x1 - 0.5f, y0 - 0.5f, z, 1, color, 1, 0},
                                {x0 - 0.5f, y1 - 0.5f, z, 1, color, 0, 1},
                                {x1 - 0.5f, y1 - 0.5f, z, 1, color, 1, 1}};
  device->SetFVF(kScreenFvf);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
}

IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                               const std::function<D3DCOLOR(UINT, UINT)>& texel) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  if (!texture) return nullptr;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Rows advance by the locked pitch, which may exceed width * bytes.
  const UINT bytes = platform::d3d9::BytesPerPixel(format);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x)
      platform::d3d9::WriteArgb(format, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * bytes, texel(x, y));
  texture->UnlockRect(0);
  return texture;
}

// Meant for coordinates 0 to 15: red and green reach 255 and alpha 0x40 + 30 * 6 = 244. Texel (2,
// 0) is 0x4C2200F0.
D3DCOLOR Pattern(UINT x, UINT y) {
  const UINT r = x * 255 / 15, g = y * 255 / 15, b = ((x / 2 + y / 2) & 1) ? 0xF0 : 0x30;
  const UINT a = 0x40 + (x + y) * 6;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace gl_scenes

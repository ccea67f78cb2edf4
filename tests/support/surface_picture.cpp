// Reading a render target back into a picture (see the header).
#include "support/surface_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace test_support {

// Copies a render target's pixels into a Picture, and builds on that to capture a freshly drawn
// scene or cut out part of a picture. DrawnScreen clears, draws, then hands the device's first
// target to RenderTargetPicture, which goes through a lockable system-memory surface of the same
// size. Pixels are stored row by row without padding, and PictureArea relies on that when
// indexing.
Picture RenderTargetPicture(IDirect3DDevice9* device, IDirect3DSurface9* target) {
  IDirect3DSurface9* copy = nullptr;
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                nullptr),
            D3D_OK);
  EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  Picture frame;
  frame.width = static_cast<int>(desc.Width);
  frame.height = static_cast<int>(desc.Height);
  frame.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
  D3DLOCKED_RECT locked{};
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  for (UINT y = 0; y < desc.Height; ++y) {
    // Pitch counts bytes and may exceed four times the width, so the row's start is found in bytes
    // before the cast to pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    for (UINT x = 0; x < desc.Width; ++x) frame.pixels[y * desc.Width + x] = row[x] | 0xFF000000u;
  }
  copy->UnlockRect();
  copy->Release();
  return frame;
}

Picture DrawnScreen(IDirect3DDevice9* device, const std::function<void()>& draw, const std::uint32_t background) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, background, 1.0f, 0);
  device->BeginScene();
  draw();
  device->EndScene();
  IDirect3DSurface9* target = nullptr;
  EXPECT_EQ(device->GetRenderTarget(0, &target), S_OK);
  // EXPECT_EQ lets the function go on after a failure, so a null target needs its own exit.
  if (!target) return {};
  Picture drawn = RenderTargetPicture(device, target);
  target->Release();
  return drawn;
}

Picture PictureArea(const Picture& picture, const int left, const int top, const int width, const int height) {
  const int from_x = std::max(0, left), from_y = std::max(0, top);
  const int to_x = std::min(picture.width, left + width), to_y = std::min(picture.height, top + height);
  // With a picture 100 wide, left 90 and width 20 give columns 90 to 99, so width 10; a rectangle
  // wholly outside gives 0 instead of a negative size.
  Picture area{std::max(0, to_x - from_x), std::max(0, to_y - from_y), {}};
  area.pixels.reserve(static_cast<std::size_t>(area.width) * area.height);
  for (int y = from_y; y < to_y; ++y)
    for (int x = from_x; x < to_x; ++x) area.pixels.push_back(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
  return area;
}

}  // namespace test_support

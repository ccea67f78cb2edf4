// Reading a render target back into a picture (see the header).
#include "support/surface_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace test_support {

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
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    for (UINT x = 0; x < desc.Width; ++x) frame.pixels[y * desc.Width + x] = row[x] | 0xFF000000u;
  }
  copy->UnlockRect();
  copy->Release();
  return frame;
}

}  // namespace test_support

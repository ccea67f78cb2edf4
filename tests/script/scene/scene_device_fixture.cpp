// Set-up shared by the scene tests that draw on a device (see the header).
#include "script/scene/scene_device_fixture.h"

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "script/message/window_fonts.h"
#include "support/app_device.h"

namespace scene_test {

using namespace tovrane::script;

// Puts the global font, device and window state in place for a test that draws, and reads back
// what was drawn. OpenDevice must drop the fonts of an earlier test before it reopens the device,
// then it gives the view rectangle and the client area the same size as the back buffer.
// CloseDevice undoes only the font side and does not destroy the device. BackBuffer locks the
// surface, so it needs a device opened as lockable.
void SceneDeviceTest::OpenDevice(const bool lockable) {
  ASSERT_TRUE(GdiplusStartupShared());  // before any font, as the game starts it
  D3DFont::ReleaseAll();
  D3DFont::SetDevice(nullptr);  // the fonts draw on this test's device
  ASSERT_NE(test_support::ReopenAppDevice(
                {.width = kWidth, .height = kHeight, .lockable = lockable}),
            nullptr);
  tovrane::GetD3DApplication()->view_rect = {0, 0, kWidth, kHeight};
  tovrane::SetClientSize(kWidth, kHeight);
}

void SceneDeviceTest::CloseDevice() {
  // The windows and the cache let go of their fonts first, and GDI+ is shut down last, because its
  // objects must be gone by then.
  message_windows()[0].font.reset();
  message_windows()[1].font.reset();
  font_cache_clear();
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
}

test_support::Picture SceneDeviceTest::BackBuffer(const int left, const int top, const int width, const int height) {
  IDirect3DSurface9* back = nullptr;
  tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  test_support::Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  for (int y = 0; y < height && locked.pBits; ++y) {
    const auto* row = static_cast<const std::uint32_t*>(
        static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + (top + y) * locked.Pitch));
    // The rectangle is not clipped, so it must lie inside the back buffer; the alpha byte is
    // forced to 255 so that pictures compare by colour alone.
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y * width + x)] = row[left + x] | 0xFF000000u;
  }
  back->UnlockRect();
  back->Release();
  return picture;
}

}  // namespace scene_test

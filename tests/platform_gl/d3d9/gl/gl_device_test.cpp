// The GL device's own behaviour beside its pictures: memory and GL kept in step with one upload
// per written lock and one read-back per lock of a drawn target, and a lost context taken
// through the reset cycle.
#include <gtest/gtest.h>

#include "platform/d3d9/gl/device_choice.h"
#include "scene_devices.h"

namespace gl_scenes {
namespace {

// Each test gets its own GL device, built before the body and destroyed after it. The destructor
// of SceneDevice expects the last Release of the device to return 0, so a test gives back its
// textures and surfaces itself.
class GlDeviceTest : public testing::Test {
 protected:
  SceneDevice device_{"gl"};
};

TEST_F(GlDeviceTest, ATextureWrittenOnceIsUploadedOnceHoweverOftenItIsDrawn) {
  ASSERT_TRUE(platform::test::DeviceIsGl(device_.get()));
  IDirect3DTexture9* picture = MakeTexture(device_.get(), 16, 16, D3DFMT_A8R8G8B8, Pattern);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  device_->SetTexture(0, picture);
  DrawRect(device_.get(), 0, 0, 16, 16, 0xFFFFFFFF);
  // Read after the first draw, which already needs the texels in the GL, so the ten draws that
  // follow must add nothing to it.
  const std::uint64_t uploads = platform::test::GlUploads(device_.get());
  for (int i = 0; i < 10; ++i) DrawRect(device_.get(), 16, 0, 32, 16, 0xFFFFFFFF);
  EXPECT_EQ(platform::test::GlUploads(device_.get()), uploads);
  D3DLOCKED_RECT locked{};
  // Flags of 0 make this a written lock, not a read-only one. It must cost one upload however many
  // draws follow.
  ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  static_cast<DWORD*>(locked.pBits)[0] = 0xFF00FF00;
  picture->UnlockRect(0);
  for (int i = 0; i < 10; ++i) DrawRect(device_.get(), 32, 0, 48, 16, 0xFFFFFFFF);
  EXPECT_EQ(platform::test::GlUploads(device_.get()), uploads + 1);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const test_support::Picture frame = device_.Present();
  EXPECT_EQ(frame.pixels[32] & 0xFFFFFF, 0x00FF00u);  // the written texel, drawn 1:1
  picture->Release();
}

TEST_F(GlDeviceTest, DrawsUnderOneStateInARowAreOneGlDrawAndAChangeSendsThem) {
  IDirect3DTexture9* picture = MakeTexture(device_.get(), 16, 16, D3DFMT_A8R8G8B8, Pattern);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Read after the Clear, so the difference counts the rectangles alone.
  const std::uint64_t before = platform::test::GlDrawCalls(device_.get());
  device_->BeginScene();
  device_->SetTexture(0, picture);
  for (int i = 0; i < 8; ++i) DrawRect(device_.get(), 8.0f * i, 0, 8.0f * i + 6, 6, 0xFFFFFFFF);  // glyph after glyph
  // Unbinding the texture is the state change: the eight textured squares go out as one GL draw
  // and the eight plain ones as the second.
  device_->SetTexture(0, nullptr);
  for (int i = 0; i < 8; ++i) DrawRect(device_.get(), 8.0f * i, 8, 8.0f * i + 6, 14, 0xFF00FF00);
  device_->EndScene();
  EXPECT_EQ(platform::test::GlDrawCalls(device_.get()), before + 2);
  const test_support::Picture frame = device_.Present();
  // The last square spans x 56 to 62 and starts at row 8, so column 57 lies inside it and column
  // 62 is the first one past its right edge.
  EXPECT_EQ(frame.pixels[8 * kWidth + 57] & 0xFFFFFF, 0x00FF00u);  // the last green square
  EXPECT_EQ(frame.pixels[8 * kWidth + 62] & 0xFFFFFF, 0x000000u);
  picture->Release();
}

TEST_F(GlDeviceTest, ALockOfADrawnTargetReadsItBackOnce) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const std::uint64_t read_backs = platform::test::GlReadBacks(device_.get());
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[0] & 0xFFFFFF, 0x336699u);
  back->UnlockRect();
  // Nothing was drawn since the first lock, so memory is still current and no second read-back is
  // due.
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  back->UnlockRect();
  EXPECT_EQ(platform::test::GlReadBacks(device_.get()), read_backs + 1);
  // A written lock goes back into the GL: the next draw composes over it.
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // Pixel 1 of row 0 lies outside the rectangle drawn next, so it shows red only if the written
  // memory reached the GL.
  static_cast<DWORD*>(locked.pBits)[1] = 0xFFFF0000;
  back->UnlockRect();
  device_->BeginScene();
  DrawRect(device_.get(), 8, 8, 16, 16, 0xFFFFFFFF);
  device_->EndScene();
  const test_support::Picture frame = device_.Present();
  EXPECT_EQ(frame.pixels[1] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame.pixels[8 * kWidth + 8] & 0xFFFFFF, 0xFFFFFFu);
  back->Release();
}

TEST_F(GlDeviceTest, ALostContextIsALostDeviceUntilTheResetAndDrawsAgainAfterIt) {
  platform::test::LoseGlDevice(device_.get());
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  device_->BeginScene();
  // The call reports success on a lost device, so a caller need not check for loss at each draw.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);  // drawing is skipped
  device_->EndScene();
  D3DPRESENT_PARAMETERS p = SceneParameters();
  ASSERT_EQ(device_->ResetEx(&p, nullptr), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  const test_support::Picture frame = device_.Present();
  ASSERT_FALSE(frame.pixels.empty());
  // Green is the colour cleared after the reset; the blue from the lost period must not appear.
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, 0x00FF00u);
}

}  // namespace
}  // namespace gl_scenes

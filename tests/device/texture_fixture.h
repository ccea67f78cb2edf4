// A Direct3D application with a small windowed device for the texture and plane tests, a
// folder of picture files, and the debugger output captured to check logged failures.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/kernel/debug_output.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "support/temp_home.h"

// Gives a test its own windowed device and puts shared settings back afterwards. StartDevice
// resets the Direct3D controls, the image-bytes cache and the shell globals before it opens the
// device, so a derived fixture gets another size or back-buffer format by overriding SetUp and
// calling it. Picture writes a bitmap whose path a test hands to the loaders, TexelOf reads a
// pixel back, and Logged and TimesLogged search the captured debugger text.
class TextureTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 32;

  void SetUp() override { StartDevice(kWidth, kHeight); }

  void StartDevice(UINT width, UINT height, D3DFORMAT back_buffer = D3DFMT_X8R8G8B8) {
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    device_ = test_support::OpenAppDevice(
        {.width = width, .height = height, .back_buffer = back_buffer, .depth = D3DFMT_UNKNOWN, .lockable = true});
    // A fatal failure during SetUp keeps the test body from running, so tests use device_ without
    // checking it.
    ASSERT_NE(device_, nullptr);
  }

  void TearDown() override {
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    // The divisor and the level count are not set on the device, so a test that left 2 here would
    // shrink the textures of the next one.
    tovrane::SetTextureSizeDivisor(1);
    tovrane::SetTextureMipLevels(1);
    tovrane::ShellGlobals().EnableImageCache = 0;
  }

  // A picture file in the test folder; returns its full path.
  std::u16string Picture(const char* name, int w, int h,
                         test_support::PixelPattern pattern = test_support::Gradient) {
    const auto path = dir_.path() / name;
    test_support::WriteBytes(path, test_support::MakeBmp(w, h, pattern));
    return test_support::U16Path(path);
  }

  // Pixel (x, y) of level 0 of a texture, read through a system-memory copy.
  D3DCOLOR TexelOf(tovrane::D3DTexture* t, UINT x, UINT y) {
    // Textures in D3DPOOL_DEFAULT generally cannot be locked, so D3DX copies level 0 into a
    // lockable surface and converts it to A8R8G8B8 on the way.
    IDirect3DSurface9* level = nullptr;
    EXPECT_EQ(t->Plain()->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(t->surface_width, t->surface_height, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    D3DCOLOR c = 0;
    // Rows lie Pitch bytes apart, which may be more than width * 4; pixel (3, 2) starts at 2 *
    // Pitch + 12.
    std::memcpy(&c, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    copy->UnlockRect();
    copy->Release();
    level->Release();
    return c;
  }

  bool Logged(const char16_t* text) const { return log_.Text().find(text) != std::u16string::npos; }
  std::size_t TimesLogged(std::u16string_view text) const {
    const std::u16string log = log_.Text();
    std::size_t count = 0;
    // The search moves on by one character, so overlapping matches count too.
    for (std::size_t at = log.find(text); at != std::u16string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  test_support::TempDir dir_;
  platform::test::DebugOutputCapture log_;
  // Not released here. After D3DApplication::Destroy it must not be used until StartDevice has set
  // it again.
  IDirect3DDevice9Ex* device_ = nullptr;
};

// Text on the software device: GDI+ started for the fonts, DejaVu Sans fonts of the Japanese
// character set, and the 2D blending every frame of the program draws text with.
#pragma once

#include <string_view>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "texture_fixture.h"

class TextTest : public TextureTest {
 protected:
  void StartText(UINT width, UINT height, D3DFORMAT back_buffer = D3DFMT_X8R8G8B8) {
    StartDevice(width, height, back_buffer);
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    TextureTest::TearDown();
  }

  D3DFont* MakeFont(LONG height, std::uint32_t flags = 0) {
    FontDescription d{};
    d.flags = flags;
    d.logfont.lfHeight = height;
    d.logfont.lfWeight = 400;
    d.logfont.lfCharSet = 128;
    d.logfont.lfQuality = 4;
    std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
    D3DFont* font = nullptr;
    EXPECT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
    return font;
  }

  // Clears the target and begins a scene with the text blending.
  void BeginTextScene() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202040, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
};

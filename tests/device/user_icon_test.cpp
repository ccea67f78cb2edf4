// Icon sheets: cutting an image into cells, the global sheet, filtering by scale, and sheets
// that cannot address any cell.
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/user_icon.h"
#include "texture_fixture.h"

namespace {

using tovrane::D3DFloatRect;

// Cuts generated bitmaps into icon sheets and checks the cell counts, the sampler states a draw
// leaves behind and the lifetime of the global sheet. SetUp opens a scene for the draws. TearDown
// ends it and releases the fonts before the base class destroys the application, so a test that
// destroys the application itself must start a new device for TearDown to use.
class UserIconTest : public TextureTest {
 protected:
  void TearDown() override {
    device_->EndScene();
    D3DFont::ReleaseAll();
    tovrane::ShellGlobals().MipMapSetting = 1;
    TextureTest::TearDown();
  }

  void SetUp() override {
    TextureTest::SetUp();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }

  DWORD Sampler(D3DSAMPLERSTATETYPE type) {
    // If the query fails, the result stays 0, which equals D3DTEXF_NONE.
    DWORD value = 0;
    device_->GetSamplerState(0, type, &value);
    return value;
  }
};

TEST_F(UserIconTest, ImageIsCutIntoSquareCells) {
  const D3DFont_UserIcon sheet(Picture("icons.bmp", 256, 128).c_str(), 16);
  ASSERT_NE(sheet.texture, nullptr);
  // 256 / 16 gives 16 columns and 128 / 16 gives 8 rows, so index 17 below is within the 128
  // cells.
  EXPECT_EQ(sheet.columns, 16);
  EXPECT_EQ(sheet.rows, 8);
  EXPECT_EQ(D3DFont_UserIcon::DrawIcon(sheet, D3DFloatRect{0, 0, 16, 16}, 17, 0xFFFFFFFF), D3D_OK);
}

TEST_F(UserIconTest, ExactSizeSamplesPointsAndScaledSizeFilters) {
  const D3DFont_UserIcon sheet(Picture("icons.bmp", 64, 64).c_str(), 16);
  // A 16-pixel target for a 16-pixel cell is drawn one to one and needs no filtering. The 24-pixel
  // target below is 1.5 times the cell and switches to linear.
  ASSERT_EQ(D3DFont_UserIcon::DrawIcon(sheet, D3DFloatRect{0, 0, 16, 16}, 1, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(Sampler(D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
  EXPECT_EQ(Sampler(D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
  ASSERT_EQ(D3DFont_UserIcon::DrawIcon(sheet, D3DFloatRect{0, 0, 24, 24}, 1, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(Sampler(D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(Sampler(D3DSAMP_MIPFILTER), DWORD(D3DTEXF_LINEAR));
  // Read when an icon is drawn, not when the sheet is loaded: the same sheet now draws without mip
  // levels.
  tovrane::ShellGlobals().MipMapSetting = 0;
  ASSERT_EQ(D3DFont_UserIcon::DrawIcon(sheet, D3DFloatRect{0, 0, 24, 24}, 1, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(Sampler(D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
}

TEST_F(UserIconTest, SheetsWithoutCellsDrawNothingAndLog) {
  const std::u16string path = Picture("small.bmp", 8, 8);
  // Size 0 cannot be divided by, and size 16 leaves 8 / 16 = 0 columns. Either way the texture
  // loads but there is no cell to draw.
  for (const int size : {0, 16}) {
    const D3DFont_UserIcon sheet(path.c_str(), size);
    ASSERT_NE(sheet.texture, nullptr);
    EXPECT_FALSE(sheet.HasCells());
    EXPECT_EQ(D3DFont_UserIcon::DrawIcon(sheet, D3DFloatRect{0, 0, 16, 16}, 3, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  }
  EXPECT_TRUE(Logged(u"the icon sheet has no cells"));
}

TEST_F(UserIconTest, ASheetWithoutCellsLogsOnceHoweverOftenItIsDrawn) {
  const D3DFont_UserIcon sheet(Picture("tiny.bmp", 8, 8).c_str(), 0);
  // The error comes back from each draw; only the log line is held back after the first, so a
  // sheet drawn every frame does not flood the log.
  for (int frame = 0; frame < 5; ++frame)
    EXPECT_EQ(D3DFont_UserIcon::DrawIcon(sheet, D3DFloatRect{0, 0, 16, 16}, 0, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(TimesLogged(u"the icon sheet has no cells"), 1u);
}

// Loading the same sheet again hands over a second reference to the same texture; the first
// is given back, so releasing the sheet destroys the texture.
TEST_F(UserIconTest, LoadingTheSameGlobalSheetAgainKeepsOneReference) {
  const std::u16string path = Picture("again.bmp", 64, 64);
  ASSERT_TRUE(D3DFont::LoadUserIcon(path.c_str(), 4, 4, 16));
  ASSERT_TRUE(D3DFont::LoadUserIcon(path.c_str(), 4, 4, 16));
  EXPECT_EQ(device_fonts::GlobalUserIcon().texture->reference_count, 1);
  D3DFont::ReleaseUserIcon();
  // Had the second reference been kept, the count would have stopped at 1 and the name would still
  // be found.
  EXPECT_EQ(tovrane::D3D_FindTexture(path.c_str(), 0, D3DFMT_UNKNOWN), nullptr);
}

TEST_F(UserIconTest, GlobalSheetLoadsReleasesAndKeepsItsCellsOnAFailedLoad) {
  EXPECT_TRUE(D3DFont::LoadUserIcon(Picture("icons.bmp", 64, 64).c_str(), 4, 4, 16));
  EXPECT_NE(device_fonts::GlobalUserIcon().texture, nullptr);
  EXPECT_FALSE(D3DFont::LoadUserIcon((dir_.path().u16string() + u"/missing.bmp").c_str(), 2, 3, 24));
  // The failed load drops the former texture but keeps the new cell values, so a caller must check
  // the texture and not rows or size.
  EXPECT_EQ(device_fonts::GlobalUserIcon().texture, nullptr);
  EXPECT_EQ(device_fonts::GlobalUserIcon().rows, 3);
  EXPECT_EQ(device_fonts::GlobalUserIcon().size, 24);
  D3DFont::ReleaseUserIcon();
  // Releasing the sheet also puts its cell values back to 16.
  EXPECT_EQ(device_fonts::GlobalUserIcon().columns, 16);
  EXPECT_EQ(device_fonts::GlobalUserIcon().size, 16);
}

TEST_F(UserIconTest, AssigningASheetToItselfKeepsItsTexture) {
  D3DFont_UserIcon sheet(Picture("icons.bmp", 32, 32).c_str(), 16);
  tovrane::D3DTexture* const texture = sheet.texture;
  // An assignment that released the old texture before taking the new one would destroy the
  // texture it is about to keep.
  AssignUserIconSheet(sheet, sheet);
  EXPECT_EQ(sheet.texture, texture);
}

}  // namespace

namespace {

TEST_F(UserIconTest, DestroyingTheApplicationReleasesEveryFont) {
  device_->EndScene();
  ASSERT_TRUE(GdiplusStartupShared());
  FontDescription d{};
  d.logfont.lfHeight = 16;
  d.logfont.lfCharSet = 1;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed description supplies the terminator.
  std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  EXPECT_EQ(D3DFont::LiveFontCount(), 1u);
  // Comes before the GDI+ shutdown, so the font is released while GDI+ is still running.
  tovrane::D3DApplication::Destroy();
  EXPECT_EQ(D3DFont::LiveFontCount(), 0u);
  GdiplusShutdownShared();
  // TearDown calls EndScene through device_, which the Destroy above left unusable, so a new
  // device and scene are needed.
  StartDevice(64, 32);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

}  // namespace

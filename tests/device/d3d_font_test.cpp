// Font handles: normalising descriptions, sharing shared objects by description, GDI+ start-up
// and its caches, and releasing every font at shutdown.
#include <gtest/gtest.h>

#include <cstring>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/glyph_render.h"
#include "support/d3d9_device.h"

namespace d3d_font_test {

using namespace device_fonts;

namespace {

// Takes the font layer from its plain helpers up to glyphs rendered on a device. Description
// builds the input, and the plain tests pass it to the normalising and sizing functions or drive
// GDI+ start-up directly. FontTest starts GDI+ and gives D3DFont a device before each body, then
// undoes both. CreateShared returns a handle whose Shared() object holds the textures, cells and
// metrics that the assertions read. The device and the GDI+ start are static state, so a test that
// leaves them changed affects the next one.
FontDescription Description(const char16_t* face, LONG height, LONG weight = 400, BYTE quality = 4) {
  FontDescription d{};
  d.logfont.lfHeight = height;
  d.logfont.lfWeight = weight;
  d.logfont.lfQuality = quality;
  // With charset 1 the fonts get a glyph texture. The ANSI test further down sets 0 instead and
  // gets an ASCII sheet and no glyph texture.
  d.logfont.lfCharSet = 1;
  // Copies at most LF_FACESIZE - 1 units, so the last element of the zeroed array still ends the
  // name when the face is too long.
  std::u16string_view(face).copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
  return d;
}

TEST(NormaliseDescription, HeightWidthQualityAndFlags) {
  FontDescription d = Description(u"DejaVu Sans", -20, 400, 5);
  // The description carries two groups of flags in one field. Normalising returns 0x2000100 and
  // leaves 3 behind.
  d.flags = 0x2000100 | 3;
  d.scale = 1.5f;
  EXPECT_EQ(NormaliseDescription(d), 0x2000100u);
  EXPECT_EQ(d.flags, 3u);
  // The sign of the height is dropped before scaling: 20 * 1.5 = 30, and the width becomes half of
  // that, 15.
  EXPECT_EQ(d.logfont.lfHeight, 30);
  EXPECT_EQ(d.logfont.lfWidth, 15);
  EXPECT_EQ(d.logfont.lfQuality, 4);
}

TEST(NormaliseDescription, ScaleOfZeroOrLessAndTinyHeights) {
  // A scale of zero or less counts as 1, so the height stays 20 instead of collapsing or turning
  // negative.
  for (const float scale : {0.0f, -1.0f}) {
    FontDescription d = Description(u"X", 20);
    d.scale = scale;
    NormaliseDescription(d);
    EXPECT_EQ(d.logfont.lfHeight, 20);
  }
  FontDescription tiny = Description(u"X", 1, 400, 3);
  NormaliseDescription(tiny);
  // Half of height 1 is 0 in whole numbers, so the width is raised to 1.
  EXPECT_EQ(tiny.logfont.lfWidth, 1);
  EXPECT_EQ(tiny.logfont.lfQuality, 3);
}

TEST(AutomaticTextureSize, ByHeightAndBuildOptions) {
  const struct {
    LONG height;
    std::uint32_t flags;
    // Heights 32 and 48 give 16 texels per unit of height, while 16 and 24 both give 256 and 400
    // gives 2048, not 6400. At height 24, flag 2 doubles the size from 256 to 512. The 768 shows
    // that a size need not be a power of two.
    int size;
  } cases[] = {{16, 0, 256}, {24, 0, 256}, {32, 0, 512}, {48, 0, 768}, {24, 2, 512}, {40, 1, 1024}, {400, 0, 2048}};
  for (const auto& c : cases) {
    FontDescription d = Description(u"X", c.height);
    d.flags = c.flags;
    EXPECT_EQ(AutomaticTextureSize(d), c.size) << c.height << " " << c.flags;
  }
}

TEST(GdiplusStatusName, KnownAndUnknownValues) {
  EXPECT_STREQ(GdiplusStatusName(0), "Ok");
  EXPECT_STREQ(GdiplusStatusName(14), "Font Family Not Found");
  EXPECT_STREQ(GdiplusStatusName(21), "Profile Not Found");
  // 21 is the last value with a name, so 22 and -1 check both ends of the lookup's range.
  EXPECT_STREQ(GdiplusStatusName(22), "Unknown Status");
  EXPECT_STREQ(GdiplusStatusName(-1), "Unknown Status");
}

TEST(GdiplusStartupShared, StartsOnceAndReportsAFailedStart) {
  platform::test::SetGdiplusStartupStatus(Gdiplus::GenericError);
  EXPECT_FALSE(GdiplusStartupShared());
  EXPECT_FALSE(IsGdiplusStarted());
  platform::test::SetGdiplusStartupStatus(Gdiplus::Ok);
  EXPECT_TRUE(GdiplusStartupShared());
  GpSolidFill* const white = GdiplusWhiteBrush();
  ASSERT_NE(white, nullptr);
  Gdiplus::ARGB colour = 0;
  GdipGetSolidFillColor(GdiplusBlackBrush(), &colour);
  EXPECT_EQ(colour, 0xFF000000u);
  // False also means that GDI+ was already running, so the result alone does not tell a failed
  // start from a repeated one; IsGdiplusStarted does. The unchanged brush pointer shows that the
  // second call rebuilt nothing.
  EXPECT_FALSE(GdiplusStartupShared());
  EXPECT_EQ(GdiplusWhiteBrush(), white);
  // FontTest::SetUp asserts that its own start returns true, which fails if GDI+ is still running
  // from here.
  GdiplusShutdownShared();
  EXPECT_FALSE(IsGdiplusStarted());
}

class FontTest : public D3DDeviceTest {
 protected:
  void SetUp() override {
    D3DDeviceTest::SetUp();
    ASSERT_TRUE(GdiplusStartupShared());
    D3DFont::SetDevice(device_);
  }
  void TearDown() override {
    // Fonts go first, while the device and GDI+ they were made with are still there. Tests can
    // therefore leave their handles unreleased.
    D3DFont::ReleaseAll();
    D3DFont::SetDevice(nullptr);
    GdiplusShutdownShared();
    D3DDeviceTest::TearDown();
  }
};

TEST_F(FontTest, EqualDescriptionsShareOneObjectAndALargerSizeGetsItsOwn) {
  FontDescription a = Description(u"DejaVu Sans", 16);
  FontDescription b = Description(u"DejaVu Sans", 16);
  FontDescription c = Description(u"DejaVu Sans", 16);
  D3DFont *fa = nullptr, *fb = nullptr, *fc = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&fa, a, 0), S_OK);
  ASSERT_EQ(D3DFont::CreateShared(&fb, b, 0), S_OK);
  EXPECT_NE(fa, fb);
  // Two separate handles, each with its own count, point at one shared object because their
  // descriptions match.
  EXPECT_EQ(fa->Shared(), fb->Shared());
  // A texture size of 0 asks for the automatic one, 256 at this height. The 256 object is too
  // small for a request of 1024, so the same description gets a second object.
  ASSERT_EQ(D3DFont::CreateShared(&fc, c, 1024), S_OK);
  EXPECT_NE(fc->Shared(), fa->Shared());
  const auto& object = *fa->Shared();
  EXPECT_EQ(object.texture_size, 256);
  EXPECT_EQ(object.gamma, 60);
  EXPECT_EQ(object.rendering_hint, 4);
  EXPECT_NE(object.glyph_texture, nullptr);
  EXPECT_GT(object.cell_count, 0u);
  EXPECT_EQ(object.cells.size(), object.cell_count);
  EXPECT_GE(object.line_height, 16);
  EXPECT_EQ(object.cell_height, object.line_height);
  // The table starts at the space character, so 'W' (87) is entry 55.
  EXPECT_GT(object.ascii_rects['W' - 32].right, object.ascii_rects['i' - 32].right);
  // The count is of handles, not of shared objects: three handles stand on two objects here.
  EXPECT_EQ(D3DFont::LiveFontCount(), 3u);
}

TEST_F(FontTest, ClearTypeIsTreatedAsAntiAliasedAndFlagsSplit) {
  FontDescription d = Description(u"DejaVu Sans", 30, 400, 5);
  d.flags = 0x100 | 2;
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  EXPECT_EQ(font->Shared()->description.logfont.lfQuality, 4);
  // 80 is the gamma for height 30, weight 400 and quality 4, so it agrees with the normalised
  // quality and not with the 5 passed in.
  EXPECT_EQ(font->Shared()->gamma, 80);
  EXPECT_EQ(font->DrawFlags(), 0x100u);
  EXPECT_EQ(font->Shared()->description.flags, 2u);
  EXPECT_EQ(font->default_colour, 0xFFFFFFFFu);
  EXPECT_EQ(font->ReferenceCount(), 1);
}

TEST_F(FontTest, ReleaseAllDestroysAFontHeldThreeTimesOnce) {
  FontDescription d = Description(u"DejaVu Sans", 16);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  font->AddRef();
  font->AddRef();
  // A weak pointer watches the object without owning it. A shared_ptr copy would keep it alive and
  // expired() could not become true.
  std::weak_ptr<D3DFont::SSharedObject> object = font->Shared();
  // Reference counts are ignored: the font goes although its count is 3, and the pointer must not
  // be used afterwards.
  D3DFont::ReleaseAll();
  EXPECT_EQ(D3DFont::LiveFontCount(), 0u);
  EXPECT_TRUE(object.expired());
}

TEST_F(FontTest, WithoutADeviceTheFontHasNoGlyphCacheAndTheFailureIsReturned) {
  D3DFont::SetDevice(nullptr);
  FontDescription d = Description(u"DejaVu Sans", 16);
  D3DFont* font = nullptr;
  EXPECT_EQ(D3DFont::CreateShared(&font, d, 0), D3DERR_INVALIDCALL);
  // The call fails yet still hands out a font with one reference, so a caller has something to
  // release even after an error.
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Shared()->glyph_texture, nullptr);
  EXPECT_EQ(font->ReferenceCount(), 1);
}

TEST_F(FontTest, GdiplusFontCacheKeepsAtMostThirtyThreeEntries) {
  // Forty different heights, 10 to 49, would leave forty entries if the cache never dropped one.
  for (int h = 10; h < 50; ++h) {
    std::int32_t offset = 0;
    GetGdiplusFont(Description(u"DejaVu Sans", h).logfont, &offset, nullptr);
  }
  EXPECT_LE(GdiplusFontCacheSize(), 33u);
}

TEST_F(FontTest, ScratchBitmapOnlyGrows) {
  ASSERT_NE(GetScratchBitmap(10, 10), nullptr);
  INT w = 0, h = 0;
  GetScratchBitmapSize(&w, &h);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 256);
  GetScratchBitmap(300, 20);
  GetScratchBitmapSize(&w, &h);
  // A request that does not fit gets 32 extra, 300 + 32 = 332. The height of 20 fits in the
  // existing 256, so that side stays.
  EXPECT_EQ(w, 332);
  EXPECT_EQ(h, 256);
}

}  // namespace

namespace {

class GlyphRenderTest : public FontTest {};

// Largest alpha in a cell of the glyph staging texture (A8L8 or A8 formats carry it in their
// last byte).
int LargestAlpha(const D3DFont::SSharedObject& o, const RECT& cell) {
  D3DSURFACE_DESC desc{};
  o.glyph_staging->GetLevelDesc(0, &desc);
  D3DLOCKED_RECT locked{};
  // Locking just the cell makes pBits point at its top left corner, so x and y below count from
  // the cell and not from the texture.
  if (FAILED(o.glyph_staging->LockRect(0, &locked, &cell, D3DLOCK_READONLY))) return -1;
  // Other formats give 0, which skips the loop but still reaches the unlock. The result is then
  // -1, so an unreadable cell cannot pass for a blank one.
  const int bytes = desc.Format == D3DFMT_A8L8 ? 2 : desc.Format == D3DFMT_A8 ? 1 : 0;
  int largest = 0;
  for (LONG y = 0; bytes && y < cell.bottom - cell.top; ++y)
    for (LONG x = 0; x < cell.right - cell.left; ++x)
      largest = std::max<int>(largest, static_cast<const BYTE*>(locked.pBits)[y * locked.Pitch + x * bytes + bytes - 1]);
  o.glyph_staging->UnlockRect(0);
  return bytes ? largest : -1;
}

TEST_F(GlyphRenderTest, AGraphemeFillsACellWithCoverageAndMarksItDirty) {
  FontDescription d = Description(u"DejaVu Sans", 24);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  D3DFont::SSharedObject& o = *font->Shared();
  const std::size_t cell = FindOrRenderGlyph(o, MakeGlyphKey(u"\u3042", false));
  // An index equal to the cell count means no cell was found, so this has to stop the test before
  // the index is used.
  ASSERT_LT(cell, o.cells.size());
  EXPECT_EQ(o.cells[cell].age, kFreshGlyphAge);
  EXPECT_EQ(o.cells[cell].text, u"\u3042");
  EXPECT_TRUE(o.glyph_dirty);
  EXPECT_GT(o.cells[cell].advance, 0.0f);
  EXPECT_EQ(LargestAlpha(o, o.cells[cell].rect), 255);
  // The second request finds the recorded cell instead of filling another.
  EXPECT_EQ(FindOrRenderGlyph(o, MakeGlyphKey(u"\u3042", false)), cell);
}

TEST_F(GlyphRenderTest, ASpaceInAFixedFontAdvancesHalfTheFontAdvance) {
  FontDescription d = Description(u"DejaVu Sans Mono", 20);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  D3DFont::SSharedObject& o = *font->Shared();
  const std::size_t cell = FindOrRenderGlyph(o, MakeGlyphKey(u" ", true));
  ASSERT_LT(cell, o.cells.size());
  EXPECT_EQ(o.cells[cell].advance, o.advance * 0.5f);
  // Zero, and not -1, shows that the cell was read and is blank.
  EXPECT_EQ(LargestAlpha(o, o.cells[cell].rect), 0);
}

}  // namespace

namespace {

TEST_F(FontTest, AnsiFontsDrawFromTheirAsciiSheetAndHaveNoGlyphCache) {
  FontDescription d = Description(u"DejaVu Sans", 20);
  d.logfont.lfCharSet = 0;
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  const D3DFont::SSharedObject& o = *font->Shared();
  ASSERT_NE(o.ascii_texture, nullptr);
  EXPECT_EQ(o.glyph_texture, nullptr);
  D3DSURFACE_DESC desc{};
  o.ascii_texture->GetLevelDesc(0, &desc);
  EXPECT_GE(desc.Width, 128u);
  // Every character has its own place in the sheet.
  const RECT& a = o.ascii_rects['A' - 32];
  const RECT& b = o.ascii_rects['B' - 32];
  EXPECT_GT(a.right, a.left);
  // B starts to the right of A, or below it if the sheet began a new row between them.
  EXPECT_TRUE(b.left >= a.right || b.top >= a.bottom);
}

TEST_F(FontTest, WithoutTheSheetOptionAsciiIsMeasuredFromZero) {
  FontDescription d = Description(u"DejaVu Sans", 20);
  d.flags = kFontNoAsciiSheet;
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  EXPECT_EQ(font->Shared()->ascii_texture, nullptr);
  // With no sheet to place glyphs in, each rectangle starts at 0 and its right edge serves as the
  // width.
  EXPECT_EQ(font->Shared()->ascii_rects['A' - 32].left, 0);
  EXPECT_GT(font->Shared()->ascii_rects['A' - 32].right, 2);
}

// The width pads after the last glyph once; the advance (where drawing ends) adds nothing, so
// pieces placed by it sit where the whole string draws them.
TEST_F(FontTest, TheAdvanceIsTheWidthWithoutItsPadding) {
  FontDescription d = Description(u"DejaVu Sans", 20);
  d.flags = kFontProportional;
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  D3DFont::SSharedObject& o = *font->Shared();
  const std::u16string text = u"The road north";
  const auto advance = [&](const std::u16string& t) {
    return D3DFont::Advance(o, t.data(), t.data() + t.size(), font->DrawFlags(), nullptr);
  };
  float by_letter = 0;
  for (const char16_t c : text) by_letter += advance(std::u16string(1, c));
  // The sum over single letters equals the whole string, so the advance has no adjustment between
  // neighbours and no padding for each piece.
  EXPECT_FLOAT_EQ(advance(text), by_letter);
  EXPECT_GT(advance(u" "), 0.0f);
  const SIZE whole =
      D3DFont::MeasureSegments(o, nullptr, text.data(), text.data() + text.size(), font->DrawFlags(), nullptr, nullptr);
  // The fraction is cut off before the padding is added once: an advance of 93.6 would give 93 + 2
  // = 95.
  EXPECT_EQ(whole.cx, static_cast<LONG>(advance(text)) + 2);
}

}  // namespace

}  // namespace d3d_font_test

/*
 * Checks the GDI+ flat API and its holder classes: startup, family lookup and substitution, text
 * measuring, character ranges, drawing and pixel locks. The fixture starts GDI+ for a test and
 * owns a measuring graphics and the fonts made through its helper, which are released before
 * shutdown. Drawing tests take a box from that graphics, draw on a Canvas over black, read the
 * green channel back and split the summed coverage into inside and outside a rectangle. Tests that
 * simulate a failed startup or a missing family must switch the simulation off again before they
 * rely on normal behaviour.
 */
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/gdiplus_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_names.h"

namespace gdiplus_test {

using namespace Gdiplus;

namespace {

// The name is copied without a terminator; the zeroed structure supplies it, so a face may have at
// most LF_FACESIZE - 1 = 31 characters. A negative height asks for the em size and a positive one
// for the cell height, so -24 and 28 give nearly the same font.
LOGFONTW MakePlusLogfont(std::u16string_view face, LONG height, BYTE quality = ANTIALIASED_QUALITY) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = quality;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

// GDI+ started for one test, with a measuring graphics in pixels.
class GdiplusTest : public testing::Test {
 protected:
  // The steps depend on each other, and ASSERT stops at the first that fails. The pixel page unit
  // is what lets the tests compare measured sizes with pixel positions on a Canvas.
  void SetUp() override {
    const GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    ASSERT_EQ(GdipCreateFromHWND(nullptr, &measure_), Ok);
    ASSERT_EQ(GdipSetPageUnit(measure_, UnitPixel), Ok);
    ASSERT_EQ(GdipSetTextRenderingHint(measure_, TextRenderingHintAntiAlias), Ok);
  }
  // Fonts and graphics are GDI+ objects, so they have to go while GDI+ still runs; the shutdown
  // comes last.
  void TearDown() override {
    for (GpFont* font : fonts_) GdipDeleteFont(font);
    GdipDeleteGraphics(measure_);
    GdiplusShutdown(token_);
  }

  // The fixture keeps ownership: the returned font is deleted in TearDown, and a test must not
  // delete it itself.
  GpFont* Font(std::u16string_view face, LONG height, BYTE charset = DEFAULT_CHARSET) {
    LOGFONTW lf = MakePlusLogfont(face, height);
    lf.lfCharSet = charset;
    GpFont* font = nullptr;
    const HDC dc = GetDC(nullptr);
    EXPECT_EQ(GdipCreateFontFromLogfontW(dc, &lf, &font), Ok);
    ReleaseDC(nullptr, dc);
    fonts_.push_back(font);
    return font;
  }

  // A null format stands for the default one, and a layout of zero width and height sets no limit,
  // so the text neither wraps nor is cut. The result depends on the rendering hint currently set
  // on the measuring graphics. EXPECT is used because ASSERT cannot return from a function that
  // has a result.
  RectF Measure(const std::u16string& text, GpFont* font, const GpStringFormat* format = nullptr,
                RectF layout = RectF{0, 0, 0, 0}, INT* lines = nullptr) {
    RectF box{};
    EXPECT_EQ(GdipMeasureString(measure_, text.c_str(), static_cast<INT>(text.size()), font, &layout, format, &box,
                                nullptr, lines),
              Ok);
    return box;
  }

  // Reads the face back from the finished font, so it shows the family really chosen and not the
  // one requested.
  std::u16string FamilyOf(GpFont* font) {
    LOGFONTW lf{};
    EXPECT_EQ(GdipGetLogFontW(font, measure_, &lf), Ok);
    return lf.lfFaceName;
  }

  ULONG_PTR token_ = 0;
  GpGraphics* measure_ = nullptr;
  // Deleted in TearDown. A test that creates a font by hand can push it here to hand over
  // ownership.
  std::vector<GpFont*> fonts_;
};

// A bitmap with a graphics on it, cleared to black.
struct Canvas {
  GpBitmap* bitmap = nullptr;
  GpGraphics* graphics = nullptr;
  // Must match the bitmap, because Green sizes its result and its lock rectangle from them.
  INT width, height;

  // A zero stride with null pixel data makes GDI+ allocate the pixels itself. A constructor cannot
  // use ASSERT, so failures are recorded and the remaining calls still run.
  Canvas(INT w, INT h, PixelFormat format, TextRenderingHint hint) : width(w), height(h) {
    EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, 0, format, nullptr, &bitmap), Ok);
    EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    EXPECT_EQ(GdipSetPageUnit(graphics, UnitPixel), Ok);
    EXPECT_EQ(GdipSetTextRenderingHint(graphics, hint), Ok);
    // With black beneath, a green value above zero can only come from something drawn later.
    EXPECT_EQ(GdipGraphicsClear(graphics, 0xFF000000), Ok);
  }
  // The graphics draws on the bitmap, so it is deleted first.
  ~Canvas() {
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
  }

  // The drawing status is returned unchecked so that the caller can decide how to treat it. With
  // the default white brush on black, the green channel of a pixel equals its coverage.
  Status Draw(const std::u16string& text, GpFont* font, RectF layout, ARGB color = 0xFFFFFFFF,
              const GpStringFormat* format = nullptr) {
    GpSolidFill* brush = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(color, &brush), Ok);
    const Status status =
        GdipDrawString(graphics, text.c_str(), static_cast<INT>(text.size()), font, &layout, format, brush);
    GdipDeleteBrush(brush);
    return status;
  }

  // The 6-bit green channel of every pixel, read through an RGB565 lock.
  std::vector<int> Green() {
    // The lock converts whatever format the bitmap has to RGB565, so the same reading code serves
    // 16-bit and 32-bit canvases.
    BitmapData data{};
    const Rect all{0, 0, width, height};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat16bppRGB565, &data), Ok);
    std::vector<int> green(static_cast<std::size_t>(width) * height);
    for (INT y = 0; y < height; ++y) {
      // Stride counts bytes, so the row offset is added to a byte pointer before the cast to
      // 16-bit pixels.
      const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
      // Values run from 0 to 63: white is 0xFFFF, masked to 0x07E0 = 2016, and shifted down by 5
      // it gives 63.
      for (INT x = 0; x < width; ++x) green[static_cast<std::size_t>(y) * width + x] = (row[x] & 0x07E0) >> 5;
    }
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    return green;
  }
};

// Sum of coverage inside and outside a pixel rectangle.
std::pair<long, long> CoverageSplit(const std::vector<int>& green, INT width, const Rect& inside) {
  long in = 0, out = 0;
  for (std::size_t i = 0; i < green.size(); ++i) {
    // Turns the row-major index back into a position: with width 64, index 130 is x = 130 % 64 = 2
    // and y = 130 / 64 = 2.
    const INT x = static_cast<INT>(i % width), y = static_cast<INT>(i / width);
    // Right and bottom edges are exclusive: for a rectangle at 0 with width 30, column 29 counts
    // as inside and column 30 as outside.
    const bool within = x >= inside.X && x < inside.X + inside.Width && y >= inside.Y && y < inside.Y + inside.Height;
    (within ? in : out) += green[i];
  }
  return {in, out};
}

// Runs without the fixture because it needs GDI+ stopped at the start. The simulated status is set
// back to Ok straight after the failed call, since the second startup below has to succeed.
TEST(GdiplusStartupControl, FailingStartupIsReportedAndLeavesGdiplusStopped) {
  platform::test::SetGdiplusStartupStatus(GenericError);
  ULONG_PTR token = 0;
  const GdiplusStartupInput input;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), GenericError);
  platform::test::SetGdiplusStartupStatus(Ok);
  GpSolidFill* brush = nullptr;
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), GdiplusNotInitialized);
  // The logfont itself is usable, so the refusal can only come from GDI+ not running.
  LOGFONTW lf = MakePlusLogfont(u"DejaVu Sans", -12);
  GpFont* font = nullptr;
  EXPECT_EQ(GdipCreateFontFromLogfontW(nullptr, &lf, &font), GdiplusNotInitialized);

  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_NE(token, 0u);
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), Ok);
  EXPECT_EQ(GdipDeleteBrush(brush), Ok);
  // After the shutdown, creation is refused with the same status as before the first successful
  // startup.
  GdiplusShutdown(token);
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), GdiplusNotInitialized);
}

// Nothing was started here, so there is no shutdown to match.
TEST(GdiplusStartupControl, UnknownVersionIsRefused) {
  GdiplusStartupInput input;
  input.GdiplusVersion = 9;
  ULONG_PTR token = 0;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
}

struct FamilyCase {
  const char16_t* name;
  Status status;
};

class GdiplusFamilyName : public GdiplusTest, public testing::WithParamInterface<FamilyCase> {};

// The family pointer stays null when the lookup fails, hence the check before the delete.
TEST_P(GdiplusFamilyName, OnlyInstalledFamiliesByExactName) {
  GpFontFamily* family = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName(GetParam().name, nullptr, &family), GetParam().status);
  if (family) GdipDeleteFontFamily(family);
}

// The upper-case name is found, so case does not matter, while "DejaVu" alone is not, so a prefix
// is no match. "Arial" shows that lookup by name reports a missing family and does not substitute
// one, unlike font creation from a logfont.
INSTANTIATE_TEST_SUITE_P(Gdiplus, GdiplusFamilyName,
                         testing::Values(FamilyCase{u"DejaVu Sans", Ok}, FamilyCase{u"DEJAVU SANS MONO", Ok},
                                         FamilyCase{u"IPAGothic", Ok}, FamilyCase{u"Arial", FontFamilyNotFound},
                                         FamilyCase{u"DejaVu", FontFamilyNotFound}),
                         test_support::ByName());

TEST_F(GdiplusTest, FamilyReportedMissingIsNotFound) {
  platform::test::SetFontFamilyMissing(u"IPAGothic", true);
  GpFontFamily* family = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName(u"IPAGothic", nullptr, &family), FontFamilyNotFound);
  // Switched back before the second lookup, which proves that the earlier refusal was not
  // remembered.
  platform::test::SetFontFamilyMissing(u"IPAGothic", false);
  EXPECT_EQ(GdipCreateFontFamilyFromName(u"IPAGothic", nullptr, &family), Ok);
  GdipDeleteFontFamily(family);
}

// Design metrics are in font units, not pixels. They are turned into pixels by scaling with size /
// em, as the height check at the end does.
TEST_F(GdiplusTest, FamilyDesignMetricsAddUp) {
  GpFontFamily* family = nullptr;
  ASSERT_EQ(GdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family), Ok);
  UINT16 em = 0, ascent = 0, descent = 0, spacing = 0;
  EXPECT_EQ(GdipGetEmHeight(family, FontStyleRegular, &em), Ok);
  EXPECT_EQ(GdipGetCellAscent(family, FontStyleRegular, &ascent), Ok);
  EXPECT_EQ(GdipGetCellDescent(family, FontStyleRegular, &descent), Ok);
  EXPECT_EQ(GdipGetLineSpacing(family, FontStyleRegular, &spacing), Ok);
  EXPECT_EQ(em, 2048);
  EXPECT_GT(ascent, descent);
  EXPECT_GE(spacing, ascent + descent);
  // The cell is taller than the em square, which is why a positive and a negative logfont height
  // of the same magnitude give different sizes.
  EXPECT_GT(ascent + descent, em);
  WCHAR name[LF_FACESIZE] = {};
  // Language 0 asks for the neutral name. The call takes no buffer length, so the array must hold
  // LF_FACESIZE characters.
  EXPECT_EQ(GdipGetFamilyName(family, name, 0), Ok);
  EXPECT_EQ(std::u16string(name), u"DejaVu Sans");
  GpFont* font = nullptr;
  // The font is bold while the spacing was read for the regular style, so the height check also
  // needs both styles to share their line spacing. With a spacing of 2384 it expects 24 * 2384 /
  // 2048 = 27.94 pixels.
  ASSERT_EQ(GdipCreateFont(family, 24.0f, FontStyleBold, UnitPixel, &font), Ok);
  REAL height = 0;
  EXPECT_EQ(GdipGetFontHeight(font, measure_, &height), Ok);
  EXPECT_NEAR(height, 24.0f * spacing / em, 0.01f);
  GdipDeleteFont(font);
  GdipDeleteFontFamily(family);
}

TEST_F(GdiplusTest, FontFromLogfontHasEmSizeInWorldUnits) {
  GpFont* const font = Font(u"DejaVu Sans", -24);
  REAL size = 0, height = 0;
  // Starts with a different unit, so the check for UnitWorld fails if the call leaves the variable
  // alone.
  GpUnit unit = UnitPixel;
  EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
  EXPECT_EQ(GdipGetFontUnit(font, &unit), Ok);
  EXPECT_EQ(GdipGetFontHeight(font, measure_, &height), Ok);
  EXPECT_FLOAT_EQ(size, 24.0f);
  EXPECT_EQ(unit, UnitWorld);
  EXPECT_NEAR(height, 24.0f * 2384.0f / 2048.0f, 0.01f);  // line spacing of the face
  LOGFONTW lf{};
  EXPECT_EQ(GdipGetLogFontW(font, measure_, &lf), Ok);
  // The em size goes back into the logfont as a negative height, so the value survives the round
  // trip.
  EXPECT_EQ(lf.lfHeight, -24);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"DejaVu Sans");
}

// The em size follows from the line spacing of 2384 units for an em of 2048: 28 * 2048 / 2384 =
// 24.05 pixels.
TEST_F(GdiplusTest, PositiveLogfontHeightIsTheCellHeight) {
  GpFont* const font = Font(u"DejaVu Sans", 28);
  REAL size = 0;
  EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
  EXPECT_NEAR(size, 28.0f * 2048.0f / 2384.0f, 0.01f);
}

TEST_F(GdiplusTest, MissingFaceIsSubstitutedAndDraws) {
  GpFont* const font = Font(u"No Such Face", -20);
  const std::u16string family = FamilyOf(font);
  EXPECT_NE(family, u"No Such Face");
  // The substitute has to be a family that can be found by name, not just some other string.
  GpFontFamily* installed = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName(family.c_str(), nullptr, &installed), Ok);
  GdipDeleteFontFamily(installed);
  Canvas canvas(64, 32, PixelFormat16bppRGB565, TextRenderingHintAntiAlias);
  EXPECT_EQ(canvas.Draw(u"Ag", font, RectF{0, 0, 0, 0}), Ok);
  // The rectangle spans the whole canvas, so the first sum is all the ink there is. The limit of
  // 100 is less than two fully covered pixels at 63 each, enough to tell drawn text from a blank
  // canvas.
  const auto split = CoverageSplit(canvas.Green(), canvas.width, Rect{0, 0, 64, 32});
  EXPECT_GT(split.first, 100);
}

// The substitute is settled when the font is created: the first font keeps it although the family
// is available again when its name is read, while a font created afterwards gets the requested
// family.
TEST_F(GdiplusTest, FaceReportedMissingIsSubstitutedWhenRendered) {
  platform::test::SetFontFamilyMissing(u"DejaVu Serif", true);
  GpFont* const font = Font(u"DejaVu Serif", -20);
  platform::test::SetFontFamilyMissing(u"DejaVu Serif", false);
  EXPECT_NE(FamilyOf(font), u"DejaVu Serif");
  EXPECT_EQ(FamilyOf(Font(u"DejaVu Serif", -20)), u"DejaVu Serif");
}

TEST_F(GdiplusTest, JapaneseCharsetPrefersAJapaneseFace) {
  GpFont* const font = Font(u"No Such Face", -20, SHIFTJIS_CHARSET);
  // Compares only the start of the name, so it does not matter which of the IPA faces is picked.
  EXPECT_EQ(FamilyOf(font).substr(0, 3), u"IPA");
}

// The default format adds em / 6 on each side, here 24 / 6 = 4 pixels, so the two widths differ by
// 8 = 24 / 3. The typographic format adds none.
TEST_F(GdiplusTest, DefaultFormatPadsBySixthOfEmEachSide) {
  GpFont* const font = Font(u"DejaVu Sans", -24);
  GpStringFormat* typographic = nullptr;
  ASSERT_EQ(GdipStringFormatGetGenericTypographic(&typographic), Ok);
  const RectF plain = Measure(u"Hello", font);
  const RectF tight = Measure(u"Hello", font, typographic);
  EXPECT_NEAR(plain.Width - tight.Width, 24.0f / 3.0f, 0.01f);
  // Five letters must exceed 48 pixels; without this, a measurement that returned nothing but
  // padding would pass the difference check.
  EXPECT_GT(tight.Width, 24.0f * 2.0f);
  EXPECT_NEAR(plain.Height, 24.0f * 2384.0f / 2048.0f, 0.01f);
  EXPECT_EQ(GdipDeleteStringFormat(typographic), Ok);  // the generic format stays usable
  EXPECT_NEAR(Measure(u"Hello", font, typographic).Width, tight.Width, 0.01f);
}

// The pair \r\n has to count as one break, or there would be three lines. The width of the box is
// that of its widest line, which is why "ab" adds nothing to it.
TEST_F(GdiplusTest, TwoLinesMeasureTwiceTheLineHeight) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  INT lines = 0;
  const RectF one = Measure(u"Wide line", font);
  const RectF two = Measure(u"Wide line\r\nab", font, nullptr, RectF{0, 0, 0, 0}, &lines);
  EXPECT_EQ(lines, 2);
  EXPECT_NEAR(two.Height, 2 * one.Height, 0.01f);
  EXPECT_NEAR(two.Width, one.Width, 0.01f);
}

TEST_F(GdiplusTest, NarrowLayoutWrapsAtSpaces) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  const RectF word = Measure(u"alpha", font);
  INT lines = 0;
  // Four pixels more than "alpha" needs leave no room for " beta" on the same line, so the text
  // must break at the space. A height of 200 leaves ample room for the second line.
  const RectF wrapped = Measure(u"alpha beta", font, nullptr, RectF{0, 0, word.Width + 4, 200}, &lines);
  EXPECT_EQ(lines, 2);
  EXPECT_LE(wrapped.Width, word.Width + 4);
}

TEST_F(GdiplusTest, TrailingSpacesCountOnlyWhenAsked) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  GpStringFormat* format = nullptr;
  ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
  // Without the flag, spaces at the end of a line add no width, so both texts measure alike.
  EXPECT_NEAR(Measure(u"ab  ", font, format).Width, Measure(u"ab", font, format).Width, 0.01f);
  ASSERT_EQ(GdipSetStringFormatFlags(format, StringFormatFlagsMeasureTrailingSpaces), Ok);
  EXPECT_GT(Measure(u"ab  ", font, format).Width, Measure(u"ab", font, format).Width + 5);
  GdipDeleteStringFormat(format);
}

// Each range is a start and a length: "Hello", then "World", then the space between them. The
// space is listed last on purpose, since regions follow the order of the ranges and not that of
// the text.
TEST_F(GdiplusTest, CharacterRangesGiveTheCellsOfTheirCharacters) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  GpStringFormat* format = nullptr;
  ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
  const CharacterRange ranges[3] = {{0, 5}, {6, 5}, {5, 1}};
  ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format, 3, ranges), Ok);
  GpRegion* regions[3] = {};
  // The measuring call fills regions that already exist, so they are created beforehand, one for
  // each range.
  for (GpRegion*& region : regions) ASSERT_EQ(GdipCreateRegion(&region), Ok);
  const std::u16string text = u"Hello World";
  const RectF layout{10, 5, 400, 100};
  // A length of -1 means the text ends at its terminator.
  ASSERT_EQ(GdipMeasureCharacterRanges(measure_, text.c_str(), -1, font, layout, format, 3, regions), Ok);
  RectF bounds[3] = {};
  for (int i = 0; i < 3; ++i) {
    BOOL empty = TRUE;
    EXPECT_EQ(GdipIsEmptyRegion(regions[i], measure_, &empty), Ok);
    EXPECT_FALSE(empty);
    EXPECT_EQ(GdipGetRegionBounds(regions[i], measure_, &bounds[i]), Ok);
  }
  // Ranges are placed in the coordinates of the layout: 10 plus a padding of 20 / 6 = 3.33 gives
  // 13.33.
  EXPECT_NEAR(bounds[0].X, 10 + 20.0f / 6.0f, 0.01f);  // after the leading padding
  EXPECT_NEAR(bounds[0].Y, 5, 0.01f);
  EXPECT_NEAR(bounds[0].Height, Measure(text, font).Height, 0.01f);
  EXPECT_NEAR(bounds[2].X, bounds[0].X + bounds[0].Width, 0.01f);  // the space follows "Hello"
  EXPECT_NEAR(bounds[1].X, bounds[2].X + bounds[2].Width, 0.01f);
  // From the start of "Hello" to the end of "World" is the whole measured width less the padding
  // of both sides, 2 * 20 / 6 = 6.67.
  EXPECT_NEAR(bounds[1].X + bounds[1].Width - bounds[0].X, Measure(text, font).Width - 20.0f / 3.0f, 0.01f);
  Rect integer{};
  EXPECT_EQ(GdipGetRegionBoundsI(regions[0], measure_, &integer), Ok);
  // Integer bounds grow outward: a left edge of 13.33 becomes 13, and the right edge may not fall
  // short of the exact one.
  EXPECT_EQ(integer.X, static_cast<INT>(std::floor(bounds[0].X)));
  EXPECT_GE(integer.X + integer.Width, bounds[0].X + bounds[0].Width);
  for (GpRegion* region : regions) GdipDeleteRegion(region);
  GdipDeleteStringFormat(format);
}

// A space standing alone is a trailing space, so without the trailing-spaces flag it has no width
// and its region is empty.
TEST_F(GdiplusTest, RangeOfTrailingSpaceIsEmptyAndCountsMustMatch) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  GpStringFormat* format = nullptr;
  ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
  const CharacterRange space{0, 1};
  ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format, 1, &space), Ok);
  GpRegion* region = nullptr;
  ASSERT_EQ(GdipCreateRegion(&region), Ok);
  const RectF layout{0, 0, 256, 256};
  ASSERT_EQ(GdipMeasureCharacterRanges(measure_, u" ", 1, font, layout, format, 1, &region), Ok);
  BOOL empty = FALSE;
  EXPECT_EQ(GdipIsEmptyRegion(region, measure_, &empty), Ok);
  EXPECT_TRUE(empty);
  // The format holds one range, so asking for two regions is refused. Only one region is passed
  // here, so the counts must be compared before a second is touched.
  EXPECT_EQ(GdipMeasureCharacterRanges(measure_, u" ", 1, font, layout, format, 2, &region), InvalidParameter);
  // Setting a range does not check it against text, as none is known yet. The error comes on
  // measuring, where a length of 5 runs past the two characters.
  const CharacterRange beyond{0, 5};
  ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format, 1, &beyond), Ok);
  EXPECT_EQ(GdipMeasureCharacterRanges(measure_, u"ab", 2, font, layout, format, 1, &region), InvalidParameter);
  GdipDeleteRegion(region);
  GdipDeleteStringFormat(format);
}

struct DrawCase {
  const char* name;
  TextRenderingHint hint;
  // True when a pixel may only be fully on or off, so that the green values are 0 or 63 with
  // nothing between.
  bool one_bit;
};

class GdiplusDraw : public GdiplusTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(GdiplusDraw, StringCoversItsMeasuredBoxOnly) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  // The hint can change the widths of characters, so measuring and drawing have to use the same
  // one for the box to fit the ink.
  ASSERT_EQ(GdipSetTextRenderingHint(measure_, GetParam().hint), Ok);
  Canvas canvas(160, 48, PixelFormat16bppRGB565, GetParam().hint);
  // Zero width and height switch off clipping, so ink that strays from the measured box stays
  // visible to the check.
  const RectF layout{8, 6, 0, 0};
  ASSERT_EQ(canvas.Draw(u"Text", font, layout), Ok);
  RectF box{};
  ASSERT_EQ(GdipMeasureString(measure_, u"Text", 4, font, &layout, nullptr, &box, nullptr, nullptr), Ok);
  const std::vector<int> green = canvas.Green();
  // The origin is cut down to whole pixels and the size rounded up, with one more pixel for the
  // fraction lost at the origin. A height of 23.28 gives 24 + 1 = 25 rows, 6 to 30.
  const Rect inside{static_cast<INT>(box.X), static_cast<INT>(box.Y), static_cast<INT>(std::ceil(box.Width)) + 1,
                    static_cast<INT>(std::ceil(box.Height)) + 1};
  const auto split = CoverageSplit(green, canvas.width, inside);
  // Asks for the ink of at least forty fully covered pixels, so that an almost blank result fails.
  EXPECT_GT(split.first, 63 * 40);
  EXPECT_EQ(split.second, 0);
  bool partial = false;
  for (const int g : green) partial = partial || (g != 0 && g != 63);
  EXPECT_EQ(partial, !GetParam().one_bit);
}

INSTANTIATE_TEST_SUITE_P(Gdiplus, GdiplusDraw,
                         testing::Values(DrawCase{"AntiAlias", TextRenderingHintAntiAlias, false},
                                         DrawCase{"AntiAliasGridFit", TextRenderingHintAntiAliasGridFit, false},
                                         DrawCase{"SingleBitPerPixelGridFit", TextRenderingHintSingleBitPerPixelGridFit,
                                                  true}),
                         test_support::ByName());

// A sheet of characters: each one's cell comes from its measured range and the character is
// drawn so that its cell starts where the sheet wants it.
TEST_P(GdiplusDraw, CharacterDrawnAtItsRangeOffsetStaysInItsCell) {
  GpFont* const font = Font(u"DejaVu Sans", -24);
  ASSERT_EQ(GdipSetTextRenderingHint(measure_, GetParam().hint), Ok);
  // One format serves both measuring and drawing, so the padding found in the measured cell is the
  // padding applied when the character is drawn.
  GpStringFormat* format = nullptr;
  ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
  const CharacterRange first{0, 1};
  ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format, 1, &first), Ok);
  for (const char16_t ch : std::u16string(u"AW@g1")) {
    GpRegion* region = nullptr;
    ASSERT_EQ(GdipCreateRegion(&region), Ok);
    const RectF sheet{0, 0, 128, 128};
    // The character is a single variable with no terminator behind it, so the length of 1 has to
    // be given.
    ASSERT_EQ(GdipMeasureCharacterRanges(measure_, &ch, 1, font, sheet, format, 1, &region), Ok);
    Rect cell{};
    ASSERT_EQ(GdipGetRegionBoundsI(region, measure_, &cell), Ok);
    GdipDeleteRegion(region);
    Canvas canvas(96, 64, PixelFormat16bppRGB565, GetParam().hint);
    const INT x = 20, y = 10;
    // Subtracting the offset of the cell cancels the padding: with cell.X = 4 the layout starts at
    // 20 - 4 + 1 = 17, and the cell itself at 21.
    ASSERT_EQ(canvas.Draw(std::u16string(1, ch), font, RectF{static_cast<REAL>(x - cell.X + 1),
                                                             static_cast<REAL>(y - cell.Y), 0, 0},
                          0xFFFFFFFF, format),
              Ok);
    // The two extra columns take up the shift of one pixel applied above and leave one pixel to
    // spare on the right. The height gets no such margin.
    const auto split = CoverageSplit(canvas.Green(), canvas.width, Rect{x, y, cell.Width + 2, cell.Height});
    EXPECT_GT(split.first, 0) << static_cast<char>(ch);
    EXPECT_EQ(split.second, 0) << static_cast<char>(ch);
  }
  GdipDeleteStringFormat(format);
}

TEST_F(GdiplusTest, JapaneseTextFallsBackToAFaceThatHasIt) {
  GpFont* const font = Font(u"DejaVu Sans", -20);
  Canvas canvas(64, 32, PixelFormat16bppRGB565, TextRenderingHintAntiAlias);
  ASSERT_EQ(canvas.Draw(u"日本", font, RectF{0, 0, 0, 0}), Ok);
  const auto split = CoverageSplit(canvas.Green(), canvas.width, Rect{0, 0, 64, 32});
  // Two characters must give more ink than sixty fully covered pixels.
  EXPECT_GT(split.first, 63 * 60);
}

TEST_F(GdiplusTest, BoldRequestEmboldensFacesWithoutABoldStyle) {
  // Returns the total ink of the same text at the given weight. Each call draws on a new canvas,
  // so the sums are independent, and the font is handed to the fixture for deletion.
  const auto ink = [this](LONG weight) {
    LOGFONTW lf = MakePlusLogfont(u"DejaVu Sans", -20);
    lf.lfWeight = weight;
    GpFont* font = nullptr;
    EXPECT_EQ(GdipCreateFontFromLogfontW(nullptr, &lf, &font), Ok);
    fonts_.push_back(font);
    Canvas canvas(64, 32, PixelFormat16bppRGB565, TextRenderingHintAntiAlias);
    EXPECT_EQ(canvas.Draw(u"日本", font, RectF{0, 0, 0, 0}), Ok);  // drawn by a fallback face
    return CoverageSplit(canvas.Green(), canvas.width, Rect{0, 0, 64, 32}).first;
  };
  // Bold must carry over a tenth more ink: for a normal sum of 5000 it has to exceed 5500.
  // Multiplying before dividing keeps the integer rounding small.
  EXPECT_GT(ink(FW_BOLD), ink(FW_NORMAL) * 11 / 10);
}

// Six wide letters without a space cannot wrap at a word, so they would run past column 30. The
// layout is as tall as the canvas, so only the columns to its right can show unclipped ink.
TEST_F(GdiplusTest, DrawingIsClippedToTheLayoutRectangle) {
  GpFont* const font = Font(u"DejaVu Sans", -24);
  Canvas canvas(120, 40, PixelFormat16bppRGB565, TextRenderingHintAntiAlias);
  const RectF layout{0, 0, 30, 40};
  ASSERT_EQ(canvas.Draw(u"WWWWWW", font, layout), Ok);
  const auto split = CoverageSplit(canvas.Green(), canvas.width, Rect{0, 0, 30, 40});
  EXPECT_GT(split.first, 0);
  EXPECT_EQ(split.second, 0);
}

TEST_F(GdiplusTest, BrushColourAndBitmapFormatsRoundTrip) {
  GpFont* const font = Font(u"DejaVu Sans", -30);
  Canvas canvas(40, 40, PixelFormat32bppARGB, TextRenderingHintSingleBitPerPixelGridFit);
  GpSolidFill* red = nullptr;
  ASSERT_EQ(GdipCreateSolidFill(0xFFFF0000, &red), Ok);
  // Covers columns 2 to 11 and rows 3 to 7, so the pixel at (12, 3) checked below is the first one
  // to the right of it and must still be black.
  ASSERT_EQ(GdipFillRectangleI(canvas.graphics, red, 2, 3, 10, 5), Ok);
  GdipDeleteBrush(red);
  ARGB pixel = 0;
  EXPECT_EQ(GdipBitmapGetPixel(canvas.bitmap, 2, 3, &pixel), Ok);
  EXPECT_EQ(pixel, 0xFFFF0000u);
  EXPECT_EQ(GdipBitmapGetPixel(canvas.bitmap, 12, 3, &pixel), Ok);
  EXPECT_EQ(pixel, 0xFF000000u);
  ASSERT_EQ(canvas.Draw(u"I", font, RectF{14, 0, 0, 0}, 0xFF00FF00), Ok);
  const std::vector<int> green = canvas.Green();  // converted from 32 bits to RGB565
  int full = 0;
  // Red and black have no green at all, so pixels at 63 can only belong to the letter. One-bit
  // rendering gives it fully covered pixels to count.
  for (const int g : green) full += g == 63;
  EXPECT_GT(full, 20);
  BitmapData data{};
  EXPECT_EQ(GdipBitmapLockBits(canvas.bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
  // A bitmap takes one lock at a time. The refused call must leave the data of the first lock
  // intact, since the stride check and the unlock still use it.
  EXPECT_EQ(GdipBitmapLockBits(canvas.bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
  // 40 pixels of 4 bytes each.
  EXPECT_EQ(data.Stride, 160);
  EXPECT_EQ(GdipBitmapUnlockBits(canvas.bitmap, &data), Ok);
  EXPECT_EQ(GdipBitmapUnlockBits(canvas.bitmap, &data), WrongState);
}

TEST_F(GdiplusTest, WrittenLockConvertsBackIntoTheBitmap) {
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 0, PixelFormat16bppRGB565, nullptr, &bitmap), Ok);
  BitmapData data{};
  const Rect one{1, 1, 2, 1};
  // The buffer starts at the corner of the locked rectangle, so element 0 is pixel (1, 1) and
  // element 1 is pixel (2, 1).
  ASSERT_EQ(GdipBitmapLockBits(bitmap, &one, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  static_cast<ARGB*>(data.Scan0)[0] = 0xFFFFFFFF;
  static_cast<ARGB*>(data.Scan0)[1] = 0xFF0000FF;
  // The 32-bit pixels reach the 16-bit bitmap by this call. White and pure blue fit RGB565 without
  // loss, so they read back exactly.
  ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
  ARGB pixel = 0;
  EXPECT_EQ(GdipBitmapGetPixel(bitmap, 1, 1, &pixel), Ok);
  EXPECT_EQ(pixel, 0xFFFFFFFFu);
  EXPECT_EQ(GdipBitmapGetPixel(bitmap, 2, 1, &pixel), Ok);
  EXPECT_EQ(pixel, 0xFF0000FFu);
  EXPECT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &pixel), Ok);
  // A pixel outside the locked rectangle keeps its initial value, which reads as opaque black
  // since RGB565 stores no alpha.
  EXPECT_EQ(pixel, 0xFF000000u);
  // Columns 3 and 4 are asked for, but the last column of a bitmap 4 wide is 3. Such a rectangle
  // is refused, not cut to fit.
  const Rect outside{3, 0, 2, 1};
  EXPECT_EQ(GdipBitmapLockBits(bitmap, &outside, ImageLockModeRead, PixelFormat16bppRGB565, &data), InvalidParameter);
  GdipDisposeImage(bitmap);
}

// The graphics of the fixture was created from a null window and has no bitmap behind it; drawing
// on it is reported as NotImplemented instead of passing silently.
TEST_F(GdiplusTest, WindowGraphicsMeasuresButDoesNotDraw) {
  GpFont* const font = Font(u"DejaVu Sans", -12);
  GpSolidFill* brush = nullptr;
  ASSERT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), Ok);
  const RectF layout{0, 0, 0, 0};
  EXPECT_EQ(GdipDrawString(measure_, u"x", 1, font, &layout, nullptr, brush), NotImplemented);
  GdipDeleteBrush(brush);
}

TEST_F(GdiplusTest, HoldersOwnTheirObjectsAndReportCreation) {
  LOGFONTW lf = MakePlusLogfont(u"DejaVu Sans Mono", -16);
  // The qualification is needed because the Font method of the fixture hides the class of that
  // name. The holders are destroyed at the end of the test body, before TearDown shuts GDI+ down.
  const Gdiplus::Font font(nullptr, &lf);
  EXPECT_EQ(font.GetLastStatus(), Ok);
  ASSERT_NE(font.native(), nullptr);
  const Gdiplus::Bitmap bitmap(256, 128, PixelFormat16bppRGB565);
  EXPECT_EQ(bitmap.GetLastStatus(), Ok);
  UINT width = 0;
  EXPECT_EQ(GdipGetImageWidth(bitmap.native(), &width), Ok);
  EXPECT_EQ(width, 256u);
  // A holder does not throw: a failed creation leaves a null native pointer and the reason in its
  // status.
  const Gdiplus::Bitmap refused(0, 128, PixelFormat16bppRGB565);
  EXPECT_EQ(refused.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(refused.native(), nullptr);
  // 2^20 by 2^20 pixels of 4 bytes come to 2^42 bytes, a size that does not fit 32 bits and so
  // must not wrap round to something small.
  const Gdiplus::Bitmap huge(1 << 20, 1 << 20, PixelFormat32bppARGB);
  EXPECT_EQ(huge.GetLastStatus(), OutOfMemory);
}

}  // namespace

}  // namespace gdiplus_test

// The window's line routine drawn into a render-target texture of two 64-pixel bands: grey
// coverage above, coloured glyphs below, a mark-up colour carried into the next call, and a
// golden picture of a wrapped paragraph with a reading and a colour span.
#include "script/scene/text/window_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/message_font.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "tlib/releaser.h"
#include "script/message/message_fixture.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/message/layout/message_layout.h"
#include "support/golden_picture.h"
#include "tlib/language/localize.h"

namespace window_text_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

// Draws text with the window's line routine into a target of 320 by 128 pixels and reads the
// pixels back. The fixture binds the target, sets the drawing states and places the window so that
// its two bands are 64 high and fill the target. A scene stays open from SetUp to TearDown, so
// whatever reads the target has to end the scene and begin it again. The tests call
// draw_window_text directly or pass it to layout_message_text, which wraps the paragraph and calls
// it for the runs.
constexpr UINT kWindowWidth = 320, kWindowHeight = 128, kBand = 64;

FontDescription Dejavu(const LONG height) {
  FontDescription d{};
  d.logfont.lfHeight = height;
  d.logfont.lfWeight = 400;
  d.logfont.lfQuality = 4;
  d.logfont.lfCharSet = 128;
  // The description starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face
  // name stays terminated.
  std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
  return d;
}

// Owns the target and the window's font for one test, and keeps the program's message font record
// to put it back afterwards.
class WindowTextTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    // GDI+ has to run before the fonts are made, and TearDown drops them before it shuts GDI+
    // down.
    ASSERT_TRUE(GdiplusStartupShared());
    kept_font_ = tovrane::MessageFontRecord();
    tovrane::MessageFontRecord() = Dejavu(27);
    target_ = new tovrane::D3DTexture();
    ASSERT_EQ(target_->Create(kWindowWidth, kWindowHeight, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT), S_OK);
    ASSERT_EQ(target_->ColorFill(nullptr, 0xFF000000), S_OK);
    ASSERT_EQ(tovrane::D3D_SetRenderTarget(target_), S_OK);
    // The text target's drawing states.
    IDirect3DDevice9Ex* const d = tovrane::GetD3DDevice();
    // Point sampling takes glyph texels as they are; filtering would blend neighbours and shift
    // the colours that the tests compare exactly.
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    MessageWindow& w = current_message_window();
    // The frame top is 720 - 64 = 656 and the text top 670. The bands reach from the higher one to
    // 720, so they are 64 high and 2 x 64 fills the target's 128 rows.
    w.point[1].y = 720 - static_cast<std::int32_t>(kBand);  // frame top: bands of 64
    w.point[2].y = w.point[1].y + 14;                        // text top below it
    D3DFont* font = nullptr;
    FontDescription d24 = Dejavu(24);
    ASSERT_EQ(D3DFont::CreateShared(&font, d24, 0), S_OK);
    // CreateShared hands over a reference, which the pointer gives back through releaser_t; a
    // plain delete would bypass the count.
    w.font = std::shared_ptr<D3DFont>(font, smart_ptr::releaser_t{});
    tovrane::GetD3DDevice()->BeginScene();
  }
  // Undoes SetUp from the end: the scene closes first, the target is unbound before its reference
  // goes, and the fonts go before GDI+ stops. The column count of 28 replaces the 7 that the
  // wrapping tests set.
  void TearDown() override {
    tovrane::GetD3DDevice()->EndScene();
    tovrane::D3D_SetRenderTarget(nullptr);
    if (target_) target_->Release();
    current_message_window().font.reset();
    current_message_window().font2.reset();
    GdiplusShutdownShared();
    tovrane::MessageFontRecord() = kept_font_;
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    set_text_column(28);
    MessageTest::TearDown();
  }
  test_support::Picture Drawn() const {
    IDirect3DDevice9Ex* const d = tovrane::GetD3DDevice();
    // The scene is ended before the copy and begun again below, so a test can go on drawing after
    // a look, and the EndScene of TearDown still has a scene to end.
    d->EndScene();
    IDirect3DSurface9 *level = nullptr, *copy = nullptr;
    target_->Plain()->GetSurfaceLevel(0, &level);
    d->CreateOffscreenPlainSurface(kWindowWidth, kWindowHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    d->GetRenderTargetData(level, copy);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    test_support::Picture p{static_cast<int>(kWindowWidth), static_cast<int>(kWindowHeight), {}};
    for (UINT y = 0; y < kWindowHeight; ++y) {
      // Rows are found by the pitch, which may be larger than the 320 x 4 bytes of pixels.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      // The top byte of X8R8G8B8 carries no meaning, so it is set to opaque before pictures are
      // compared.
      for (UINT x = 0; x < kWindowWidth; ++x) p.pixels.push_back(row[x] | 0xFF000000u);
    }
    copy->UnlockRect();
    copy->Release();
    level->Release();
    d->BeginScene();
    return p;
  }
  // The brightest pixel of a rectangle by its largest channel.
  static std::uint32_t Brightest(const test_support::Picture& p, const int l, const int t, const int r, const int b) {
    std::uint32_t best = 0;
    // Starting at -1 lets even a black pixel count, so an area without text returns 0. The right
    // and bottom edges are exclusive, and of equal pixels the first one met is kept.
    int best_value = -1;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        const std::uint32_t c = p.pixels[static_cast<std::size_t>(y * p.width + x)];
        // Edge pixels of a glyph are dimmer mixtures with the black ground, so the brightest one
        // shows the full text colour. The largest channel treats pure green, red and white alike,
        // as 255.
        const int v = std::max({static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c & 0xFF)});
        if (v > best_value) best_value = v, best = c & 0xFFFFFF;
      }
    return best;
  }

  tovrane::D3DTexture* target_ = nullptr;
  FontDescription kept_font_{};
};

TEST_F(WindowTextTest, GreyCoverageAboveColouredGlyphsBelow) {
  EXPECT_EQ(window_text_band_height(current_message_window()), 64);
  std::uint32_t carried = 0;
  draw_window_text(4, 4, nullptr, 0xFF00FF00, &carried, u"H[ff0000]H", -1);
  const test_support::Picture p = Drawn();
  EXPECT_EQ(Brightest(p, 0, 0, kWindowWidth, kBand), 0xC0C0C0u);         // both glyphs grey above
  // The text starts at 4 and column 18 parts the two glyphs, so the first is looked for in 0 to 17
  // and the second from 18 on.
  EXPECT_EQ(Brightest(p, 0, kBand, 18, kWindowHeight), 0x00FF00u);       // the first green below
  EXPECT_EQ(Brightest(p, 18, kBand, kWindowWidth, kWindowHeight), 0xFF0000u);  // then red
  EXPECT_EQ(carried, 0xFFFF0000u);
}

// The first call holds nothing but mark-up: it draws no glyph and leaves blue in carried. The
// second call passes white, yet the carried colour wins. A variable that is still 0 carries
// nothing, so the last call draws in its own white.
TEST_F(WindowTextTest, MarkupColourCarriesIntoTheNextCall) {
  std::uint32_t carried = 0;
  draw_window_text(4, 4, nullptr, 0xFFFFFFFF, &carried, u"[0000ff]", -1);
  draw_window_text(100, 4, nullptr, 0xFFFFFFFF, &carried, u"H", -1);
  EXPECT_EQ(Brightest(Drawn(), 0, kBand, kWindowWidth, kWindowHeight), 0x0000FFu);
  std::uint32_t fresh = 0;
  draw_window_text(200, 4, nullptr, 0xFFFFFFFF, &fresh, u"H", -1);
  // Looks from column 200 on, since the blue glyph at 100 is still in the target.
  EXPECT_EQ(Brightest(Drawn(), 200, kBand, kWindowWidth, kWindowHeight), 0xFFFFFFu);
}

TEST_F(WindowTextTest, WrappedParagraphWithAReadingAndAColour) {
  INTERNATIONAL::LocalizeInfoEx info;
  info.worddivider = 1;
  INTERNATIONAL::test::OverrideLocalizeInfo(&info);
  set_text_column(7);  // nine columns of the font's line height over 27: a short line
  set_text_draw_time(0.0);
  std::int32_t lines = 0;
  ASSERT_TRUE(layout_message_text(10, 14, 24, u"A {quick/kwik} fox [ff8000]jumps[] over the dog.", 0xFFFFFFFF,
                                  draw_window_text, nullptr, false, &lines, nullptr));
  // Makes sure that the paragraph did wrap before the picture is compared.
  EXPECT_GE(lines, 2);
  EXPECT_TRUE(test_support::MatchesGolden(Drawn(), "message_window_text.png", 8, 1.0 / 500));
}

// A line laid out in one scope, as a page's lines are, draws what drawing each of its runs alone
// draws (a reading in its own font and a colour span among them), into a 32-bit and a 16-bit
// target; a scope opened inside it joins it, and the alpha reference is the caller's again
// after it.
TEST_F(WindowTextTest, ALineLaidOutInOneScopeDrawsWhatItsRunsDrawAlone) {
  INTERNATIONAL::LocalizeInfoEx info;
  info.worddivider = 1;
  INTERNATIONAL::test::OverrideLocalizeInfo(&info);
  set_text_column(7);
  set_text_draw_time(0.0);
  IDirect3DDevice9Ex* const d = tovrane::GetD3DDevice();
  // A value set by the caller, which a scope has to put back; it is read again after both ways of
  // drawing.
  d->SetRenderState(D3DRS_ALPHAREF, 0x40);
  for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    // The pointer releases the target at the end of a round, and also when an ASSERT leaves the
    // test early.
    const std::shared_ptr<tovrane::D3DTexture> made(new tovrane::D3DTexture(), smart_ptr::releaser_t{});
    tovrane::D3DTexture& target = *made;
    ASSERT_EQ(target.Create(kWindowWidth, kWindowHeight, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT), S_OK);
    ASSERT_EQ(tovrane::D3D_SetRenderTarget(&target), S_OK);
    // Clears the target, lays out the paragraph with or without a scope, and returns the raw bytes
    // of the pixels, so that both ways can be compared exactly.
    const auto laid_out = [&](bool scoped) {
      EXPECT_EQ(target.ColorFill(nullptr, 0xFF000000), S_OK);
      {
        // The optionals live in this inner block, so the scopes end, the inner one first, before
        // the alpha reference is read and the target copied. Without scoped they stay empty and
        // the runs are drawn alone.
        std::optional<WindowTextScope> line, inner;
        if (scoped) line.emplace(), inner.emplace();
        EXPECT_TRUE(layout_message_text(10, 14, 24, u"A {quick/kwik} fox [ff8000]jumps[] over the dog.", 0xFFFFFFFF,
                                        draw_window_text, nullptr, false, nullptr, nullptr));
      }
      DWORD alpha_ref = 0;
      d->GetRenderState(D3DRS_ALPHAREF, &alpha_ref);
      EXPECT_EQ(alpha_ref, 0x40u);
      d->EndScene();
      IDirect3DSurface9 *level = nullptr, *copy = nullptr;
      target.Plain()->GetSurfaceLevel(0, &level);
      d->CreateOffscreenPlainSurface(kWindowWidth, kWindowHeight, format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
      EXPECT_EQ(d->GetRenderTargetData(level, copy), D3D_OK);
      D3DLOCKED_RECT locked{};
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      // A row has 320 x 2 = 640 or 320 x 4 = 1280 bytes. The padding up to the pitch is left out,
      // because its content is undefined and would upset the comparison.
      const std::size_t row = kWindowWidth * (format == D3DFMT_R5G6B5 ? 2 : 4);
      std::vector<BYTE> bytes;
      for (UINT y = 0; y < kWindowHeight; ++y) {
        const BYTE* const at = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
        bytes.insert(bytes.end(), at, at + row);
      }
      copy->UnlockRect();
      copy->Release();
      level->Release();
      d->BeginScene();
      return bytes;
    };
    const std::vector<BYTE> alone = laid_out(false);
    EXPECT_GT(std::count_if(alone.begin(), alone.end(), [](BYTE b) { return b != 0; }), 500) << "the line is drawn";
    EXPECT_EQ(laid_out(true), alone) << (format == D3DFMT_R5G6B5 ? "16-bit" : "32-bit");
    // Binds the fixture's target again while this round's target still exists, so the device is
    // not left drawing into one whose owner is about to release it.
    tovrane::D3D_SetRenderTarget(target_);
  }
  tovrane::D3D_SetRenderTarget(target_);
}

}  // namespace

}  // namespace window_text_test

// Balloons: splitting the body, placement and tail, which balloons the frame loop draws, and a
// golden picture of a balloon in a 1280 x 720 frame.
#include <cstdlib>
#include <filesystem>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/ui/balloon.h"
#include "support/golden_picture.h"
#include "texture_fixture.h"

namespace {

// A 64 x 64 frame picture: 16-pixel tiles, a dark rim around a light body, the tail column
// a light triangle.
std::uint32_t FramePattern(int x, int y) {
  // The lit part of the tail narrows by one pixel every two rows: 16 pixels wide at y = 0, 8 at y
  // = 16 and none from y = 32 down, where the clamp holds the width at zero.
  if (x >= 48) return (x - 48) * 2 < 32 - (y < 32 ? y : 32) ? 0xF0F0E0 : 0x202040;
  const bool rim = x < 2 || y < 2 || x >= 46 || y >= 46;
  return rim ? 0x303030 : 0xF0F0E0;
}

// Turns a null result into visible text, so a failed comparison can tell null from an empty
// string.
std::u16string Text(const std::unique_ptr<std::u16string>& s) { return s ? *s : u"<null>"; }

TEST(SplitBalloonLines, BreaksAtLineEndsAndSlashesUnlessAskedNot) {
  EXPECT_EQ(Text(SplitBalloonLines(u"one/two", 0)), u"one\ntwo");
  EXPECT_EQ(Text(SplitBalloonLines(u"one/two", kBalloonBreakAtLineEndsOnly)), u"one/two");
  EXPECT_EQ(Text(SplitBalloonLines(u"a\r\nb\nc", kBalloonBreakAtLineEndsOnly)), u"a\nb\nc");
  // Empty text gives null, the same as null text, so a caller has to test the pointer before
  // reading lines.
  EXPECT_EQ(Text(SplitBalloonLines(u"", 0)), u"<null>");
  EXPECT_EQ(Text(SplitBalloonLines(nullptr, 0)), u"<null>");
}

class BalloonTest : public TextureTest {
 protected:
  void SetUp() override {
    StartDevice(1280, 720);
    ASSERT_TRUE(GdiplusStartupShared());
    tovrane::ShellGlobals().ScreenRect = {0, 0, 1280, 720};
    // The picture has to be in place before a balloon is created, because creation gives null when
    // the frame cannot be loaded.
    CBalloon::SetFramePicturePath(Picture("balloon.bmp", 64, 64, FramePattern));
  }
  // The loop ends only because deleting a balloon also takes it off the list. Balloons go first,
  // then the fonts and GDI+, and the device last.
  void TearDown() override {
    while (!CBalloon::List().empty()) delete CBalloon::List().front();
    CBalloon::SetFramePicturePath(u"");
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    TextureTest::TearDown();
  }

  static FontDescription Font() {
    FontDescription d{};
    d.logfont.lfHeight = 20;
    d.logfont.lfWeight = 700;
    d.logfont.lfCharSet = 1;
    d.logfont.lfQuality = 4;
    d.flags = kFontProportional | kFontNoAsciiSheet;
    // The copy writes no terminator. The zeroed structure supplies it, and stopping at LF_FACESIZE
    // - 1 keeps the last unit zero.
    std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
    return d;
  }
};

TEST_F(BalloonTest, AboveTheAnchorWhenThereIsRoomElseOneLineBelow) {
  const FontDescription d = Font();
  CBalloon* above = CBalloon::Create(400, 300, u"Help text", &d, 0);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(above->line_height, 24);
  const LONG h = above->box.bottom - above->box.top;
  // One line of text: 24 - 4 + 32 = 52 pixels, with 16 pixels of frame above and below.
  EXPECT_EQ(h, 24 - 4 + 2 * 16);
  // The box ends 16 pixels above the anchor: 300 - 52 - 16 puts its top at 232.
  EXPECT_EQ(above->box.top, 300 - h - 16);
  EXPECT_EQ(above->box.left, 400 - (above->box.right - above->box.left) / 2);
  CBalloon* below = CBalloon::Create(400, 10, u"Help text", &d, 0);
  ASSERT_NE(below, nullptr);
  // Above the anchor the top would be 10 - 52 - 16 = -58, off the screen, so the box goes below,
  // with its top at 34.
  EXPECT_EQ(below->box.top, 10 + 16 + 24 - 16);
  CBalloon* centred = CBalloon::CreateCustom(400, 300, 100, 40, nullptr, nullptr, kBalloonCentred);
  ASSERT_NE(centred, nullptr);
  EXPECT_EQ(centred->box.bottom - centred->box.top, 40 + 2 * 16);
  // The whole box is 40 + 32 = 72 pixels high, so centring moves its top up by half of that, to
  // 264.
  EXPECT_EQ(centred->box.top, 300 - 36);
}

TEST_F(BalloonTest, MissingFrameOrRejectedCallbackGivesNoBalloon) {
  CBalloon::SetFramePicturePath(u"/no/such/balloon.bmp");
  EXPECT_EQ(CBalloon::Create(10, 10, u"x", nullptr, 0), nullptr);
  EXPECT_TRUE(CBalloon::List().empty());
  CBalloon::SetFramePicturePath(Picture("balloon.bmp", 64, 64, FramePattern));
  // The callback captures nothing, so whatever it counts must have static storage. The value is
  // cleared separately because a static keeps it if the test is repeated in one process.
  static int events = 0;
  events = 0;
  const BalloonCallback reject = [](CBalloon*, int event, const POINT*, void*) -> std::int32_t {
    events |= 1 << event;
    return event == 0 ? 1 : 0;
  };
  EXPECT_EQ(CBalloon::CreateCustom(10, 10, 10, 10, reject, nullptr, 0), nullptr);
  // Bits 0 and 3 are set: the callback got event 0, refused it with a nonzero answer, and then got
  // event 3. No other event arrived.
  EXPECT_EQ(events, 1 | 8);
  EXPECT_TRUE(CBalloon::List().empty());
}

TEST_F(BalloonTest, DrawAllSkipsBalloonsDrawnThisFrameAndOwnerDrawnOnes) {
  static int drawn = 0;
  const BalloonCallback count = [](CBalloon*, int event, const POINT*, void*) -> std::int32_t {
    if (event == 1) ++drawn;
    return event == 1 ? 1 : 0;
  };
  CBalloon* a = CBalloon::CreateCustom(100, 300, 50, 20, count, nullptr, 0);
  CBalloon* b = CBalloon::CreateCustom(300, 300, 50, 20, count, nullptr, kBalloonOwnerDrawn);
  ASSERT_TRUE(a && b);
  drawn = 0;
  CBalloon::ClearDrawnFlags();
  // Drawing one balloon by hand marks it as drawn, so DrawAll passes over it, and it passes over
  // the owner-drawn one as well. The count stays at 1 until the flags are cleared, then rises to
  // 2.
  CBalloon::Draw(a);
  CBalloon::DrawAll();
  EXPECT_EQ(drawn, 1);
  CBalloon::ClearDrawnFlags();
  CBalloon::DrawAll();
  EXPECT_EQ(drawn, 2);
}

TEST_F(BalloonTest, GoldenBalloonWithTailAndTwoLines) {
  const FontDescription d = Font();
  CBalloon* balloon = CBalloon::Create(640, 360, u"Balloon text/second line", &d, 0);
  ASSERT_NE(balloon, nullptr);
  const RECT stored = balloon->box;
  // Centred on x = 5, the box starts left of the screen. Drawing may shift what is shown, but the
  // stored box must keep its negative left edge.
  CBalloon* edge = CBalloon::Create(5, 300, u"Shifted on screen", &d, 0);
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  CBalloon::ClearDrawnFlags();
  CBalloon::DrawAll();
  device_->EndScene();
  EXPECT_EQ(edge->box.left, 5 - (edge->box.right - edge->box.left) / 2);  // stored box unchanged
  EXPECT_EQ(balloon->box.top, stored.top);

  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData copies only into a system-memory surface with the target's size and
  // format, so these values must follow the back buffer.
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(1280, 720, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
  test_support::Picture frame;
  frame.width = 1280;
  frame.height = 720;
  frame.pixels.resize(1280 * 720);
  D3DLOCKED_RECT locked{};
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  // Rows are found by Pitch, which is in bytes and may exceed 1280 * 4. The unused top byte of
  // each pixel is forced to 0xFF so that its content cannot affect the comparison.
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      frame.pixels[y * 1280 + x] =
          reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] | 0xFF000000u;
  copy->UnlockRect();
  copy->Release();
  target->Release();
  // The frame's light body lies inside its rim.
  const std::uint32_t centre =
      frame.pixels[static_cast<std::size_t>((stored.top + 4) * 1280 + stored.left + 4)];
  // Four pixels in from the corner is past the two-pixel rim but still inside the 16-pixel corner
  // tile, so the body colour shows that the frame was drawn at the stored box.
  EXPECT_EQ(centre & 0xFFFFFF, 0xF0F0E0u);

  EXPECT_TRUE(test_support::MatchesGolden(frame, "balloon_two_lines.png", 24, 1.0 / 400));
}

}  // namespace

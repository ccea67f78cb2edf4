// Appearances: the frame's nine slices and insets, the scroll bar's quads and hit rectangles,
// the cursor's blink, the draw parameter, and a golden picture of a standard frame with a cursor
// and both scroll bars.
#include <cmath>
#include <filesystem>
#include <numbers>

#include "gui/menu2/appearance/button_appearance.h"
#include "gui/menu2/appearance/cursor_appearance.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2/appearance/scroll_bar_appearance.h"
#include "gui/menu2_fixture.h"
#include "core/graphic/matrices.h"
#include "support/picture_files.h"
#include "support/test_names.h"
#include "tlib/releaser.h"

namespace {

using menu2_test::Menu2Test;

// Builds appearances, lets UpdateIfDirty turn their settings into quads, and compares positions,
// texture coordinates and hit rectangles with values worked out by hand; the last tests draw on
// the device and examine the picture. Each quad takes four vertices, so positions[4] begins the
// second quad and positions[12] the fourth. A change to size, scale or alpha needs another
// UpdateIfDirty before drawing. Drawing happens between BeginScene and EndScene, inside a 2D scope
// that closes before the scene ends.
class AppearancesTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
  // Hides the base fixture's Frame, which returns the drawn picture; the drawing tests therefore
  // call that one as Menu2Test::Frame.
  static std::shared_ptr<menu2::CStandardFrameAppearance> Frame(const float w, const float h) {
    const float size[2] = {w, h};
    auto frame = menu2::make_standard_frame_appearance(size);
    frame->UpdateIfDirty();
    return frame;
  }
};

TEST_F(AppearancesTest, ZeroContentHeightBuildsCornersAndHorizontalEdgesOnly) {
  // Without height the side edges and the fill have no area and get no quads, while the top and
  // bottom edges still span the width of 200.
  const auto frame = Frame(200.0f, 0.0f);
  EXPECT_EQ(frame->corners.count, 4u);
  EXPECT_EQ(frame->horizontal_edges.count, 2u);
  EXPECT_EQ(frame->vertical_edges.count, 0u);
  EXPECT_EQ(frame->fill.count, 0u);
}

TEST_F(AppearancesTest, TheNineSlicesSitAroundTheContent) {
  const auto frame = Frame(200.0f, 100.0f);
  ASSERT_EQ(frame->fill.count, 1u);
  // Corner 8, insets 3: the fill reaches 4 (left, top) and 5 (right, bottom) pixels out.
  EXPECT_EQ(frame->fill.positions[0].x, -4.5f);
  // 200 + 5 - 0.5: vertices are moved half a pixel up and left because Direct3D 9 puts pixel
  // centres on whole coordinates.
  EXPECT_EQ(frame->fill.positions[2].x, 204.5f);
  // The fill is 4 + 200 + 5 = 209 pixels wide and its picture 32, so u runs past 1 and the picture
  // repeats about 6.5 times.
  EXPECT_FLOAT_EQ(frame->fill.vertices[2].u, 209.0f / 32.0f);
  // The right vertical edge: 8 pixels wide from the content's right side, the picture's right half.
  EXPECT_EQ(frame->vertical_edges.positions[4].x, 199.5f);
  EXPECT_EQ(frame->vertical_edges.positions[5].x, 207.5f);
  EXPECT_FLOAT_EQ(frame->vertical_edges.vertices[4].u, 0.5f);
  // The edge is as tall as the content, 100 pixels, and repeats its 16-pixel picture 6.25 times.
  EXPECT_FLOAT_EQ(frame->vertical_edges.vertices[6].v, 100.0f / 16.0f);
  // The bottom-right corner.
  EXPECT_EQ(frame->corners.positions[12].x, 199.5f);
  EXPECT_EQ(frame->corners.positions[12].y, 99.5f);
  menu2::draw_param_t param(10.0f, 20.0f, 1.0f, 1.0f);
  const menu2::rect_f outer = frame->GetOuterRect(param);
  // The outer rectangle uses the fill's reach, not the corners' 8 pixels, and has no half-pixel
  // shift: 10 - 4 = 6 on the left, 20 + 100 + 5 = 125 at the bottom.
  EXPECT_EQ(outer.left, 6.0f);
  EXPECT_EQ(outer.bottom, 125.0f);
}

TEST_F(AppearancesTest, AZeroRecordGivesHalfPictureCorners) {
  // Without the file the corner size comes from the picture: half of 16 is 8, so the top-left
  // corner runs from -8 - 0.5 to -0.5.
  std::filesystem::remove(program() / "data" / "mainFrame.dat");
  const auto frame = Frame(50.0f, 50.0f);
  ASSERT_EQ(frame->corners.count, 4u);
  EXPECT_EQ(frame->corners.positions[0].x, -8.5f);
  EXPECT_EQ(frame->corners.positions[2].x, -0.5f);
  EXPECT_FLOAT_EQ(frame->corners.vertices[2].u, 0.5f);
  const menu2::frame_insets_t in = frame->OuterInsets();
  // The left inset is the corner less the record's inset less one more pixel, 8 - 0 - 1 = 7; the
  // right one lacks that extra pixel, 8 - 0 = 8.
  EXPECT_EQ(in.left, 7.0f);
  EXPECT_EQ(in.right, 8.0f);
}

TEST_F(AppearancesTest, OverridesComeBeforeTheRecord) {
  const float size[2] = {50.0f, 50.0f};
  const auto frame = menu2::make_standard_frame_appearance(size);
  frame->corner_width = 4;
  frame->inset_left = 0;
  // 4 - 0 - 1 = 3 from the two overrides. The top is not overridden and keeps the record's values,
  // 8 - 3 - 1 = 4.
  EXPECT_EQ(frame->OuterInsets().left, 3.0f);
  EXPECT_EQ(frame->OuterInsets().top, 4.0f);
}

struct filter_case_t {
  const char* name;
  float param_scale, frame_scale;
  D3DTEXTUREFILTERTYPE filter;
};

class FrameEdgeFilterTest : public testing::TestWithParam<filter_case_t> {};

// Only the product counts: 2 by 0.5 draws the picture at its own size and gets point filtering,
// although neither factor is 1.
TEST_P(FrameEdgeFilterTest, PointOnlyWhenTheScalesMultiplyToOne) {
  EXPECT_EQ(menu2::FrameEdgeFilter(GetParam().param_scale, GetParam().frame_scale), GetParam().filter);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameEdgeFilterTest,
                         testing::Values(filter_case_t{"unscaled", 1.0f, 1.0f, D3DTEXF_POINT},
                                         filter_case_t{"frame 1.5", 1.0f, 1.5f, D3DTEXF_LINEAR},
                                         filter_case_t{"param 2", 2.0f, 1.0f, D3DTEXF_LINEAR},
                                         filter_case_t{"2 by half", 2.0f, 0.5f, D3DTEXF_POINT}),
                         test_support::ByName());

TEST_F(AppearancesTest, AScrollBarWithThumbFractionZeroDrawsOnlyItsCaps) {
  const auto bar = menu2::make_standard_scroll_bar_appearance(0, 200.0f);
  bar->range_maximum = 1000;
  bar->position = 500;
  bar->thumb_fraction = 0.0f;
  bar->UpdateIfDirty();
  ASSERT_EQ(bar->quads.count, 2u);
  // The caps meet at the middle of the track.
  EXPECT_EQ(bar->quads.positions[2].y, 99.5f);
  EXPECT_EQ(bar->quads.positions[4].y, 99.5f);
  bar->thumb_fraction = 0.25f;
  bar->UpdateIfDirty();
  // Set by hand so that the rebuild does not depend on the plain field write being noticed. A
  // thumb with some length adds a third quad between the caps.
  bar->dirty = 1;
  bar->UpdateIfDirty();
  EXPECT_EQ(bar->quads.count, 3u);
}

TEST_F(AppearancesTest, AnEmptyRangePutsTheThumbAtTheStart) {
  const auto bar = menu2::make_standard_scroll_bar_appearance(0, 200.0f);
  bar->range_minimum = 10;
  bar->range_maximum = 10;
  bar->position = 10;
  bar->thumb_fraction = 0.5f;
  // Minimum and maximum are equal, so a position taken as a share of the range would divide zero
  // by zero; the start is 0 instead. A maximum below the minimum gives the same result.
  EXPECT_EQ(bar->ThumbStart(), 0.0f);
  bar->range_maximum = 5;
  EXPECT_EQ(bar->ThumbStart(), 0.0f);
}

TEST_F(AppearancesTest, ScrollBarRectanglesReachOutByTheirMarginsAndTurnForAHorizontalBar) {
  const auto bar = menu2::make_standard_scroll_bar_appearance(0, 200.0f);
  bar->range_maximum = 100;
  bar->position = 0;
  bar->thumb_fraction = 0.5f;
  menu2::draw_param_t param(50.0f, 60.0f, 1.0f, 1.0f);
  const menu2::rect_f thumb = bar->GetThumbRect(param);
  // Picture 24 x 24: half sizes 12, margins a quarter.
  EXPECT_EQ(thumb.left, 47.0f);
  EXPECT_EQ(thumb.right, 53.0f);
  EXPECT_EQ(thumb.top, 57.0f);
  EXPECT_EQ(thumb.bottom, 163.0f);
  EXPECT_TRUE(bar->HitThumb(50.0f, 100.0f, param));
  // y = 200 is past the thumb's end at 163 but still on the track, so it counts as after the thumb
  // and not before it.
  EXPECT_TRUE(bar->HitAfter(50.0f, 200.0f, param));
  EXPECT_FALSE(bar->HitBefore(50.0f, 200.0f, param));
  const auto across = menu2::make_standard_scroll_bar_appearance(1, 200.0f);
  const menu2::rect_f whole = across->GetBarRect(param);
  // The same bar laid along x: 50 - 3 = 47 to 50 + 200 + 3 = 253, with the 3-pixel margins now
  // above and below. The tolerance leaves room for float rounding in the turn.
  EXPECT_NEAR(whole.left, 47.0f, 1e-4);
  EXPECT_NEAR(whole.right, 253.0f, 1e-4);
  EXPECT_NEAR(whole.top, 57.0f, 1e-4);
  EXPECT_NEAR(whole.bottom, 63.0f, 1e-4);
}

struct blink_case_t {
  const char* name;
  double t;
  std::uint32_t alpha;
};

class CursorBlinkTest : public testing::TestWithParam<blink_case_t> {};

// The cosine's size is used without its sign: at half pi it is -1 and the alpha is again 255, so a
// blink repeats every half pi. At an eighth of pi, 255 * 0.7071 gives 180.
TEST_P(CursorBlinkTest, TheAlphaFollowsTheCosineOfTwiceTheTime) {
  EXPECT_EQ(menu2::CStandardCursorAppearance::BlinkAlpha(255, GetParam().t), GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P(Times, CursorBlinkTest,
                         testing::Values(blink_case_t{"just moved", 0.0, 255},
                                         blink_case_t{"quarter pi", std::numbers::pi / 4, 0},
                                         blink_case_t{"half pi", std::numbers::pi / 2, 255},
                                         blink_case_t{"eighth pi", std::numbers::pi / 8, 180}),
                         test_support::ByName());

TEST_F(AppearancesTest, TheCursorBlinksWithTheAdvancingRegistryAndStaysWithNoBlink) {
  const auto cursor = menu2::make_standard_cursor_appearance();
  cursor->OnCursorMoved();
  // The time arrives through the shared registry, not by a call on the cursor, so this also shows
  // that a newly made cursor is registered there.
  menu2::CAdvancables::instance().AdvanceAll(std::numbers::pi / 4);
  EXPECT_DOUBLE_EQ(cursor->blink_time, std::numbers::pi / 4);
  cursor->OnCursorMoved();
  // Every move restarts the blink at time 0, where the cursor is fully opaque.
  EXPECT_EQ(cursor->blink_time, 0.0);
}

TEST(DrawParam, UnmovedUnscaledDrawingUsesTheSharedIdentity) {
  menu2::draw_param_t plain;
  // The pointers are compared, not the values: a plain parameter hands out the shared matrix
  // itself.
  EXPECT_EQ(plain.GetTransform(), tovrane::graphic::shared_view_matrix().get());
  menu2::draw_param_t moved(10.0f, 5.0f, 2.0f, 1.0f);
  const D3DXVECTOR3 p = menu2::TransformPoint(*moved.GetTransform(), 3.0f, 4.0f);
  // Scaling comes before moving: 3 * 2 + 10 = 16 and 4 * 2 + 5 = 13.
  EXPECT_EQ(p.x, 16.0f);
  EXPECT_EQ(p.y, 13.0f);
  const menu2::draw_param_t copy = moved;
  menu2::draw_param_t copied = copy;
  // A copy must hand out its own matrix; a pointer into the original would dangle once the
  // original is gone.
  EXPECT_NE(copied.GetTransform(), moved.GetTransform());
}

TEST(OpacityColor, OpacityBecomesTheAlphaOverWhite) {
  EXPECT_EQ(menu2::OpacityColor(0.0f), 0x00FFFFFFu);
  EXPECT_EQ(menu2::OpacityColor(-1.0f), 0x00FFFFFFu);
  EXPECT_EQ(menu2::OpacityColor(1.0f), 0xFFFFFFFFu);
  // Half of 255 is 127.5, rounded up to 128, which is 0x80. Negative opacity is held at 0 instead
  // of wrapping round.
  EXPECT_EQ(menu2::OpacityColor(0.5f), 0x80FFFFFFu);
  // Rounds to the nearest whole pixel, then takes off the half-pixel shift: 10.2 becomes 10 - 0.5,
  // and 10.6 becomes 11 - 0.5.
  EXPECT_EQ(menu2::SnapToPixel(10.2f), 9.5f);
  EXPECT_EQ(menu2::SnapToPixel(10.6f), 10.5f);
  EXPECT_EQ(menu2::SnapToPixel(-8.0f), -8.5f);
}

// A frame whose edge and corner pictures are plain white, without its fill, drawn at a quarter
// opacity over black: each pixel of the ring is covered exactly once (64), none twice (112), and
// no row or column between neighbouring pieces is left out.
class FrameCoverageTest : public AppearancesTest, public testing::WithParamInterface<float> {};

TEST_P(FrameCoverageTest, EveryPixelOfTheRingIsCoveredOnce) {
  const std::filesystem::path white = program() / "white.png";
  ASSERT_TRUE(test_support::SavePicturePng(white.string(), {16, 16, std::vector<std::uint32_t>(256, 0xFFFFFFFF)}));
  tovrane::D3DTexture* made = nullptr;
  ASSERT_EQ(tovrane::D3D_LoadTexture(test_support::U16Path(white).c_str(), &made, 0, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT),
            S_OK);
  // Takes over the reference the load returned; the last owner gives it back through releaser_t,
  // not delete. The three ring batches share this texture.
  const std::shared_ptr<tovrane::D3DTexture> picture(made, smart_ptr::releaser_t{});
  const auto frame = Frame(201.0f, 97.0f);
  // With no picture the fill is not drawn, so the inside stays black and only the ring is
  // measured.
  frame->fill.picture.reset();
  frame->vertical_edges.picture = frame->horizontal_edges.picture = frame->corners.picture = picture;
  frame->SetScale(GetParam());
  frame->SetAlpha(0.25f);
  // Frame already built the quads once, so the new scale and alpha need this second update to
  // reach them.
  frame->UpdateIfDirty();
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  {
    const menu2::draw_2d_scope_t scope(false);
    menu2::draw_param_t at(300.0f, 200.0f, 1.0f, 1.0f);
    frame->Draw(at);
  }
  ASSERT_EQ(Device()->EndScene(), D3D_OK);
  const test_support::Picture drawn = Menu2Test::Frame();
  const auto level = [&](const int x, const int y) {
    // White over black gives equal colour channels, so the lowest byte alone tells how much was
    // drawn.
    return static_cast<int>(drawn.pixels[static_cast<std::size_t>(y * drawn.width + x)] & 0xFF);
  };
  // The bounds start inside out, so the first lit pixel sets all four. If nothing is drawn, left
  // stays greater than right and the assertion after the loops stops the test.
  int left = drawn.width, top = drawn.height, right = -1, bottom = -1, brightest = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      if (level(x, y) == 0) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      brightest = std::max(brightest, level(x, y));
    }
  }
  ASSERT_LT(left, right);
  // One layer gives 64 and the limit leaves one step for rounding; a doubly covered pixel would be
  // 112.
  EXPECT_LE(brightest, 65);
  // The content starts at (300, 200): the bands above and left of it and below and right of it.
  int gaps = 0;
  // The four outermost lines of the ring must be lit from end to end, which includes the joints
  // between corners and edges.
  for (int y = top; y <= bottom; ++y) gaps += level(left, y) == 0 || level(right, y) == 0;
  for (int x = left; x <= right; ++x) gaps += level(x, top) == 0 || level(x, bottom) == 0;
  // Column 400 crosses the top band and, in the next loop, row 250 the left one; an unlit pixel
  // there is a seam. Both stop one pixel short of the content.
  for (int y = top; y < 199; ++y) gaps += level(400, y) == 0;
  for (int x = left; x < 299; ++x) gaps += level(x, 250) == 0;
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(level(400, 250), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameCoverageTest, testing::Values(1.0f, 1.5f),
                         [](const testing::TestParamInfo<float>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so 1.5 cannot be printed as it is.
                           return info.param == 1.0f ? std::string("scale_1") : std::string("scale_1_5");
                         });

// The project's pictures at half opacity, frame scale 1 on the left and 1.5 on the right, over
// grey and white bands that show any seam between the pieces.
TEST_F(AppearancesTest, TranslucentFramesAtScaleOneAndOneAndAHalf) {
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF606060, 1.0f, 0);
  // Light bands 20 pixels high, every 40 pixels, over the grey. At half opacity a gap lets the
  // background through and an overlap looks denser, on either shade.
  for (int y = 0; y < 720; y += 40) {
    const D3DRECT band{0, y, 1280, y + 20};
    Device()->Clear(1, &band, D3DCLEAR_TARGET, 0xFFE0E0E0, 1.0f, 0);
  }
  const auto plain = Frame(401.0f, 201.0f);
  plain->SetScale(1.0f);
  plain->SetAlpha(0.5f);
  plain->UpdateIfDirty();
  const auto scaled = Frame(301.0f, 151.0f);
  scaled->SetScale(1.5f);
  scaled->SetAlpha(0.5f);
  scaled->UpdateIfDirty();
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  {
    const menu2::draw_2d_scope_t scope(false);
    menu2::draw_param_t left(100.0f, 150.0f, 1.0f, 1.0f);
    plain->Draw(left);
    menu2::draw_param_t right(700.0f, 150.0f, 1.0f, 1.0f);
    scaled->Draw(right);
  }
  ASSERT_EQ(Device()->EndScene(), D3D_OK);
  EXPECT_TRUE(test_support::MatchesGolden(Menu2Test::Frame(), "menu2_translucent_frames.png", 4, 1.0 / 1000));
}

TEST_F(AppearancesTest, AStandardFrameWithACursorAndBothScrollBars) {
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF406040, 1.0f, 0);
  const auto frame = Frame(400.0f, 240.0f);
  const auto cursor = menu2::make_standard_cursor_appearance();
  const float cell[2] = {380.0f, 24.0f};
  cursor->SetSize(cell);
  // Puts the blink at time 0, so the cursor is drawn at full strength and the picture is the same
  // on every run.
  cursor->OnCursorMoved();
  cursor->UpdateIfDirty();
  const auto vertical = menu2::make_standard_scroll_bar_appearance(0, 200.0f);
  vertical->range_maximum = 1000;
  vertical->position = 250;
  // The thumb is 0.4 of 200, so 80 pixels long, and stands part of the way along the track.
  vertical->thumb_fraction = 0.4f;
  vertical->UpdateIfDirty();
  const auto horizontal = menu2::make_standard_scroll_bar_appearance(1, 300.0f);
  horizontal->range_maximum = 1000;
  // The position equals the range's maximum, so this bar shows its thumb at the far end.
  horizontal->position = 1000;
  horizontal->thumb_fraction = 0.5f;
  horizontal->UpdateIfDirty();
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  {
    const menu2::draw_2d_scope_t scope(false);
    menu2::draw_param_t at_frame(300.0f, 200.0f, 1.0f, 1.0f);
    // The frame goes first because the cursor and both bars lie within its 400 by 240 content and
    // must be blended over it.
    frame->Draw(at_frame);
    menu2::draw_param_t at_cursor(310.0f, 248.0f, 1.0f, 1.0f);
    cursor->Draw(at_cursor);
    menu2::draw_param_t at_vertical(696.0f, 220.0f, 1.0f, 1.0f);
    vertical->Draw(at_vertical);
    menu2::draw_param_t at_horizontal(340.0f, 436.0f, 1.0f, 1.0f);
    horizontal->Draw(at_horizontal);
  }
  ASSERT_EQ(Device()->EndScene(), D3D_OK);
  const test_support::Picture picture = Menu2Test::Frame();
  EXPECT_TRUE(test_support::MatchesGolden(picture, "menu2_standard_frame.png", 4, 1.0 / 1000));
}

}  // namespace

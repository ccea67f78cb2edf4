// The title items' drawing: the curves and records that animate them, the states they are drawn
// in with shadow, dimming and glow, the layers with the effects between them, the scaled screen,
// and the hover balloon.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "app/settings/settings_values.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/shell_globals.h"
#include "device/ui/balloon.h"
#include "effect/easing/effect_easing.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_draw.h"
#include "frontend/title/title_draw_fixture.h"
#include "frontend/title/title_flags.h"
#include "support/golden_picture.h"

namespace title_test {
namespace {

using namespace tovrane::frontend;

constexpr float kPi = std::numbers::pi_v<float>;

// Drops the alpha, leaving 0xRRGGBB; a test that needs blue alone masks the low byte.
std::uint32_t Pixel(const test_support::Picture& p, const int x, const int y) {
  return p.pixels[static_cast<std::size_t>(y * p.width + x)] & 0xFFFFFFu;
}

// ---- Curves and records -----------------------------------------------------------------------

struct CurveCase {
  std::int32_t number;
  float at[4];  // t = 0, 0.25, 0.5, 1
};

class TitleCurveTest : public testing::TestWithParam<CurveCase> {};

TEST_P(TitleCurveTest, GivesItsValuesAtQuarterSteps) {
  const CurveCase c = GetParam();
  const double ts[4] = {0.0, 0.25, 0.5, 1.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(tovrane::EffectEasingByNumber(c.number)(ts[i]), c.at[i], 1e-5f) << "t = " << ts[i];
}

const float kRoot2Quarter = 0.70710678f;  // sqrt(0.5)
// The rows can be checked by hand: number 1 is t itself, number 2 fits sin(t * pi / 2), with
// sin(pi / 8) = 0.3827 at a quarter, and number 9 fits t * t. Numbers 12, 13, 15 and 22 reach 1
// half way and are back at 0 at the end. Numbers 0, 8 and 19 give 1 at all four points, even at
// the start. The numbers -1 and 23 give the values of number 1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TitleCurveTest,
    testing::Values(CurveCase{0, {1, 1, 1, 1}}, CurveCase{1, {0, 0.25f, 0.5f, 1}},
                    CurveCase{2, {0, 0.38268343f, kRoot2Quarter, 1}}, CurveCase{8, {1, 1, 1, 1}},
                    CurveCase{9, {0, 0.0625f, 0.25f, 1}}, CurveCase{12, {0, 0.5f, 1, 0}},
                    CurveCase{13, {0, kRoot2Quarter, 1, 0}}, CurveCase{15, {0, kRoot2Quarter, 1, 0}},
                    CurveCase{19, {1, 1, 1, 1}}, CurveCase{22, {0, 0.0625f, 1, 0}},
                    CurveCase{-1, {0, 0.25f, 0.5f, 1}}, CurveCase{23, {0, 0.25f, 0.5f, 1}}),
    [](const testing::TestParamInfo<CurveCase>& info) {
      // Test names may not contain a minus sign, so -1 is spelled out.
      return info.param.number < 0 ? std::string("Minus1") : "N" + std::to_string(info.param.number);
    });

class TitlePoseTest : public testing::Test {
 protected:
  CTitleItem item;
  // A type 1 record on the straight curve that applies to state 0, the state Dx asks for; its
  // first parameter is the horizontal offset.
  static TitleItemAnim Move(const float duration, const float time, const float offset, const bool reverse = false) {
    TitleItemAnim a;
    a.type = 1;
    a.duration = duration;
    a.time = time;
    a.curve = 1;
    a.reverse = reverse ? 1 : 0;
    a.state_mask = 1;
    a.params = {offset, 0, 0, 0};
    return a;
  }
  float Dx() const { return title_item_pose(item, 0).dx; }
  // The clocks are stepped on whole title data, so the records are copied into a temporary item,
  // stepped there and copied back. No device is needed.
  void Step(const double seconds) {
    CTitleData data;
    data.items.push_back(std::make_unique<CTitleItem>());
    data.items[0]->anims = item.anims;
    step_title_anim_clocks(data, seconds);
    item.anims = data.items[0]->anims;
  }
};

// The offset follows time / duration, with the time counted up to 1 at most. For a record of two
// seconds the quotient thus ends at 1 / 2, and 100 * 0.5 = 50.
TEST_F(TitlePoseTest, ARecordOfTwoSecondsNeverPassesHalfWay) {
  item.anims = {Move(2.0f, 0.0f, 100.0f)};
  float highest = 0.0f;
  // 200 frames are about 3.3 seconds, more than the record's two. The count is a stop in case the
  // record never finishes; finishing is marked by a duration of 0.
  for (int frame = 0; frame < 200 && item.anims[0].duration != 0.0f; ++frame) {
    highest = std::max(highest, Dx());
    Step(1.0 / 60.0);
  }
  EXPECT_FLOAT_EQ(highest, 50.0f);
  EXPECT_EQ(item.anims[0].duration, 0.0f) << "finished after its two seconds";
  EXPECT_EQ(Dx(), 0.0f) << "a finished record no longer applies";
}

TEST_F(TitlePoseTest, AHalfSecondRecordStoredAtOneSecondDrawsTwiceItsOffsetUntilTheClockFinishesIt) {
  item.anims = {Move(0.5f, 1.0f, 10.0f)};
  // 1 / 0.5 = 2, and the straight curve does not hold it back, so 10 * 2 = 20.
  EXPECT_FLOAT_EQ(Dx(), 20.0f);
  Step(1.0 / 60.0);
  EXPECT_EQ(item.anims[0].duration, 0.0f);
  EXPECT_EQ(Dx(), 0.0f);
}

TEST_F(TitlePoseTest, AReversedMoveStartsAtTheFullOffsetAndEndsAtNone) {
  item.anims = {Move(0.5f, 0.0f, 40.0f, true)};
  // Reversing a move uses one minus the progress: 40 * (1 - 0) = 40 here, and 40 * (1 - 0.25 /
  // 0.5) = 20 at a time of 0.25. The offset is 0 when the record ends, so finishing causes no
  // jump.
  EXPECT_FLOAT_EQ(Dx(), 40.0f);
  item.anims[0].time = 0.25f;
  EXPECT_FLOAT_EQ(Dx(), 20.0f);
  item.anims[0].time = 0.5f;
  EXPECT_FLOAT_EQ(Dx(), 0.0f);
  Step(0.01);
  EXPECT_EQ(Dx(), 0.0f) << "back at its plain place once finished";
}

TEST_F(TitlePoseTest, ARunOfMovesIsAQueueWhoseFirstRunningRecordApplies) {
  item.anims = {Move(1.0f, 0.5f, 10.0f), Move(1.0f, 0.5f, 100.0f)};
  // 10 * 0.5 = 5. If the records were added together the result would be 55.
  EXPECT_FLOAT_EQ(Dx(), 5.0f) << "the second waits behind the first";
  // A duration of 0 marks the first record as finished, and the second takes over at its own time:
  // 100 * 0.5 = 50.
  item.anims[0].duration = 0.0f;
  EXPECT_FLOAT_EQ(Dx(), 50.0f);
}

TEST_F(TitlePoseTest, ATurnOfHalfAWholeTurnAtItsEndGivesThreePi) {
  TitleItemAnim turn = Move(1.0f, 1.0f, 0.5f);
  turn.type = 3;
  item.anims = {turn};
  // One whole turn is added to the record's: (0.5 + 1) * 2 pi = 3 pi. With the record reversed it
  // is (-0.5 + 1) * 2 pi = pi.
  EXPECT_FLOAT_EQ(title_item_pose(item, 0).turn, 3.0f * kPi);
  item.anims[0].reverse = 1;  // negated, not complemented: -0.5 + 1 turns
  EXPECT_FLOAT_EQ(title_item_pose(item, 0).turn, kPi);
}

TEST_F(TitlePoseTest, StateMasksChooseTheRecordsOfEachState) {
  TitleItemAnim pressed = Move(1.0f, 0.5f, 8.0f);
  // Mask bit 2 picks the pressed state, number 2, while bit 1 covers the normal state 0. The
  // pressed record does not reach state 1.
  pressed.state_mask = 2;
  TitleItemAnim scale = Move(1.0f, 0.5f, 3.0f);
  scale.type = 2;
  // The scales are end values approached from 1: half way to 3 is 1 + 2 * 0.5 = 2, and half way to
  // 2 is 1.5. A state that the record does not cover stays at 1.
  scale.params = {3.0f, 2.0f, 0, 0};
  item.anims = {pressed, scale};
  EXPECT_EQ(title_item_pose(item, 0).dx, 0.0f);
  EXPECT_EQ(title_item_pose(item, 1).dx, 0.0f);
  EXPECT_FLOAT_EQ(title_item_pose(item, 2).dx, 4.0f);
  EXPECT_FLOAT_EQ(title_item_pose(item, 0).sx, 2.0f);
  EXPECT_FLOAT_EQ(title_item_pose(item, 0).sy, 1.5f);
  EXPECT_FLOAT_EQ(title_item_pose(item, 2).sx, 1.0f);
}

TEST(TitleColourByte, ClampsAndRounds) {
  EXPECT_EQ(title_colour_byte(1.0f), 255);
  EXPECT_EQ(title_colour_byte(7.0f), 255);
  EXPECT_EQ(title_colour_byte(0.0f), 0);
  EXPECT_EQ(title_colour_byte(-2.0f), 0);
  // Not a number passes no comparison, and converting it to an integer is undefined in C++, so it
  // needs a defined result of its own.
  EXPECT_EQ(title_colour_byte(std::nanf("")), 0);
  // 0.5 * 255 + 0.5 = 128, while 0.625 * 255 = 159.375 rounds down to 159.
  EXPECT_EQ(title_colour_byte(0.5f), 128);
  EXPECT_EQ(title_colour_byte(0.625f), 159);
}

// ---- Pictures ---------------------------------------------------------------------------------

// The back buffer's blue where an item's glow adds to its picture, against the same picture
// without glow.
TEST_F(TitleDrawTest, ItemStatesShowNormalDimmedShadowedHoveredAndPressed) {
  StartTitle();
  CTitleData& data = *title_data();
  AddItem(0, 0, 1280, 720, {Backdrop(), nullptr, nullptr}, 0, 0);
  // Makes a new picture at each call, so no two items share one; each comes with a single
  // reference.
  const auto normal = [] { return Button(200, 64, 0x4A7BD0, 0x1C3A78); };
  const auto hover = [] { return Button(200, 64, 0x7AA8F0, 0x3660B0); };
  const auto pressed = [] { return Button(200, 64, 0x1C3A78, 0x0E1E40); };
  AddItem(80, 80, 200, 64, {normal(), hover(), pressed()});
  // The last argument holds the item's flags: 4 dims it, 1 gives it a shadow and 2 a glow. The
  // first button has none and serves for comparison.
  AddItem(320, 80, 200, 64, {normal(), hover(), pressed()}, 4);
  AddItem(560, 80, 200, 64, {normal(), hover(), pressed()}, 1);
  data.hover = AddItem(80, 200, 200, 64, {normal(), hover(), pressed()}, 2);
  data.selected = AddItem(320, 200, 200, 64, {normal(), hover(), pressed()}, 2);
  const std::int32_t only_normal[3] = {AddItem(80, 320, 200, 64, {normal(), nullptr, nullptr}, 2),
                                       AddItem(320, 320, 200, 64, {normal(), nullptr, nullptr}, 2),
                                       AddItem(560, 320, 200, 64, {normal(), nullptr, nullptr}, 2)};
  // At 0 the hover is too young for a balloon, yet the glow stands at full strength.
  data.hover_time = 0.0;
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  draw_title_items();
  // Draws the three items once more by hand, in the states 0, 1 and 2. As they have a normal
  // picture alone, all three must end up looking the same.
  for (int state = 0; state < 3; ++state) draw_title_item(Item(only_normal[state]), 1.0, state, 255);
  device->EndScene();
  const test_support::Picture frame = Frame();
  EXPECT_FALSE(title_balloon_open()) << "no balloon at hover time 0";
  EXPECT_EQ(Pixel(frame, 180, 340), Pixel(frame, 420, 340)) << "an item without hover or pressed pictures";
  EXPECT_EQ(Pixel(frame, 180, 340), Pixel(frame, 660, 340));
  EXPECT_NEAR(static_cast<int>(Pixel(frame, 180, 110) & 0xFF) / 2, static_cast<int>(Pixel(frame, 420, 110) & 0xFF), 2)
      << "dimmed to half";
  // Both points lie three pixels right of their button, over the same colour of the backdrop and
  // off its grid, so a difference can come from the shadow alone.
  EXPECT_LT(Pixel(frame, 763, 120) & 0xFF, Pixel(frame, 283, 120) & 0xFF) << "the shadow right of the item";
  EXPECT_EQ(Pixel(frame, 180, 230) & 0xFF, 0xFF) << "the glow at full strength adds blue";
  EXPECT_TRUE(test_support::MatchesGolden(frame, "title_items_states.png", 2, 0.001));
}

TEST_F(TitleDrawTest, RecordsHalfWayMoveScaleTurnAndTintTheirItems) {
  StartTitle();
  AddItem(0, 0, 1280, 720, {Backdrop(), nullptr, nullptr}, 0, 0);
  const auto button = [] { return Button(160, 64, 0xE0A040, 0x905010); };
  const auto ghost = [] { return Button(160, 64, 0x405060, 0x203040); };
  const int xs[4] = {80, 360, 640, 920};
  // The ghosts mark where the buttons would stand unmoved, so the picture shows how far each
  // record takes its button.
  for (const int x : xs) AddItem(x, 160, 160, 64, {ghost(), nullptr, nullptr});
  // Half way these give a move by (30, 40), scales of 1.5 and 2, and a turn of 0.25 * 0.5 + 1 =
  // 1.125 turns, seen as 45 degrees; the fourth is the tint.
  const TitleItemAnim records[4] = {Record(1, 1.0f, 0.5f, {60, 80, 0, 0}), Record(2, 1.0f, 0.5f, {2, 3, 0, 0}),
                                    Record(3, 1.0f, 0.5f, {0.25f, 0, 0, 0}),
                                    Record(4, 1.0f, 0.5f, {0.2f, 1.0f, 0.2f, 0.2f})};
  for (int k = 0; k < 4; ++k) {
    const std::int32_t index = AddItem(xs[k], 160, 160, 64, {button(), nullptr, nullptr});
    Item(index).anims = {records[k]};
  }
  const test_support::Picture frame = DrawItems();
  // The first point is the middle of the moved button, the second that of its ghost. The button's
  // top is now at 200, so the ghost is still uncovered at row 192.
  EXPECT_NE(Pixel(frame, 80 + 30 + 80, 160 + 40 + 32), Pixel(frame, 80 + 80, 160 + 32)) << "moved by (30, 40)";
  EXPECT_TRUE(test_support::MatchesGolden(frame, "title_items_animated.png", 2, 0.001));
}

TEST_F(TitleDrawTest, AScaledScreenSamplesLinearlyWidensByHalfAPixelAndBlacksTheBands) {
  StartTitle(1920, 1200);
  // The game area is 1280 x 720 scaled by 1.5, so 1920 x 1080. The 120 rows left over are split
  // into 60 above and 60 below.
  ASSERT_EQ(tovrane::ShellGlobals().ScreenRect.top, 60);
  AddItem(0, 0, 1280, 720, {Backdrop(), nullptr, nullptr}, 0, 0);
  title_data()->hover =
      AddItem(120, 120, 200, 64, {Button(200, 64, 0x4A7BD0, 0x1C3A78), Button(200, 64, 0x7AA8F0, 0x3660B0), nullptr}, 3);
  AddItem(400, 120, 200, 64, {Button(200, 64, 0x50B060, 0x205828), nullptr, nullptr}, 1);
  // Clearing to magenta makes sure that black in the bands has been drawn and is not left from the
  // clear.
  const test_support::Picture frame = DrawItems(0xFFFF00FFu);
  EXPECT_EQ(Pixel(frame, 10, 10), 0u) << "the band above the game area is black";
  EXPECT_EQ(Pixel(frame, 10, 1190), 0u) << "and the band below";
  DWORD filter = 0;
  tovrane::GetD3DDevice()->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_TRUE(test_support::MatchesGolden(frame, "title_items_scaled.png", 2, 0.001));
}

TEST_F(TitleDrawTest, AtScaleOneSamplingIsPointAndDestinationsAreNotWidened) {
  StartTitle();
  tovrane::D3DTexture* const white = Button(32, 32, 0xFFFFFF, 0xFFFFFF);
  AddItem(100, 100, 10, 10, {white, nullptr, nullptr});
  // Button paints a grey rim and round corners even when both colours are white. With a radius of
  // 12 in 32 pixels, the square from 12 to 20 is free of both.
  Item(0).src[0] = {12, 12, 20, 20};  // the middle of the button, all white
  const test_support::Picture frame = DrawItems();
  DWORD filter = 0;
  tovrane::GetD3DDevice()->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
  // The item covers the pixels 100 to 109, so 109 is the last white one and 110 must keep the
  // clear colour.
  EXPECT_EQ(Pixel(frame, 109, 109), 0xFFFFFFu);
  EXPECT_EQ(Pixel(frame, 110, 105), 0u) << "not widened";
  EXPECT_EQ(Pixel(frame, 105, 110), 0u);
}

TEST_F(TitleDrawTest, RecordsOfHostileNumbersDrawNothingOfThemAndStillFinish) {
  StartTitle();
  const float nan = std::nanf(""), huge = 1e30f;
  // Between them the records put bad numbers into the parameters, the duration and the time of a
  // record, and the last also names a curve, 99, far beyond the numbered ones. The items have a
  // shadow, so that is drawn with these values as well.
  const TitleItemAnim records[] = {Record(1, 1.0f, 0.5f, {nan, huge, 0, 0}), Record(2, nan, 0.5f, {huge, -huge, 0, 0}),
                                   Record(3, 1.0f, nan, {huge, 0, 0, 0}), Record(4, 1.0f, 0.5f, {nan, huge, -huge, nan}),
                                   Record(1, huge, 0.5f, {huge, huge, 0, 0}, 99)};
  for (const TitleItemAnim& record : records) {
    const std::int32_t index = AddItem(100, 100, 64, 64, {Button(64, 64, 0xFFFFFF, 0xFFFFFF), nullptr, nullptr}, 1);
    Item(index).anims = {record};
  }
  DrawItems();
  // The second drawing works on what the clocks have made of the records, not on the values as
  // they were set.
  step_title_anim_clocks(*title_data(), 1.0);
  DrawItems();
  SUCCEED() << "no crash";
}

// ---- Layers and effects -----------------------------------------------------------------------

class RecordingEffects : public tovrane::core::effect_runtime_t {
 public:
  std::vector<std::int32_t> layers;
  // Called in the middle of the drawing, which lets a test read the back buffer as it is when the
  // effects' turn comes.
  std::function<void()> on_draw;
  void update_view() override {}
  void apply_lights() override {}
  void update_all(double) override {}
  void draw_layer(const std::int32_t layer, std::uint32_t) override {
    layers.push_back(layer);
    if (on_draw) on_draw();
  }
};

TEST_F(TitleDrawTest, EffectLayerFiveIsDrawnOnceBetweenItemLayersSevenAndEight) {
  StartTitle();
  AddItem(100, 100, 32, 32, {Button(32, 32, 0xFF0000, 0xFF0000), nullptr, nullptr}, 0, 7);
  AddItem(200, 100, 32, 32, {Button(32, 32, 0x00FF00, 0x00FF00), nullptr, nullptr}, 0, 8);
  AddItem(300, 100, 32, 32, {Button(32, 32, 0x0000FF, 0x0000FF), nullptr, nullptr}, 0, 16);
  RecordingEffects effects;
  std::uint32_t seven = 0, eight = 0;
  // Reads the middle of the first two items while the scene is half drawn. A button's middle is
  // free of rim and corner, so it has the plain colour.
  effects.on_draw = [&] {
    const test_support::Picture now = Frame();
    seven = Pixel(now, 116, 116);
    eight = Pixel(now, 216, 116);
  };
  // Set beforehand so that the 0 checked below proves that the drawing cleared it.
  tovrane::core::effect_table_state().view_changed[0] = 1;
  tovrane::core::install_effect_runtime(&effects);
  const test_support::Picture frame = DrawItems();
  // The runtime is a local object and what was installed is its address, so it has to be taken out
  // before the test ends.
  tovrane::core::install_effect_runtime(nullptr);
  EXPECT_EQ(effects.layers, std::vector<std::int32_t>{5});
  EXPECT_EQ(seven, 0xFF0000u) << "layer 7 is drawn before the effects";
  EXPECT_EQ(eight, 0u) << "layer 8 after them";
  EXPECT_EQ(Pixel(frame, 216, 116), 0x00FF00u);
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[0], 0);
  EXPECT_EQ(Pixel(frame, 316, 116), 0u) << "a layer outside 0-15 is not drawn";
  // The hit test goes by the rectangle and not by the layer, so it finds item 2 although nothing
  // of it is visible.
  EXPECT_EQ(title_hit_test(*title_data(), POINT{316, 116}), 2) << "but it is hit";
}

// ---- The hover balloon ------------------------------------------------------------------------

class TitleBalloonTest : public TitleDrawTest {
 protected:
  void SetUp() override {
    TitleDrawTest::SetUp();
    StartTitle();
    title_flags().balloons = {u"Start a new game", u"*hidden"};
    hovered_ = AddItem(300, 200, 200, 64, {Button(200, 64, 0x4A7BD0, 0x1C3A78), Button(200, 64, 0x7AA8F0, 0x3660B0),
                                            nullptr});
    // The number is an index into the balloon texts set above, so 0 is the plain text and 1 the
    // one with the star.
    Item(hovered_).balloon = 0;
    other_ = AddItem(600, 200, 200, 64, {Button(200, 64, 0x4A7BD0, 0x1C3A78), nullptr, nullptr});
    title_data()->hover = hovered_;
  }
  // Sets the hover's age directly instead of waiting. The drawing is what opens the balloon, so a
  // frame has to be drawn before the test looks.
  void Hover(const double seconds) {
    title_data()->hover_time = seconds;
    DrawItems();
  }
  std::int32_t hovered_ = -1, other_ = -1;
};

TEST_F(TitleBalloonTest, OpensAfterTheBalloonTimeAtTheItemsTopCentre) {
  Hover(0.499);
  EXPECT_FALSE(title_balloon_open());
  // The balloon time is half a second, and reaching it exactly is enough.
  Hover(0.5);
  ASSERT_TRUE(title_balloon_open());
  const CBalloon* const balloon = title_balloon();
  // The middle of the item's top edge: 300 + 200 / 2 = 400, and 200 from the top.
  EXPECT_EQ(balloon->anchor_x, 400);
  EXPECT_EQ(balloon->anchor_y, 200);
  ASSERT_TRUE(balloon->body);
  EXPECT_EQ(*balloon->body, u"Start a new game");
  Hover(1.0);
  // Further frames under the same hover keep the balloon and do not make another.
  EXPECT_EQ(title_balloon(), balloon) << "one balloon";
}

TEST_F(TitleBalloonTest, NeverOpensForATextStartingWithAStar) {
  Item(hovered_).balloon = 1;
  // Ten times the balloon time, so the star is what keeps it closed.
  Hover(5.0);
  EXPECT_FALSE(title_balloon_open());
}

TEST_F(TitleBalloonTest, ClosesOnAHoverChangeABatchEndAndWhenAsked) {
  const auto open = [&] {
    // The first step below moves the hover to the other item, so it is put back each time. A
    // failed assertion leaves the lambda alone and not the test.
    title_data()->hover = hovered_;
    Hover(1.0);
    ASSERT_TRUE(title_balloon_open());
  };
  open();
  // The point lies in the second item, which spans 600 to 800, so the hover passes from one item
  // straight to another.
  update_title_hover(*title_data(), POINT{700, 230});
  EXPECT_FALSE(title_balloon_open()) << "hover change";
  EXPECT_EQ(title_data()->hover, other_);
  open();
  close_title_balloon();
  EXPECT_FALSE(title_balloon_open());
  open();
  // A batch without any items is enough to close the balloon at its end.
  begin_title_item_batch();
  end_title_item_batch();
  EXPECT_FALSE(title_balloon_open()) << "batch end";
  // The balloons are really deleted, not just forgotten by the title.
  EXPECT_TRUE(CBalloon::List().empty());
}

TEST_F(TitleBalloonTest, ABalloonDeletedElsewhereIsForgottenNotDeletedAgain) {
  Hover(1.0);
  ASSERT_TRUE(title_balloon_open());
  // The title's balloon is the one in the list, deleted here without telling the title, whose
  // pointer is then stale.
  delete CBalloon::List().front();
  EXPECT_FALSE(title_balloon_open());
  // With the balloon already gone this must do nothing; deleting it a second time would be
  // undefined behaviour.
  close_title_balloon();
  Hover(1.0);
  EXPECT_TRUE(title_balloon_open()) << "a new one opens";
}

}  // namespace
}  // namespace title_test

// The operation guide's table and its list: the metrics and geometry at two screen scales, the
// fades on a replaced clock, showing over a showing guide, hiding, the showing query and the
// squeeze of a text too wide for its cell.
#include "battle/hud/operation_guide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "support/input_object.h"

namespace operation_guide_test {

namespace ui = tovrane::Interface;
// Not a number stands for "no place given", since every ordinary value, 0 included, is a real
// place: 0 puts the table at the top.
constexpr float kDefaultPlace = std::numeric_limits<float>::quiet_NaN();

// Guides, clock, screen scale and screen rectangle are shared by the whole process. Each test gets
// them in a known state, and the values of the screen found before it are put back.
class OperationGuide : public testing::Test {
 protected:
  void SetUp() override {
    saved_scale_ = tovrane::ShellState().screen_scale;
    saved_rect_ = tovrane::ShellGlobals().ScreenRect;
    Screen(1.0, {0, 0, 1280, 720});
    // The clock function reads a member of this fixture, so it must be taken out again before the
    // fixture goes; TearDown does that.
    ui::test::SetGuideClock([this] { return now_; });
    ui::operation_guides().clear();
  }
  void TearDown() override {
    ui::operation_guides().clear();
    ui::test::SetGuideClock(nullptr);
    tovrane::ShellState().screen_scale = saved_scale_;
    tovrane::ShellGlobals().ScreenRect = saved_rect_;
  }
  static void Screen(const double scale, const RECT rect) {
    tovrane::ShellState().screen_scale = scale;
    tovrane::ShellGlobals().ScreenRect = rect;
  }
  // Steps the list at the given time.
  void StepAt(const double seconds) {
    now_ = seconds;
    ui::step_operation_guides();
  }
  // The index is a place in the list, not a lasting name: once a step drops the first guide,
  // Guide(0) is the one that came after it. Hold a weak pointer to follow one guide.
  static ui::manual_draw_t& Guide(const std::size_t index) { return *ui::operation_guides().at(index); }

  double now_ = 100.0;

 private:
  double saved_scale_ = 1.0;
  RECT saved_rect_{};
};

using Points = std::vector<D3DXVECTOR2>;

// The numbers follow from 14 rows and a label column with three key columns. The width is 200 + 3
// x 312 = 1136, which leaves 144 and a left edge of 72; the height is 14 x 40 = 560, which leaves
// 160, and 0.55 of that is 88.
TEST_F(OperationGuide, TheTableAtScaleOneIsCentredWithOddLineWidths) {
  const ui::manual_draw_t guide(kDefaultPlace, 0.0);
  EXPECT_EQ(guide.label_width, 200.0f);
  EXPECT_EQ(guide.key_width, 312.0f);
  EXPECT_EQ(guide.row_height, 40.0f);
  EXPECT_EQ(guide.left, 72.0f);
  EXPECT_EQ(guide.top, 88.0f) << "0.55 of the free height";
  EXPECT_EQ(guide.right, 1208.0f);
  EXPECT_EQ(guide.bottom, 648.0f);
  EXPECT_EQ((std::vector<int>{guide.whole_left, guide.whole_top, guide.whole_right, guide.whole_bottom}),
            (std::vector<int>{72, 88, 1208, 648}));
  EXPECT_EQ(guide.thick_width, 3.0f);
  EXPECT_EQ(guide.thin_width, 1.0f);
  // One connected line: down at 272, along the bottom edge, up at 584, along the top edge, down at
  // 896. The joining pieces lie on the border, so they do not show as extra lines.
  EXPECT_EQ(guide.vertical_grid, (Points{{272, 88}, {272, 648}, {584, 648}, {584, 88}, {896, 88}, {896, 648}}));
  // Two points for each separator, with the direction changing from row to row so that the line
  // stays connected. The 13th lies at 88 + 13 x 40 = 608 and runs from left to right again.
  ASSERT_EQ(guide.horizontal_grid.size(), 26u) << "13 separators";
  EXPECT_EQ(guide.horizontal_grid[0], D3DXVECTOR2(72, 128));
  EXPECT_EQ(guide.horizontal_grid[1], D3DXVECTOR2(1208, 128));
  EXPECT_EQ(guide.horizontal_grid[2], D3DXVECTOR2(1208, 168));
  EXPECT_EQ(guide.horizontal_grid[24], D3DXVECTOR2(72, 608));
  EXPECT_EQ(guide.horizontal_grid[25], D3DXVECTOR2(1208, 608));
  EXPECT_EQ(guide.border, (Points{{72, 88}, {1208, 88}, {1208, 648}, {72, 648}, {72, 88}}));
  // Three rectangles of four corners and six indices each, one colour to a rectangle; corners 0, 4
  // and 8 start them.
  ASSERT_EQ(guide.vertices.size(), 12u);
  EXPECT_EQ(guide.indices.size(), 18u);
  EXPECT_EQ(guide.vertices[0].color, 0xB300000Eu);
  EXPECT_EQ(guide.vertices[4].color, 0xB3113172u);
  EXPECT_EQ(guide.vertices[8].color, 0xB3222121u);
  EXPECT_EQ(guide.vertices[6].x, 272.0f) << "the label column's right edge";
  EXPECT_EQ(guide.vertices[6].y, 648.0f);
}

// Sizes grow with the scale, but the line widths stay odd: 3 becomes 5 and 1 stays 1. With 1704 of
// 1920 used, the left edge is 108; at place 0 the 14 rows of 60 end at 840.
TEST_F(OperationGuide, TheTableScalesWithTheScreenAndFollowsTheViewport) {
  Screen(1.5, {0, 0, 1920, 1080});
  const ui::manual_draw_t scaled(0.0f, 0.0);
  EXPECT_EQ(scaled.label_width, 300.0f);
  EXPECT_EQ(scaled.key_width, 468.0f);
  EXPECT_EQ(scaled.row_height, 60.0f);
  EXPECT_EQ(scaled.left, 108.0f);
  EXPECT_EQ(scaled.top, 0.0f);
  EXPECT_EQ(scaled.bottom, 840.0f);
  EXPECT_EQ(scaled.thick_width, 5.0f);
  EXPECT_EQ(scaled.thin_width, 1.0f);
  // Same size as the first screen but with its corner at (10, 20), so the default edges 72 and 88
  // must move to 82 and 108.
  Screen(1.0, {10, 20, 1290, 740});
  const ui::manual_draw_t moved(kDefaultPlace, 0.0);
  EXPECT_EQ(moved.left, 82.0f);
  EXPECT_EQ(moved.top, 108.0f);
}

TEST_F(OperationGuide, AScriptedGuideWithNoFurtherValuesShowsAtOnceAtTheTop) {
  ui::set_operation_guide(true, 0.0f, 0.0);
  ASSERT_EQ(ui::operation_guides().size(), 1u);
  EXPECT_EQ(Guide(0).top, 0.0f);
  EXPECT_EQ(Guide(0).opacity, 1.0);
  EXPECT_FALSE(Guide(0).moving);
  StepAt(100.0);
  ASSERT_EQ(ui::operation_guides().size(), 1u) << "drawn, not finished";
  EXPECT_EQ(Guide(0).vertices[0].color, 0xB300000Eu);
  EXPECT_EQ(Guide(0).line_colour, 0xFFFFFFFFu);
  EXPECT_TRUE(ui::is_operation_guide_showing());
}

TEST_F(OperationGuide, AFadeOfASixtiethOrLessIsNoFade) {
  ui::set_operation_guide(true, kDefaultPlace, 1.0 / 60.0);
  EXPECT_FALSE(Guide(0).moving);
  EXPECT_EQ(Guide(0).opacity, 1.0);
  // 0.02 s is just above the limit of about 0.0167 s. No step has run since the first show, so the
  // first guide is still in the list and the new one has index 1.
  ui::set_operation_guide(true, kDefaultPlace, 0.02);
  EXPECT_TRUE(Guide(1).moving);
  EXPECT_EQ(Guide(1).opacity, 0.0);
  for (const double never : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const ui::manual_draw_t guide(kDefaultPlace, never);
    EXPECT_FALSE(guide.moving) << "a fade that would never end is none";
  }
}

TEST_F(OperationGuide, AFadeInAppliesItsOpacityAndAVeryLongFrameEndsItExactly) {
  ui::set_operation_guide(true, kDefaultPlace, 2.0);
  // A fade's time starts at its first step, not at the call that shows the guide, so this step
  // leaves the opacity barely above zero. Without it the step at 101 could not give one half of
  // the two seconds.
  StepAt(100.0);
  EXPECT_GT(Guide(0).opacity, 0.0) << "the first step's time is positive";
  EXPECT_LT(Guide(0).opacity, 1e-9);
  StepAt(101.0);
  EXPECT_NEAR(Guide(0).opacity, 0.5, 1e-9);
  // 0xB3 is 179, and half of it is 89.5, cut to 89 or 0x59. In the same way 0xFF becomes 0x7F.
  EXPECT_EQ(Guide(0).vertices[0].color, 0x5900000Eu) << "0xB3 x 0.5, truncated";
  EXPECT_EQ(Guide(0).line_colour, 0x7FFFFFFFu);
  EXPECT_EQ(Guide(0).text_colour, 0x7FFFFFFFu);
  // The step is far longer than the fade, so the opacity has to stop at exactly 1 rather than run
  // past it; the fade-out below does the same at 0.
  StepAt(1e9);
  EXPECT_EQ(Guide(0).opacity, 1.0);
  EXPECT_FALSE(Guide(0).moving);
  ui::set_operation_guide(false, kDefaultPlace, 2.0);
  StepAt(1e9 + 0.5);
  StepAt(2e9);
  EXPECT_TRUE(ui::operation_guides().empty()) << "faded out exactly and dropped";
}

TEST_F(OperationGuide, ASecondGuideCrossFadesWithTheFirst) {
  ui::set_operation_guide(true, kDefaultPlace, 1.0);
  StepAt(100.0);
  StepAt(101.0);
  ASSERT_EQ(Guide(0).opacity, 1.0);
  // Showing a guide over another hides the first with the same fade time and adds the new one
  // behind it, so both are stepped until the first reaches zero.
  ui::set_operation_guide(true, 0.25f, 1.0);
  ASSERT_EQ(ui::operation_guides().size(), 2u);
  EXPECT_FALSE(Guide(0).showing);
  EXPECT_TRUE(Guide(0).moving);
  StepAt(101.0);
  StepAt(101.25);
  ASSERT_EQ(ui::operation_guides().size(), 2u) << "both drawn";
  EXPECT_NEAR(Guide(0).opacity, 0.75, 1e-9);
  EXPECT_NEAR(Guide(1).opacity, 0.25, 1e-9);
  // The old guide has been dropped by now, so Guide(0) is the second one.
  StepAt(102.5);
  ASSERT_EQ(ui::operation_guides().size(), 1u);
  EXPECT_EQ(Guide(0).opacity, 1.0);
  EXPECT_TRUE(Guide(0).showing);
}

TEST_F(OperationGuide, AGuideShownOverOneWithoutFadeReplacesItAtTheNextStep) {
  ui::set_operation_guide(true, kDefaultPlace, 0.0);
  // The list owns the guides. A weak pointer tells the old guide from the new one, which takes
  // over its index.
  const std::weak_ptr<ui::manual_draw_t> first = ui::operation_guides().front();
  ui::set_operation_guide(true, kDefaultPlace, 0.0);
  // Hiding without a fade sets the opacity at once but leaves the entry in the list; removal is
  // left to the next step.
  EXPECT_EQ(first.lock()->opacity, 0.0) << "vanishes";
  StepAt(100.0);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(ui::operation_guides().size(), 1u);
}

TEST_F(OperationGuide, ClearingHidesAtOnceAndChangesNothingWhenNothingShows) {
  ui::clear_operation_guide();
  EXPECT_TRUE(ui::operation_guides().empty());
  EXPECT_FALSE(ui::is_operation_guide_showing());
  ui::set_operation_guide(true, kDefaultPlace, 1.0);
  // Hidden before its fade-in has had a step. The query must answer no at once, although the entry
  // stays until StepAt runs.
  ui::clear_operation_guide();
  EXPECT_FALSE(ui::is_operation_guide_showing());
  StepAt(100.0);
  EXPECT_TRUE(ui::operation_guides().empty());
}

// The query also tidies the list as it walks. The first call drops the leading null and stops at
// the showing guide, leaving that guide and the trailing null; after the hide it walks on to the
// end and drops the other null too. The hidden guide itself stays.
TEST_F(OperationGuide, TheShowingQueryDropsEmptyEntries) {
  ui::operation_guides().push_back(nullptr);
  ui::set_operation_guide(true, kDefaultPlace, 0.0);
  ui::operation_guides().push_back(nullptr);
  EXPECT_TRUE(ui::is_operation_guide_showing());
  EXPECT_EQ(ui::operation_guides().size(), 2u) << "the walk stops at the showing guide";
  ui::operation_guides().front()->hide(0.0);
  EXPECT_FALSE(ui::is_operation_guide_showing());
  EXPECT_EQ(ui::operation_guides().size(), 1u);
}

// A text may fill 0.97 of its cell: 312 x 0.97 = 302.64, half of 605.28, hence the scale of 0.5.
// The height shrinks by the square root of that, and the text stays centred on 256 across and 60
// down.
TEST(OperationGuideText, ATextTooWideForItsCellIsSqueezedAndCentred) {
  const ui::guide_text_place_t fits = ui::place_guide_text(100.0f, 312.0f, 40.0f, 40.0f, 100.0f, 20.0f);
  EXPECT_EQ(fits.scale_x, 1.0f) << "never stretched";
  EXPECT_EQ(fits.scale_y, 1.0f);
  EXPECT_EQ(fits.x, 206.0f);
  EXPECT_EQ(fits.y, 50.0f);
  const ui::guide_text_place_t wide = ui::place_guide_text(100.0f, 312.0f, 40.0f, 40.0f, 605.28f, 20.0f);
  EXPECT_NEAR(wide.scale_x, 0.5f, 1e-6f);
  EXPECT_NEAR(wide.scale_y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(wide.x + 605.28f * wide.scale_x * 0.5f, 256.0f, 1e-3f) << "centred";
  EXPECT_NEAR(wide.y, 60.0f - 10.0f * std::sqrt(0.5f), 1e-4f);
}

// With the input object: the fast-forward key (Control, with no battle running) speeds fades up.
class OperationGuideFastForward : public test_support::InputObjectTest {
 protected:
  // The clock and the list are set up after the input object, and TearDown undoes them in the
  // reverse order.
  void SetUp() override {
    InputObjectTest::SetUp();
    ui::test::SetGuideClock([this] { return now_; });
    ui::operation_guides().clear();
  }
  void TearDown() override {
    ui::operation_guides().clear();
    ui::test::SetGuideClock(nullptr);
    InputObjectTest::TearDown();
  }
  double now_ = 10.0;
};

TEST_F(OperationGuideFastForward, WhileTheFastForwardKeyIsHeldAFadeRunsFiveTimesAsFast) {
  ui::set_operation_guide(true, kDefaultPlace, 10.0);
  // Starts the fade's time at 10, before the key goes down, so that the next step covers exactly
  // one second with the key held.
  ui::step_operation_guides();
  Key(VK_LCONTROL, true, true);
  now_ = 11.0;
  ui::step_operation_guides();
  EXPECT_NEAR(ui::operation_guides().front()->opacity, 0.5, 1e-9);
  Key(VK_LCONTROL, false, true);
  // The speed applies to the time of each step, not to the fade as a whole: one held second adds 5
  // of 10, and the next, with the key up, adds 1 of 10, which makes 0.6.
  now_ = 12.0;
  ui::step_operation_guides();
  EXPECT_NEAR(ui::operation_guides().front()->opacity, 0.6, 1e-9);
}

}  // namespace operation_guide_test

// The button bar: its side, the automatic hiding in 0.05 s steps inside and outside the reveal
// zone for each side, the buttons' positions while sliding, moving a point off the buttons and
// the pointer moved by glide or at once.
#include <gtest/gtest.h>

#include "app/cursor_glide.h"
#include "core/sprite/sprite.h"
#include "message_fixture.h"
#include "platform/windows/cursor.h"
#include "script/message/window_buttons.h"

namespace button_bar_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;
using Bar = MessageTest::Bar;

// The expected values for one edge of the screen. The points test the zone's limits: the bottom
// row starts at y 680 and the zone 16 pixels above it, so y 664 would still be inside and 663 is
// not.
struct SideCase {
  const char* name;
  Bar bar;
  int side;
  POINT inside, outside;  // a point of the reveal zone and one just beyond it
  // Half a button's height (10) for the rows and half its width (20) for the columns, signed
  // towards the bar's own edge.
  POINT shift;            // the buttons' move when half hidden
};

class BarSideTest : public MessageTest, public ::testing::WithParamInterface<SideCase> {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    // Set after the base SetUp, which puts all settings back to their defaults.
    tovrane::Settings().MsgBtnAutoHide = 1;
    Frame({}, GetParam().bar);
    ASSERT_TRUE(message_window_create_frame());
    MessageWindow& w = message_windows()[0];
    // The window has to look as if it shows text, or bar_auto_hide leaves the bar fully shown, as
    // AutoHideWaitsWhileTheWindowShowsNoText checks.
    w.state = 2;
    w.has_texture = true;
    w.page_counter = 1;
  }
};

TEST_P(BarSideTest, SideFromTheUnionOfTheButtons) { EXPECT_EQ(bar_side(), GetParam().side); }

// A step of 0.05 s changes shown by 0.25, so a full slide takes four calls. The fifth value
// outside repeats 0.0 because shown stops there.
TEST_P(BarSideTest, AutoHideSlidesInQuarterSteps) {
  ButtonBar& bar = button_bar();
  const double expected_out[] = {0.75, 0.5, 0.25, 0.0, 0.0};
  for (const double e : expected_out) {
    bar_auto_hide(GetParam().outside, 0.05);
    EXPECT_DOUBLE_EQ(bar.shown, e);
  }
  const double expected_in[] = {0.25, 0.5};
  for (const double e : expected_in) {
    bar_auto_hide(GetParam().inside, 0.05);
    EXPECT_DOUBLE_EQ(bar.shown, e);
  }
  // The sprite's own place is the scene's bottom left (0, 720), with the button's offset kept in
  // its cell, so position holds that place plus the slide.
  const tovrane::ISprite& button = *bar.buttons[0].sprite;
  EXPECT_FLOAT_EQ(button.position.x, static_cast<float>(GetParam().shift.x));
  EXPECT_FLOAT_EQ(button.position.y, 720.0f + static_cast<float>(GetParam().shift.y));
  // From 0.5, two calls reach 1.0 and the third shows that it goes no higher.
  bar_auto_hide(GetParam().inside, 0.05);
  bar_auto_hide(GetParam().inside, 0.05);
  bar_auto_hide(GetParam().inside, 0.05);
  EXPECT_DOUBLE_EQ(bar.shown, 1.0);
}

// The point starts one pixel inside button 0 and ends 24 pixels past the edge that faces the
// middle of the screen: y 680 - 24 = 656 for the bottom row, x 40 + 24 = 64 for the left column.
TEST_P(BarSideTest, SnapMovesThePointOffTheButtonInward) {
  RECT r;
  ASSERT_TRUE(button_rect(0, false, &r));
  ASSERT_EQ(bar_side(), GetParam().side);
  POINT p{r.left + 1, r.top + 1};
  ASSERT_TRUE(button_snap_point(&p));
  switch (GetParam().side) {
    case 2: EXPECT_EQ(p.y, r.top - 24); break;
    case 1: EXPECT_EQ(p.y, r.bottom + 24); break;
    case -2: EXPECT_EQ(p.x, r.right + 24); break;
    default: EXPECT_EQ(p.x, r.left - 24); break;
  }
}

// Buttons 40 x 20: the row at y 680..700 (x 100..490) or 0..20; the columns at x 0..40 or 1240..1280
// from y 120 down to 350; each near its edge, so the zone reaches 16 pixels beyond it.
INSTANTIATE_TEST_SUITE_P(
    Sides, BarSideTest,
    ::testing::Values(SideCase{"Bottom", Bar::kBottom, 2, {-16, 735}, {5, 663}, {0, 10}},
                      SideCase{"Top", Bar::kTop, 1, {1295, -16}, {5, 36}, {0, -10}},
                      SideCase{"Left", Bar::kLeft, -2, {-16, -16}, {56, 300}, {-20, 0}},
                      SideCase{"Right", Bar::kRight, -1, {1295, 735}, {1223, 300}, {20, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the setting at its default, a partly hidden bar returns to 1.0 in one call instead of
// sliding to 0.55, even though (5, 5) lies outside the bottom zone.
TEST_F(MessageTest, AutoHideOffKeepsTheBarShown) {
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  button_bar().shown = 0.3;
  bar_auto_hide({5, 5}, 0.05);
  EXPECT_DOUBLE_EQ(button_bar().shown, 1.0);
}

// The same point and step would bring shown to 0.75 if the window had text.
TEST_F(MessageTest, AutoHideWaitsWhileTheWindowShowsNoText) {
  tovrane::Settings().MsgBtnAutoHide = 1;
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  bar_auto_hide({5, 5}, 0.05);
  EXPECT_DOUBLE_EQ(button_bar().shown, 1.0);
}

TEST_F(MessageTest, SnapWithTheSideNotComputedGoesAboveNearTheBottom) {
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  RECT r;
  ASSERT_TRUE(button_rect(0, false, &r));
  // A side of 0 makes button_snap_point choose from where the button lies instead of from the
  // bar's side.
  button_bar().side = 0;
  POINT p{r.left, r.top};
  ASSERT_TRUE(button_snap_point(&p));
  EXPECT_EQ(p.y, r.top - 24);
  // A point on no button is answered with false.
  POINT away{5, 5};
  EXPECT_FALSE(button_snap_point(&away));
}

TEST_F(MessageTest, SnapWithTheSideNotComputedGoesBelowAwayFromTheBottom) {
  Frame({}, Bar::kTop);
  ASSERT_TRUE(message_window_create_frame());
  RECT r;
  ASSERT_TRUE(button_rect(0, false, &r));
  button_bar().side = 0;
  POINT p{r.left, r.top};
  ASSERT_TRUE(button_snap_point(&p));
  EXPECT_EQ(p.y, r.bottom + 24);
}

// The glide keeps the pointer's x and aims 24 pixels above the row. The pointer itself has not
// moved when cursor_to_buttons returns.
TEST_F(MessageTest, CursorToButtonsGlidesWithCursorAutoMove) {
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  RECT r;
  ASSERT_TRUE(button_rect(2, false, &r));
  SetCursorPos(r.left + 2, r.top + 2);
  tovrane::Settings().CursorAutoMove = 1;
  cursor_to_buttons();
  EXPECT_EQ(tovrane::CursorGlide().target_x, r.left + 2);
  EXPECT_EQ(tovrane::CursorGlide().target_y, r.top - 24);
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.y, r.top + 2);
  // The next test expects a target of -1, so the one set here is cleared.
  tovrane::SetCursorGlideTarget(-1, -1);
}

TEST_F(MessageTest, CursorToButtonsMovesThePointerWithoutCursorAutoMove) {
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  RECT r;
  ASSERT_TRUE(button_rect(2, false, &r));
  SetCursorPos(r.left + 2, r.top + 2);
  tovrane::Settings().CursorAutoMove = 0;
  cursor_to_buttons();
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, r.left + 2);
  EXPECT_EQ(at.y, r.top - 24);
  EXPECT_EQ(tovrane::CursorGlide().target_x, -1);
}

TEST_F(MessageTest, CursorStaysWhileTheSystemMenuIsOpen) {
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  RECT r;
  ASSERT_TRUE(button_rect(2, false, &r));
  SetCursorPos(r.left + 2, r.top + 2);
  tovrane::Settings().CursorAutoMove = 0;
  // The process stays on the stack without an owner here; TearDown deletes it. Gliding is off so
  // that a move would show in GetCursorPos at once.
  new tovrane::CProcess("SystemMenu");
  cursor_to_buttons();
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.y, r.top + 2);
}

}  // namespace

}  // namespace button_bar_test

// Message windows: the geometry of both windows with and without the frame's anchors, the limits
// of window 0, the frame's filter, the order of frame creation, windows without frames, the
// text queue and the reset of flag 19.
#include "script/message/message_window.h"

#include <gtest/gtest.h>

#include "core/sprite/sprite.h"
#include "message_fixture.h"
#include "script/message/message_metrics.h"
#include "script/scene/frame/system_flags.h"

namespace message_window_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};
// It stands in the namespace of Point so that GoogleTest finds it and prints coordinates, not raw
// bytes, when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

Point At(const int window, const int index) {
  const WindowPoint& p = message_windows()[static_cast<std::size_t>(window)].point[static_cast<std::size_t>(index)];
  return {p.x, p.y};
}

// The flag picks the window that the calls without a window argument work on: 0 is the lower one,
// 1 the upper.
void Select(const int window) { scene_state().flags.MsgUpper = window; }

TEST_F(MessageTest, MetricsAtScaleOne) {
  const tovrane::script::MessageMetrics m = message_metrics();
  EXPECT_EQ(m.base, 25);
  EXPECT_EQ(m.line, 27);
  EXPECT_EQ(m.pitch, 39);
}

TEST_F(MessageTest, GeometryOfBothWindowsWithoutAnchors) {
  Frame();
  // With window 1 selected a single call creates both windows, so both geometries can be read
  // afterwards.
  Select(1);
  ASSERT_TRUE(message_window_create_frame());
  // Window 0 at the scene's bottom (Y 720), window 1 at 4Q + Q/2 - P/2 + 3P = 243; X0 = 262.
  EXPECT_EQ(At(0, 0), (Point{1045, 703}));
  EXPECT_EQ(At(0, 1), (Point{262, 558}));
  EXPECT_EQ(At(0, 2), (Point{262, 584}));
  // Window 1 is window 0 moved up by 720 - 243 = 477: 703 becomes 226, 558 becomes 81 and 584
  // becomes 107. The horizontal positions are the same.
  EXPECT_EQ(At(1, 0), (Point{1045, 226}));
  EXPECT_EQ(At(1, 1), (Point{262, 81}));
  EXPECT_EQ(At(1, 2), (Point{262, 107}));
  // Point 3 has no computed position. Without an anchor it stays at -1, -1.
  EXPECT_EQ(At(0, 3), (Point{-1, -1}));
  EXPECT_EQ(message_windows()[1].frame_y, 243);
  EXPECT_EQ(window_limits().bar_threshold_y, 584 + 39);
  // The choice area ends as far above point 1 as the scene's bottom lies below it: 720 - 558 =
  // 162, and 558 - 162 = 396.
  EXPECT_EQ(window_limits().choice_area_bottom, 2 * 558 - 720);
}

TEST_F(MessageTest, AnchorsOverrideTheGeometryAndOnlyPointsZeroAndThreeTakeTheSceneLeft) {
  tovrane::SetClientSize(1600, 720);  // scale 1, the scene 160 pixels in from the left
  // Anchors count from the scene's bottom, so -150 gives 720 - 150 = 570. Point 1 is raised by a
  // further 13, half the line of 27 rounded down. The 160 at the left is added for points 0 and 3,
  // giving 100 + 160 = 260 and 10 + 160 = 170, while points 1 and 2 keep 120 and 140 as they are.
  Frame({{100, -150}, {120, -130}, {140, -110}, {10, -20}});
  ASSERT_TRUE(message_window_create_frame());
  EXPECT_EQ(At(0, 0), (Point{260, 570}));
  EXPECT_EQ(At(0, 1), (Point{120, 720 - 130 - 13}));
  EXPECT_EQ(At(0, 2), (Point{140, 610}));
  EXPECT_EQ(At(0, 3), (Point{170, 700}));
  EXPECT_EQ(message_windows()[0].frame_x, 160);
  EXPECT_EQ(window_limits().bar_threshold_y, 610 + 39);
  EXPECT_EQ(window_limits().choice_area_bottom, 2 * 577 - 720);
}

TEST_F(MessageTest, AComputedGeometryIsKeptWhenTheFrameIsMadeAgain) {
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  // The value 5, 6 comes from neither the computation nor the anchors, so finding it later proves
  // that the points were not worked out again. Dropping the sprite is what makes the next call
  // create the frame anew.
  message_windows()[0].point[2] = {5, 6};
  message_windows()[0].frame_sprite.reset();
  Frame({{1, 1}, {2, 2}, {3, 3}});
  ASSERT_TRUE(message_window_create_frame());
  EXPECT_EQ(At(0, 2), (Point{5, 6}));
}

struct FilterCase {
  const char* name;
  int width, height, filter;
};

class FrameFilterTest : public MessageTest, public ::testing::WithParamInterface<FilterCase> {};

// The scale must be exactly one for filter 1. A client a single pixel narrower, 1279 instead of
// 1280, already gets filter 2.
TEST_P(FrameFilterTest, FilterOneOnlyAtScaleOne) {
  tovrane::SetClientSize(GetParam().width, GetParam().height);
  Frame();
  ASSERT_TRUE(message_window_create_frame());
  const tovrane::ISprite& frame = *message_windows()[0].frame_sprite;
  EXPECT_EQ(frame.filter, GetParam().filter);
  EXPECT_FLOAT_EQ(frame.scale.x, static_cast<float>(tovrane::ShellState().screen_scale));
  EXPECT_EQ(frame.flags & 1u, 1u);
  EXPECT_EQ(frame.animation_name, "FRAME");
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameFilterTest,
                         ::testing::Values(FilterCase{"Exact", 1280, 720, 1}, FilterCase{"Larger", 1920, 1080, 2},
                                           FilterCase{"Smaller", 1279, 720, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, WindowOneMadeOnlyAfterWindowZero) {
  Frame();
  Select(1);
  ASSERT_TRUE(message_window_create_frame());
  ASSERT_NE(message_windows()[0].frame_sprite, nullptr);
  // The ids stand for the order of creation, the lower one being made first. Window 0 is made
  // although window 1 is selected, and the selection must be back at 1 afterwards.
  EXPECT_LT(message_windows()[0].frame_sprite->id, message_windows()[1].frame_sprite->id);
  EXPECT_EQ(scene_state().flags.MsgUpper, 1);
  EXPECT_TRUE(buttons_exist());
}

// A star as the name means no frame is wanted, so creation reports false. The names are set once
// for each window because they apply to the selected one.
TEST_F(MessageTest, StarFrameLeavesBothWindowsWithoutFrameAndButtons) {
  Frame();
  message_window_set_frame_names(u"*", u"*");
  EXPECT_FALSE(message_window_create_frame());
  Select(1);
  message_window_set_frame_names(u"*", u"*");
  EXPECT_FALSE(message_window_create_frame());
  EXPECT_EQ(message_windows()[0].frame_sprite, nullptr);
  EXPECT_EQ(message_windows()[1].frame_sprite, nullptr);
  EXPECT_FALSE(buttons_exist());
}

// The names go to the selected window, but the frames of both windows and the buttons are dropped,
// so everything is built again at the next creation.
TEST_F(MessageTest, NewFrameNamesDropTheFramesAndButtons) {
  Frame();
  Select(1);
  ASSERT_TRUE(message_window_create_frame());
  message_window_set_frame_names(u"*", u"");
  EXPECT_EQ(message_windows()[0].frame_sprite, nullptr);
  EXPECT_EQ(message_windows()[1].frame_sprite, nullptr);
  EXPECT_FALSE(buttons_exist());
  EXPECT_EQ(message_windows()[1].frame_name, u"*");
}

// The failed lookup is remembered, so a test that needs a frame has to write its file before the
// first creation.
TEST_F(MessageTest, MissingMessageFileGivesNoFrameAndNoButtons) {
  EXPECT_FALSE(message_window_create_frame());
  EXPECT_FALSE(buttons_exist());
  // Looked up once per run: writing it now changes nothing.
  Frame();
  EXPECT_FALSE(message_window_create_frame());
}

TEST_F(MessageTest, NamedFrameIsUsed) {
  Frame({}, Bar::kBottom, "other");
  message_window_set_frame_names(u"other", u"");
  EXPECT_TRUE(message_window_create_frame());
}

// Queuing needs no frame, and each text stays with the window that was selected when it arrived.
TEST_F(MessageTest, TextQueuesInTheCurrentWindow) {
  EXPECT_TRUE(message_text(u"one"));
  Select(1);
  EXPECT_TRUE(message_text(u"two"));
  EXPECT_EQ(message_windows()[0].text_queue, std::vector<std::u16string>{u"one"});
  EXPECT_EQ(message_windows()[1].text_queue, std::vector<std::u16string>{u"two"});
}

TEST_F(MessageTest, ResetPutsTheRecordBack) {
  MessageWindow& w = message_windows()[0];
  w.state = 2;
  w.page_counter = 3;
  w.text_colour = 0xFF000000u;
  w.speaker_name = u"a";
  // A page counter of -1 stands for no page, since 0 is a valid count. The font height goes back
  // to 27 and the text colour to opaque white.
  message_window_reset(0);
  EXPECT_EQ(w.state, 0);
  EXPECT_EQ(w.page_counter, -1);
  EXPECT_EQ(w.text_colour, 0xFFFFFFFFu);
  EXPECT_TRUE(w.speaker_name.empty());
  EXPECT_EQ(w.font_desc.logfont.lfHeight, 27);
  EXPECT_EQ(At(0, 3), (Point{-1, -1}));
}

TEST_F(MessageTest, FlagNineteenEmptiesBothWindows) {
  for (MessageWindow& w : message_windows()) {
    w.state = 2;
    w.page_counter = 1;
    w.text_queue = {u"x"};
  }
  // Setting the flag empties both windows, whichever one is selected.
  set_system_flag(19, true);
  for (const MessageWindow& w : message_windows()) {
    EXPECT_EQ(w.state, 0);
    EXPECT_EQ(w.page_counter, -1);
    EXPECT_TRUE(w.text_queue.empty());
  }
}

// Each condition is broken alone and then restored, so a failure points to one of them. A page
// counter of 0 is not enough for the text to count as shown.
TEST_F(MessageTest, WindowShowsTextOnlyWhenEverythingAgrees) {
  MessageWindow& w = message_windows()[0];
  w.state = 2;
  w.has_texture = true;
  w.page_counter = 1;
  EXPECT_TRUE(window_shows_text());
  test::message_doubles().backlog_is_open = [] { return true; };
  EXPECT_FALSE(window_shows_text());
  test::message_doubles().backlog_is_open = nullptr;
  scene_state().window_fade = 0.1f;
  EXPECT_FALSE(window_shows_text());
  scene_state().window_fade = 0.0f;
  w.page_counter = 0;
  EXPECT_FALSE(window_shows_text());
}

}  // namespace

}  // namespace message_window_test

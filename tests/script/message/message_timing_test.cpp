// The message timing helpers: the text speed, the text end and page cursor points, the timed
// texts, the key repetition, the momentary skip key, the wheel and the menu windows' callback.
#include "script/message/message_timing.h"

#include <gtest/gtest.h>

#include <memory>

#include "message_fixture.h"
#include "device/d3d/plane.h"
#include "platform/input/keyboard.h"
#include "tlib/releaser.h"
#include "script/state/message_typing.h"

namespace message_timing_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

class TimingTest : public MessageTest {
 protected:
  // The base fixture is set up first and torn down last, so the timing record is cleared while the
  // rest of the fixture stands.
  void SetUp() override {
    MessageTest::SetUp();
    message_timing() = {};
  }
  void TearDown() override {
    message_timing() = {};
    MessageTest::TearDown();
  }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  // The input keeps Control under its side's code (key messages and raw input alike).
  static void PressControl(bool right, bool up = false) {
    // 0x80 marks a key as held and 0 as released, the same values the other tests write straight
    // into the key table.
    In().keys[right ? VK_RCONTROL : VK_LCONTROL] = up ? 0 : 0x80;
  }
};

struct SpeedCase {
  const char* name;
  std::int32_t speed;
  double draw_time;
  bool gradual;
};

// A draw time of -1 means that no time of its own was set, so the speed setting decides, and from
// 12 on the text appears at once. A time of zero or more wins over the setting in both directions:
// 0.02 makes speed 12 gradual, and 0 makes speed 8 immediate.
class TextSpeedTest : public TimingTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TextSpeedTest, GradualOnlyWithTimePerCharacter) {
  tovrane::Settings().TextSpeed = GetParam().speed;
  set_text_draw_time(GetParam().draw_time);
  EXPECT_EQ(text_shows_gradually(), GetParam().gradual);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TextSpeedTest,
                         ::testing::Values(SpeedCase{"Default", 8, -1.0, true}, SpeedCase{"Twelve", 12, -1.0, false},
                                           SpeedCase{"AboveTwelve", 40, -1.0, false},
                                           SpeedCase{"OwnTimeOverTwelve", 12, 0.02, true},
                                           SpeedCase{"OwnZeroOverDefault", 8, 0.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Speeds outside 0 to 12 are held at the nearest end, so -5 gives the 0.115 s of speed 0, and 1000
// gives the zero of speed 12.
TEST(TextSpeedTable, EightIsFifteenMillisecondsAndTheEndsHold) {
  EXPECT_DOUBLE_EQ(text_speed_seconds(8), 0.015);
  EXPECT_DOUBLE_EQ(text_speed_seconds(0), 0.115);
  EXPECT_DOUBLE_EQ(text_speed_seconds(12), 0.0);
  EXPECT_DOUBLE_EQ(text_speed_seconds(1000), 0.0);
  EXPECT_DOUBLE_EQ(text_speed_seconds(-5), 0.115);
}

TEST_F(TimingTest, TextCursorGoesBehindTheRun) {
  text_cursor_after(100, 200, nullptr, 5);  // no font: P = 27; (2 + 0.75) x 27 = 74.25
  // 100 + 74.25 is 174.25, and the fraction is dropped.
  EXPECT_EQ(message_timing().cursor_x, 174);
  EXPECT_EQ(message_timing().cursor_y, 200);
  test::message_doubles().backlog_window_exists = [] { return true; };
  // While the backlog window exists the call must leave the cursor alone, so the 174 from before
  // is still there.
  text_cursor_after(0, 0, nullptr, 1);
  EXPECT_EQ(message_timing().cursor_x, 174);
}

TEST_F(TimingTest, PageCursorWithoutDrawPointIsTheTextCursor) {
  message_timing().cursor_x = 40;
  message_timing().cursor_y = 50;
  const CursorPoint p = page_cursor_position();
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 50);
}

// With a draw point set, the page cursor is the sum of the text cursor and the draw point, less
// the two offsets: 40 + 300 - 2 = 338 across and 400 - 14 + 50 = 436 down. Within the text plane
// its corner at (100, 10) is taken off as well, which gives (238, 426).
TEST_F(TimingTest, DrawPointOffsetsAreTwoAndFourteenAtBaseTwentyFive) {
  message_timing().cursor_x = 40;
  message_timing().cursor_y = 50;
  set_text_draw_point(300, 400);
  CursorPoint p = page_cursor_position();
  EXPECT_EQ(p.x, 40 + 300 - 2);
  EXPECT_EQ(p.y, 400 - 14 + 50);
  // Inside the current window's text plane the cursor is placed from the plane's corner.
  auto& plane = current_message_window().text_planes[0];
  // The plane is handed over with its own deleter, so the shared pointer doesn't end it with a
  // plain delete.
  plane = std::shared_ptr<tovrane::D3DPlane>(new tovrane::D3DPlane(), smart_ptr::releaser_t{});
  plane->position[0] = 100.0f;
  plane->position[1] = 10.0f;
  p = page_cursor_position();
  // The plane sits in the shared window record, so it is taken out again as soon as the position
  // has been read.
  plane.reset();
  EXPECT_EQ(p.x, 40 + 300 - 100 - 2);
  EXPECT_EQ(p.y, 400 - 10 - 14 + 50);
}

// -10000 is the lowest value kept. Each coordinate is judged by itself, so in the first call the
// horizontal one stays while the vertical one becomes unset.
TEST_F(TimingTest, DrawPointBelowMinusTenThousandIsUnset) {
  set_text_draw_point(-10000, -10001);
  EXPECT_EQ(message_timing().draw_x, -10000);
  EXPECT_EQ(message_timing().draw_y, kDrawPointUnset);
  set_text_draw_point(-10001, 5);
  EXPECT_EQ(message_timing().draw_x, kDrawPointUnset);
}

// An empty list counts as done, and a single text whose due time is not negative holds up the
// whole list. Clearing the list also zeroes the counters, not just the texts.
TEST_F(TimingTest, TimedTextsAreDoneWhenEveryDueTimeIsNegative) {
  EXPECT_TRUE(glyph_list_done());
  message_typing_state().timed_texts.push_back({0.5, nullptr, 0, 0, nullptr, 0, u"a"});
  message_typing_state().timed_texts.push_back({-1.0, nullptr, 0, 0, nullptr, 0, u"b"});
  message_typing_state().timed_counters[2] = 7;
  EXPECT_FALSE(glyph_list_done());
  message_typing_state().timed_texts[0].due = -1.0;
  EXPECT_TRUE(glyph_list_done());
  glyph_item_reset(message_typing_state().timed_texts[0]);
  EXPECT_TRUE(message_typing_state().timed_texts[0].text.empty());
  glyph_list_clear();
  EXPECT_TRUE(message_typing_state().timed_texts.empty());
  EXPECT_EQ(message_typing_state().timed_counters[2], 0);
}

TEST_F(TimingTest, RepeatFilterActsAtOnceAfterTheDelayAndThenEveryInterval) {
  In().repeat_delay = 0.5;
  In().repeat_interval = 0.125;
  KeyRepeat r;
  std::vector<int> reported;
  // Key 'A' held for 16 frames of 1/16 s, released, then pressed again.
  for (int frame = 0; frame < 16; ++frame) reported.push_back(key_repeat_filter(r, 0.0625, 'A'));
  reported.push_back(key_repeat_filter(r, 0.0625, 0));
  reported.push_back(key_repeat_filter(r, 0.0625, 'A'));
  // The delay of 0.5 s is 8 frames and the interval of 0.125 s is 2, so 'A' is reported at frame
  // 0, at frame 8 and then at 10, 12 and 14. Every time used is a power of two, so the sums are
  // exact and no report slips by a frame. The release in frame 16 clears the state, which is why
  // the new press in frame 17 is reported at once.
  const std::vector<int> expected = {'A', 0, 0, 0, 0, 0, 0, 0, 'A', 0, 'A', 0, 'A', 0, 'A', 0, 0, 'A'};
  EXPECT_EQ(reported, expected);
}

TEST_F(TimingTest, ControlSkipsOnlyInTheActiveWindow) {
  PressControl(false);
  EXPECT_TRUE(skip_key_active());
  HWND other = CreateWindowExW(0, u"MessageTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  ShowWindow(other, SW_SHOW);
  // Control is still held at this point. If the other window had not become active, the check
  // below would say nothing about the active window.
  ASSERT_NE(GetActiveWindow(), window_);
  EXPECT_FALSE(skip_key_active());
  DestroyWindow(other);
}

// The query itself clears the guard, at the first call that finds Control released. Until then a
// held Control doesn't skip and the flag stays set. The guard covers both sides: the right key
// holds it here, and the left one skips after it has gone.
TEST_F(TimingTest, ControlGuardHoldsUntilControlIsReleased) {
  scene_state().flags.DisableCtrlSkip = 1;
  PressControl(true);
  EXPECT_FALSE(skip_key_active());
  EXPECT_EQ(scene_state().flags.DisableCtrlSkip, 1);
  PressControl(true, /*up=*/true);
  EXPECT_FALSE(skip_key_active());
  EXPECT_EQ(scene_state().flags.DisableCtrlSkip, 0);
  PressControl(false);
  EXPECT_TRUE(skip_key_active());
}

// The flags are cleared between the steps so that each source meets one block at a time: the skip
// mode meets DisableSkip, the pad button meets DisableInput and Control meets CancelLoadSkip.
TEST_F(TimingTest, SkipSourcesAndTheirBlocks) {
  EXPECT_FALSE(skip_key_active());
  scene_state().flags.MsgSkipMode = 1;
  EXPECT_TRUE(skip_key_active());
  scene_state().flags.DisableSkip = 1;
  EXPECT_FALSE(skip_key_active());
  scene_state().flags = {};
  In().pad.joy.rgbButtons[2] = 0x80;
  EXPECT_TRUE(skip_key_active());
  scene_state().flags.DisableInput = 1;
  EXPECT_FALSE(skip_key_active());
  scene_state().flags = {};
  In().pad.joy.rgbButtons[2] = 0;
  PressControl(false);
  scene_state().flags.CancelLoadSkip = 1;
  EXPECT_FALSE(skip_key_active());
}

TEST_F(TimingTest, HeldArrowsAndKeypadDigits) {
  EXPECT_FALSE(key_left_held());
  In().keys[VK_NUMPAD4] = 0x80;
  EXPECT_TRUE(key_left_held());
  // The left key is still held here; each direction is read on its own.
  In().keys[VK_RIGHT] = 0x80;
  EXPECT_TRUE(key_right_held());
}

// The sum must lie strictly below the negated threshold: -61 advances and -60 does not. Any block
// time still left stops it, even with a sum that would be enough.
TEST_F(TimingTest, WheelAdvancesBelowTheNegativeThresholdOnceTheGuardRanOut) {
  In().wheel_threshold = 60;
  scene_state().wheel_sum = -61;
  EXPECT_TRUE(wheel_advance());
  scene_state().wheel_block_time = 0.1;
  EXPECT_FALSE(wheel_advance());
  scene_state().wheel_block_time = 0.0;
  scene_state().wheel_sum = -60;
  EXPECT_FALSE(wheel_advance());
}

// The guard has to forget its claim on the first release. A second decrement would take away the
// count that belongs to another holder, here the one that remains.
TEST_F(TimingTest, BusyGuardReleasesOnce) {
  scene_state().busy_count = 2;
  BusyGuard guard{true};
  busy_guard_release(guard);
  busy_guard_release(guard);
  EXPECT_EQ(scene_state().busy_count, 1);
}

// The backlog is replaced by a single static flag, which lambdas without captures can reach. Being
// static it outlives a test, so SetUp clears it.
class MenuCallbackTest : public TimingTest {
 protected:
  void SetUp() override {
    TimingTest::SetUp();
    ScriptOnTop();
    test::message_doubles().log_is_empty = [] { return false; };
    test::message_doubles().backlog_is_open = [] { return open_; };
    test::message_doubles().backlog_open = [] { return open_ = true; };
    test::message_doubles().backlog_close = [] { open_ = false; };
    open_ = false;
  }
  static CMenu* Choices(const int items) {
    // A menu is deleted by its test unless the callback returned 1. In that case the callback has
    // already destroyed it, and another delete would free it twice.
    CMenu* const menu = new CMenu();
    for (int i = 0; i < items; ++i) menu->AddItem({0, u"choice", i});
    CMenu* const opened = CMenu::Open(menu, framed_menu::kAutomatic, 30, scene_menu_callback, nullptr, 0);
    opened->Activate();
    return opened;
  }
  // The pointer is compared and never followed, so a menu that has already been destroyed can be
  // asked about.
  static bool InList(const CMenu* menu) {
    for (const CMenu* m : CMenu::OpenMenus())
      if (m == menu) return true;
    return false;
  }
  inline static bool open_ = false;
};

TEST_F(MenuCallbackTest, WheelUpOpensTheBacklogAndAgainDoesNothing) {
  CMenu* const menu = Choices(2);
  EXPECT_EQ(scene_menu_callback(menu, 13, -1, nullptr), 0);
  EXPECT_TRUE(open_);
  // A second wheel step up must leave the backlog open rather than toggle it shut.
  EXPECT_EQ(scene_menu_callback(menu, 13, -1, nullptr), 0);
  EXPECT_TRUE(open_);
  delete menu;
}

TEST_F(MenuCallbackTest, UpAtTheFirstItemTogglesTheLog) {
  CMenu* const menu = Choices(2);
  // Item 1 is not the first, so this step leaves the backlog closed; the same call with item 0
  // opens it.
  scene_menu_callback(menu, 9, 1, nullptr);
  EXPECT_FALSE(open_);
  scene_menu_callback(menu, 9, 0, nullptr);
  EXPECT_TRUE(open_);
  delete menu;
}

// The menu opened last is the current one. The callback's last argument names the menu that takes
// over after the confirmation, so just that one is left to delete.
TEST_F(MenuCallbackTest, ConfirmDestroysTheMenuAndActivatesTheNext) {
  CMenu* const next = Choices(1);
  CMenu* const menu = Choices(2);
  ASSERT_EQ(CMenu::Current(), menu);
  EXPECT_EQ(scene_menu_callback(menu, 1, 0, next), 1);
  EXPECT_FALSE(InList(menu));
  EXPECT_EQ(CMenu::Current(), next);
  delete next;
}

TEST_F(MenuCallbackTest, DownAtTheLastItemAndWheelDownConfirm) {
  CMenu* const menu = Choices(3);
  // With three items the last index is 2, so at item 1 the menu survives and can be used for the
  // next call.
  EXPECT_EQ(scene_menu_callback(menu, 10, 1, nullptr), 0);
  EXPECT_EQ(scene_menu_callback(menu, 10, 2, nullptr), 1);
  EXPECT_FALSE(InList(menu));
  CMenu* const other = Choices(3);
  EXPECT_EQ(scene_menu_callback(other, 13, 1, nullptr), 1);
  EXPECT_FALSE(InList(other));
}

// An open backlog and a running effect are tried one after the other, and each must block the
// confirmation by itself. The menu survives both, so the test deletes it.
TEST_F(MenuCallbackTest, NoConfirmWhileTheBacklogIsOpenOrEffectsRun) {
  CMenu* const menu = Choices(2);
  open_ = true;
  EXPECT_EQ(scene_menu_callback(menu, 1, 0, nullptr), 0);
  open_ = false;
  scene_state().effect_time = 0.1;
  EXPECT_EQ(scene_menu_callback(menu, 2, 0, nullptr), 0);
  EXPECT_TRUE(InList(menu));
  delete menu;
}

TEST_F(MenuCallbackTest, DestroyedMenuPutsTheWheelAtRest) {
  In().wheel_offset = 59;
  scene_state().wheel_sum = -300;
  // This message comes with no menu at all. The wheel's rest position is the current offset, 59
  // here, and not zero.
  EXPECT_EQ(scene_menu_callback(nullptr, 20, 0, nullptr), 0);
  EXPECT_EQ(scene_state().wheel_sum, 59);
}

}  // namespace

}  // namespace message_timing_test

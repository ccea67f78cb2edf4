// The backlog: rows of a short log, where opening puts the selection, paging and scrolling,
// closing at the newest page, the thumb drag, the key repetition, the frame time while open,
// voice replay, and what opening hides and closing shows again.
#include "script/message/backlog.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "message_fixture.h"
#include "platform/input/keyboard.h"
#include "platform/windows/messages.h"
#include "script/message/message_log.h"
#include "script/message/mode_indicator.h"
#include "script/scene/frame/system_flags.h"
#include "script/sound/story_voices.h"
#include "script/state/scene_waits.h"

namespace backlog_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

class BacklogTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    ClearAll();
    SoundEffects();
    ScriptOnTop();
  }
  void TearDown() override {
    ClearAll();
    MessageTest::TearDown();
  }
  // Window and log, key repetition, lookups and playing voices are kept apart, so each needs its
  // own reset; a key still counted as held would change the timing of the next test.
  static void ClearAll() {
    test::ResetMessageSystem();
    test::ResetBacklogInput();
    test::ResetBacklogLookups();
    test::ResetVoiceState();
  }
  // `count` entries, each of one line; entry i is named "S<i>".
  static void Entries(const int count, const std::vector<std::u16string>& voices = {}) {
    for (int i = 0; i < count; ++i) {
      LogEntry e;
      // Only the last digit is used, so entry 12 is "S2" again. Tests therefore tell entries apart
      // by address, through Log(), and not by name.
      e.name = u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      e.lines = {u"line"};
      e.voices = voices;
      message_system_instance().log.push_back(e);
    }
  }
  // Valid only while a window exists, which includes one that is fading out. Opening again
  // destroys the fading window, so a reference kept from before must not be used after that.
  static BacklogWindow& W() { return *message_system_instance().backlog; }
  static const LogEntry* Log(const int i) { return &message_system_instance().log[static_cast<std::size_t>(i)]; }
  static std::int64_t RelativeTop() { return backlog_relative_top(W()); }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  // One frame of the backlog's input with the given key held.
  static double Frame(const int vk, const double dt = 0.01) {
    // Keys of the previous frame are let go first, so passing 0 means a release. The cursor lies
    // far outside the window, which leaves the keys as the only input that can act.
    std::fill(std::begin(In().keys), std::end(In().keys), 0);
    if (vk) In().keys[vk] = 0x80;
    bool handled = false;
    return backlog_update({-1000, -1000}, dt, &handled);
  }
};

// Rows fill from the bottom: with two entries, rows 0 and 1 stay null. Opening with false selects
// the newest entry in row 3, with true the oldest one shown, here row 2.
TEST_F(BacklogTest, TwoEntriesStandInTheLastTwoRows) {
  Entries(2);
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(W().rows, (std::array<const LogEntry*, 4>{nullptr, nullptr, Log(0), Log(1)}));
  EXPECT_EQ(W().selected, 3);
  EXPECT_FALSE(backlog_open(false));  // already open
  backlog_close();
  ASSERT_TRUE(backlog_open(true));  // the fading window is destroyed first
  EXPECT_EQ(W().rows[2], Log(0));
  EXPECT_EQ(W().selected, 2);
}

TEST_F(BacklogTest, HomeOpensAClosedBacklogAtTheOldestEntry) {
  Entries(10);
  // Positions count from log_start, not from the container's first index: top 40 is the oldest
  // entry here and still shows Log(0) in row 0.
  message_system_instance().log_start = 40;
  EXPECT_TRUE(backlog_prev(3));
  ASSERT_TRUE(backlog_is_open());
  EXPECT_EQ(W().top, 40);
  EXPECT_EQ(W().selected, 0);
  EXPECT_EQ(W().rows[0], Log(0));
}

TEST_F(BacklogTest, ABacklogThatMayNotOpenStaysClosed) {
  Entries(3);
  scene_state().flags.DisableLog = 1;
  EXPECT_FALSE(backlog_prev(0));
  EXPECT_FALSE(backlog_window_exists());
}

TEST_F(BacklogTest, DownOnTheLastRowOfTheNewestPageCloses) {
  Entries(6);
  ASSERT_TRUE(backlog_open(false));
  // Four rows of six entries put the newest page at 6 - 4 = 2.
  EXPECT_EQ(RelativeTop(), 2);
  EXPECT_EQ(W().selected, 3);
  // The step has nowhere to go, so it closes the backlog and still reports true, since it did
  // something.
  EXPECT_TRUE(backlog_next(0));
  EXPECT_FALSE(backlog_is_open());
  EXPECT_TRUE(backlog_window_exists());  // fading out
}

TEST_F(BacklogTest, UpPastRowZeroScrollsUntilTheOldestEntry) {
  Entries(6);
  ASSERT_TRUE(backlog_open(false));
  // Three steps take the selection from row 3 to row 0. The next two scroll the view from 2 to 0,
  // and after that a step reports false and changes nothing.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(backlog_prev(0));
  EXPECT_EQ(W().selected, 0);
  EXPECT_TRUE(backlog_prev(0));
  EXPECT_TRUE(backlog_prev(0));
  EXPECT_EQ(RelativeTop(), 0);
  EXPECT_FALSE(backlog_prev(0));
  EXPECT_TRUE(backlog_prev(1) == false && RelativeTop() == 0);
}

// A page is three entries, one less than the rows, so one entry stays in view as the reader moves.
// The top goes 6, 3, 0 with the selection still on row 3; only then does the selection jump to row
// 0.
TEST_F(BacklogTest, PageMovesScrollByThreeBeforeTheyMoveTheSelection) {
  Entries(10);
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(RelativeTop(), 6);
  EXPECT_TRUE(backlog_prev(2));
  EXPECT_EQ(RelativeTop(), 3);
  EXPECT_EQ(W().selected, 3);
  EXPECT_TRUE(backlog_prev(2));
  EXPECT_EQ(RelativeTop(), 0);
  EXPECT_EQ(W().selected, 3);
  EXPECT_TRUE(backlog_prev(2));  // the view cannot scroll: the selection moves
  EXPECT_EQ(W().selected, 0);
  EXPECT_TRUE(backlog_next(3));
  EXPECT_EQ(RelativeTop(), 6);
  EXPECT_EQ(W().selected, 3);
}

// The thumb drag: the track's numbers are set here, the picture does not matter.
struct DragCase {
  const char* name;
  int cursor_x, cursor_y;
  // The top entry expected while the button is still held at this cursor position, counted from
  // the oldest entry.
  std::int64_t expected_top;
};

class BacklogDragTest : public BacklogTest, public ::testing::WithParamInterface<DragCase> {};

// At y 120 the formula gives 0.5 + 0.5 = 1, at 119 it gives 0.95, cut to 0. At 700 it gives 30,
// limited to 20. Up to 426 pixels left of the track the drag still follows; at 427 on either side
// the view goes back to where the drag began, here 0.
TEST_P(BacklogDragTest, ThePositionFollowsTheFormula) {
  Entries(24);  // R = 20
  ASSERT_TRUE(backlog_open(true));
  BacklogScrollBar& bar = W().scroll_bar;
  bar.visible = 1;
  bar.track_top = 100;
  bar.track_length = 400;
  bar.track_rect = {1200, 100, 1240, 540};
  bar.thumb_rect_at_origin = {0, 0, 40, 40};
  // Places the thumb from the track numbers set above: its rectangle at the origin is moved down
  // by track_top, which the grab below relies on.
  backlog_controls_update(W());
  ASSERT_EQ(bar.thumb_rect.top, 100);
  In().mouse_state.buttons[0] = 0x80;
  bool handled = false;
  backlog_update({1210, 110}, 0.01, &handled);  // grabbed 10 pixels below the thumb's top
  ASSERT_EQ(bar.drag_anchor, -10);
  // The button must also be down in the previous state, or the second update would see a new press
  // instead of a drag going on.
  In().previous_mouse.buttons[0] = 0x80;
  backlog_update({GetParam().cursor_x, GetParam().cursor_y}, 0.01, &handled);
  EXPECT_EQ(RelativeTop(), GetParam().expected_top);
  In().mouse_state.buttons[0] = 0;
  backlog_update({GetParam().cursor_x, GetParam().cursor_y}, 0.01, &handled);
  EXPECT_EQ(bar.drag_anchor, kNotDragging);
}

// position = (int)((y - 100 - 10) * 20 / 400 + 0.5)
INSTANTIATE_TEST_SUITE_P(
    Positions, BacklogDragTest,
    ::testing::Values(DragCase{"Start", 1210, 110, 0}, DragCase{"Quarter", 1210, 210, 5},
                      DragCase{"RoundsHalfUp", 1210, 120, 1}, DragCase{"JustBelowHalf", 1210, 119, 0},
                      DragCase{"End", 1210, 510, 20}, DragCase{"PastTheEndClamps", 1210, 700, 20},
                      DragCase{"FarLeftStillInBand", 1200 - 426, 310, 10},
                      DragCase{"OutOfTheBandReturns", 1200 - 427, 310, 0},
                      DragCase{"OutOnTheRightReturns", 1240 + 427, 310, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene is all but stopped while the backlog is open, yet its frame time stays above zero.
// Without a window, or with the system menu open over the backlog, the time passes through
// unchanged.
TEST_F(BacklogTest, WhileOpenTheSceneGetsTheSmallestPositiveDouble) {
  Entries(3);
  bool handled = false;
  EXPECT_EQ(backlog_update({0, 0}, 0.25, &handled), 0.25);  // no window
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(Frame(0, 0.25), DBL_MIN);
  new tovrane::CProcess("SystemMenu");  // the system menu is open
  EXPECT_EQ(Frame(0, 0.25), 0.25);
}

// Without a window the update still reads the keys, the wheel and the pad: those that go back
// through the log open the backlog, the others leave it closed.
struct ClosedInputCase {
  const char* name;
  int vk;      // a key held, or 0
  int wheel;   // the wheel's delta this frame
  bool opens;
};

class BacklogClosedInputTest : public BacklogTest, public ::testing::WithParamInterface<ClosedInputCase> {};

TEST_P(BacklogClosedInputTest, GoingBackOpensTheBacklog) {
  Entries(3);
  // A delta of 60 is half the threshold and does nothing; 120 reaches it.
  In().wheel_threshold = 120;
  In().mouse_state.wheel = GetParam().wheel;
  Frame(GetParam().vk);
  In().mouse_state.wheel = 0;
  EXPECT_EQ(backlog_is_open(), GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BacklogClosedInputTest,
    ::testing::Values(ClosedInputCase{"WheelUp", 0, 120, true}, ClosedInputCase{"Up", VK_UP, 0, true},
                      ClosedInputCase{"PageUp", VK_PRIOR, 0, true}, ClosedInputCase{"Home", VK_HOME, 0, true},
                      ClosedInputCase{"SmallWheel", 0, 60, false}, ClosedInputCase{"WheelDown", 0, -120, false},
                      ClosedInputCase{"Down", VK_DOWN, 0, false}, ClosedInputCase{"Escape", VK_ESCAPE, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The wheel delta stays set across both frames, so in the second one, with entries in the log,
// only the input lock can be what keeps the backlog closed.
TEST_F(BacklogTest, TheWheelOpensNothingWhileInputIsLockedOrTheLogIsEmpty) {
  In().wheel_threshold = 120;
  In().mouse_state.wheel = 120;
  Frame(0);
  EXPECT_FALSE(backlog_window_exists()) << "an empty log";
  Entries(3);
  scene_state().flags.DisableInput = 1;
  Frame(0);
  EXPECT_FALSE(backlog_window_exists()) << "input locked";
  In().mouse_state.wheel = 0;
}

TEST_F(BacklogTest, AHeldKeyActsAtOnceAfterTheFirstDelayAndThenEveryInterval) {
  Entries(20);
  ASSERT_TRUE(backlog_open(true));
  In().repeat_delay = 0.5;
  In().repeat_interval = 0.1;
  Frame(VK_DOWN);
  EXPECT_EQ(W().selected, 1);
  Frame(VK_DOWN, 0.3);
  EXPECT_EQ(W().selected, 1);
  Frame(VK_DOWN, 0.25);  // 0.55 s held
  EXPECT_EQ(W().selected, 2);
  // The interval runs from the repeat itself, not from the end of the delay: 0.05 s is too short,
  // and 0.11 s in total brings the next step.
  Frame(VK_DOWN, 0.05);
  EXPECT_EQ(W().selected, 2);
  Frame(VK_DOWN, 0.06);
  EXPECT_EQ(W().selected, 3);
  // A frame without the key ends the repetition, so the next press acts without waiting for the
  // delay.
  Frame(0);
  Frame(VK_DOWN);  // let go and pressed again: at once
  // The selection was already on the last row, so this step scrolls the view instead.
  EXPECT_EQ(RelativeTop(), 1);
}

TEST_F(BacklogTest, EscapeClosesWithTheClickGuard) {
  Entries(3);
  ASSERT_TRUE(backlog_open(false));
  bool handled = false;
  In().keys[VK_ESCAPE] = 0x80;
  backlog_update({-1, -1}, 0.01, &handled);
  EXPECT_FALSE(backlog_is_open());
  EXPECT_TRUE(handled);
  // Closing also blocks the wheel for half a second, and the update reports the input as handled,
  // so the same key press is not meant to act elsewhere.
  EXPECT_EQ(scene_state().wheel_block_time, 0.5);
}

// Neither of the two names counts as a voice to replay. Return must then leave everything alone,
// including stop_voices_first, which would otherwise cut off voices at the next line.
TEST_F(BacklogTest, AnEntryWithOnlySilentVoicesCannotReplay) {
  Entries(2, {u"*To_001", u""});
  ASSERT_TRUE(backlog_open(false));
  EXPECT_FALSE(backlog_can_replay(3));
  In().keys[VK_RETURN] = 0x80;
  bool handled = false;
  backlog_update({-1, -1}, 0.01, &handled);
  EXPECT_TRUE(voice_list().empty());
  EXPECT_FALSE(scene_state().stop_voices_first);
}

TEST_F(BacklogTest, AClickOnAnEntryReplaysEveryVoiceMarked) {
  for (const char* name : {"_a01", "_a02"}) {
    std::vector<std::uint8_t> data;
    // 2205 samples at 22050 a second make a tenth of a second of sound, loud enough not to be
    // silence.
    for (int f = 0; f < 2205; ++f) test_support::PutLe16(data, 3000);
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose(std::string("voice/") + name + ".wav", std::string(file.begin(), file.end()));
  }
  Entries(2, {u"_a01", u"_a02"});
  ASSERT_TRUE(backlog_open(false));
  ASSERT_TRUE(backlog_can_replay(2));
  In().mouse_state.buttons[0] = 0x80;
  bool handled = false;
  // Each row is 720 / 4 = 180 pixels high, so row 2 starts at 360 and the click lands at 370.
  backlog_update({300, 720 / 4 * 2 + 10}, 0.01, &handled);  // row 2
  EXPECT_EQ(W().selected, 2);
  EXPECT_TRUE(handled);
  ASSERT_EQ(voice_list().size(), 2u);
  // A replayed voice is listed under its name with "@@" in front, which keeps it apart from the
  // same voice played by the story.
  EXPECT_EQ(*voice_list()[0]->name(), u"@@_a01");
  EXPECT_EQ(*voice_list()[1]->name(), u"@@_a02");
  EXPECT_FALSE(scene_state().replaying_voice);
  // The replay leaves this set so that both replayed voices end when the story's next voice
  // starts; the second one did not stop the first.
  EXPECT_TRUE(scene_state().stop_voices_first);
  play_voice(u"_a01", false);  // the next main voice stops them first
  ASSERT_EQ(voice_list().size(), 1u);
  EXPECT_EQ(*voice_list()[0]->name(), u"_a01");
}

TEST_F(BacklogTest, OpeningTurnsTheModesOffAndHidesWhatShows) {
  Entries(3);
  scene_state().flags.MsgAutoMode = 1;
  scene_state().flags.MsgSkipMode = 1;
  message_windows()[0].state = 2;
  message_windows()[1].state = 1;
  CMenu* const menu = CMenu::Open(new CMenu(), framed_menu::kAutomatic, 20, nullptr, nullptr, 0);
  ASSERT_NE(menu, nullptr);
  // The menu has to be active beforehand, or the idle flag checked after opening would prove
  // nothing.
  menu->flags &= ~framed_menu::kIdle;
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(scene_state().flags.MsgAutoMode, 0);
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 0);
  EXPECT_EQ(scene_state().effect_time, 0.2);
  EXPECT_EQ(message_windows()[0].state, 1);
  EXPECT_NE(menu->flags & framed_menu::kIdle, 0u);

  SetCursorPos(10, 10);
  MSG msg;
  // Takes out the mouse moves that placing the cursor may have caused, so the count after closing
  // holds only the one that closing sends. The limit keeps a steady stream of messages from
  // hanging the test.
  for (int i = 0; i < 1000 && PeekMessageW(&msg, window_, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE); ++i) {}
  backlog_close();
  EXPECT_EQ(message_windows()[0].state, 2);
  EXPECT_EQ(message_windows()[1].state, 0);  // hidden for the moment, not shown before
  EXPECT_EQ(menu->flags & framed_menu::kIdle, 0u);
  EXPECT_EQ(CMenu::Current(), menu);
  int moves = 0;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, window_, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE); ++i) ++moves;
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(W().fade_time, 0.2);
  backlog_draw();  // fading out: the window stays
  EXPECT_TRUE(backlog_window_exists());
}

// An auto wait keeps the page wait only as pending. Opening turns auto mode off, so the page wait
// must be made real again and the 1500 ms dropped, or the page would turn by itself under the
// reader.
TEST_F(BacklogTest, OpeningInAnAutoWaitPutsThePageWaitBack) {
  Entries(3);
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  s.flags.MsgAutoMode = 1;
  waits.page_wait = 0;
  waits.page_wait_pending = 1;
  waits.auto_wait_ms = waits.wait_ms = 1500;
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(waits.page_wait, 1);
  EXPECT_EQ(waits.wait_ms, 0u);  // the page now waits for the reader, not for the auto interval
}

TEST_F(BacklogTest, SkipStaysOnWithMsgSkipLowCancel) {
  Entries(3);
  tovrane::Settings().MsgSkipLowCancel = 1;
  scene_state().flags.MsgSkipMode = 1;
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
}

TEST_F(BacklogTest, SettingFlagFiveWhileSetClosesAnOpenBacklog) {
  Entries(3);
  ASSERT_TRUE(backlog_open(false));
  // The first call only sets the flag. The close comes from setting it again while it is already
  // set.
  set_system_flag(5, true);
  EXPECT_TRUE(backlog_is_open());  // was not set
  set_system_flag(5, true);
  EXPECT_FALSE(backlog_is_open());
}

TEST_F(BacklogTest, ClosingShowsTheHiddenWindowsWithTheirFade) {
  tovrane::Settings().AdvEffectEnable = 1;
  Entries(3);
  message_windows()[0].state = 2;
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(message_windows()[0].state, 1);  // hidden under the backlog
  // Zeroed so that the value checked after closing can only come from the close.
  scene_state().window_fade = 0.0f;
  backlog_close();
  EXPECT_EQ(message_windows()[0].state, 2);
  EXPECT_FLOAT_EQ(scene_state().window_fade, static_cast<float>(kBacklogFade));
  tovrane::Settings().AdvEffectEnable = 0;
  Entries(3);
  ASSERT_TRUE(backlog_open(false));
  backlog_close();
  // The first close left the fade at kBacklogFade, so zero here means it was reset and not merely
  // left alone.
  EXPECT_EQ(scene_state().window_fade, 0.0f) << "no fade without the window effects";
}

// Closing itself never removes the window; the draw does, once no fade is left. With the effects
// off that is the very next draw.
TEST_F(BacklogTest, WithoutEffectsTheClosedWindowGoesAtTheNextDraw) {
  tovrane::Settings().AdvEffectEnable = 0;
  Entries(3);
  ASSERT_TRUE(backlog_open(false));
  backlog_close();
  backlog_draw();
  EXPECT_FALSE(backlog_window_exists());
}

}  // namespace

}  // namespace backlog_test

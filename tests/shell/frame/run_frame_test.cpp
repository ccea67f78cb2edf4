// One frame: its time, the process step, the device check and what is drawn.
#include "shell/frame/run_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "app/shell_state.h"
#include "app/top_level_draw.h"
#include "device/d3d/d3d_application.h"
#include "frame_loop_fixture.h"
#include "shell/frame/frame_environment.h"
#include "platform/d3d9/access.h"
#include "platform/d3d9/d3d9.h"
#include "platform/kernel/debug_output.h"
#include "platform/windows/windows.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/state/scene_state.h"
#include "shell/frame/frame_time.h"
#include "support/test_names.h"

namespace frame_test {
namespace {

using tovrane::ShellState;
using tovrane::shell::kNoTimeAdvance;

// Drives whole frames through the FrameLoop fixture and checks the seconds handed to the
// processes, which processes step, how the device's state is answered and what reaches the
// presented picture. A timing test puts a TestProcess on the stack, spends a frame at 5.0 to give
// the clock a starting point, then changes a flag or a fake and looks at the next frame. Results
// come from the recorded events, the shell state, the posted messages, the debug output and the
// pixels of the last presented frame. Later tests follow the save snapshot and thumbnail through
// the same frame.
TEST_F(FrameLoop, TheFirstFramePassesTheSmallestPositiveTime) {
  TestProcess script("Script");
  FrameAt(5.0);
  EXPECT_EQ(AdvancesOf("Script"), std::vector<double>{kNoTimeAdvance});
  FrameAt(5.05);
  EXPECT_NEAR(AdvancesOf("Script").back(), 0.05, 1e-12);
}

// The 50 ms that passed on the clock are dropped. The process gets kNoTimeAdvance, not the exact
// zero that a pause gives.
TEST_F(FrameLoop, AnInactiveWindowPassesTheSmallestPositiveTime) {
  TestProcess script("Script");
  FrameAt(5.0);
  ShellState().active = 0;
  FrameAt(5.05);
  EXPECT_EQ(AdvancesOf("Script").back(), kNoTimeAdvance);
}

// Exact zero is expected here, not kNoTimeAdvance. The second half clears the pause flag first, so
// finding it at 1 afterwards shows that the frame set it because of the disguise.
TEST_F(FrameLoop, PauseAndAnActiveDisguisePassNoTime) {
  TestProcess script("Script");
  FrameAt(5.0);
  ShellState().pause = 1;
  FrameAt(5.05);
  EXPECT_EQ(AdvancesOf("Script").back(), 0.0);
  ShellState().pause = 0;
  TheFakes().disguise = true;  // sets the pause flag before the time is taken
  FrameAt(5.1);
  EXPECT_EQ(AdvancesOf("Script").back(), 0.0);
  EXPECT_EQ(ShellState().pause, 1);
}

// The first frame left kNoTimeAdvance in the list, so a last value of 0.0 shows that the
// redraw-only frame still called advance, with no time.
TEST_F(FrameLoop, RedrawOnlyFramesPassNoTime) {
  TestProcess script("Script");
  FrameAt(5.0);
  FrameAt(5.05, false);
  EXPECT_EQ(AdvancesOf("Script").back(), 0.0);
}

TEST_F(FrameLoop, TheTimeSkipCounterDropsTheTimeOfTwoAdvancingFrames) {
  TestProcess script("Script");
  FrameAt(5.0);
  ShellState().time_skip = 2;
  FrameAt(5.05, false);  // redraw-only frames do not count it down
  EXPECT_EQ(ShellState().time_skip, 2);
  FrameAt(5.1);
  FrameAt(5.15);
  FrameAt(5.2);
  const std::vector<double> seconds = AdvancesOf("Script");
  // Index 0 is the first frame and 1 the redraw-only one. 2 and 3 use up the counter, and 4
  // measures 5.2 - 5.15 = 0.05: a skipped frame still moves the time from which the next one is
  // measured.
  EXPECT_EQ(seconds[2], kNoTimeAdvance);
  EXPECT_EQ(seconds[3], kNoTimeAdvance);
  EXPECT_NEAR(seconds[4], 0.05, 1e-12);
  EXPECT_EQ(ShellState().time_skip, 0);
}

// In the test above the clock stands still during a sleep and a skipped frame yields
// kNoTimeAdvance. Here the half second is dropped too, but the sleep moves the clock by 1 ms
// afterwards, and that remainder counts as the frame's time.
TEST_F(FrameLoop, ASkippedFrameCarriesTheMillisecondOfItsSleep) {
  TestProcess script("Script");
  FrameAt(5.0);
  ShellState().time_skip = 1;
  TheFakes().sleep_advances = 0.001;
  FrameAt(5.5);
  EXPECT_EQ(AdvancesOf("Script").back(), tovrane::shell::kShortestFrame);  // 1 ms, clamped up
}

// The step has a fixed length: 200 ms have passed since the last frame, yet the process gets 1/30
// s. The request is used up by that frame, so the one at 5.4 is an ordinary paused frame with 0.0.
TEST_F(FrameLoop, ASingleStepWhilePausedAdvancesOneThirtiethOnceAndPausesAgain) {
  TestProcess script("Script");
  FrameAt(5.0);
  ShellState().pause = 1;
  ShellState().single_step = 1;
  FrameAt(5.2);
  EXPECT_EQ(AdvancesOf("Script").back(), 1.0 / 30.0);
  EXPECT_EQ(ShellState().pause, 1);
  EXPECT_EQ(ShellState().single_step, 0);
  FrameAt(5.4);
  EXPECT_EQ(AdvancesOf("Script").back(), 0.0);
}

// A late frame is capped: 0.5 s passed on the clock, and the process sees about 0.067 s, so a
// stall does not make it jump ahead.
TEST_F(FrameLoop, AFrameHalfASecondLateAdvancesOneFifteenth) {
  TestProcess script("Script");
  FrameAt(5.0);
  FrameAt(5.5);
  EXPECT_EQ(AdvancesOf("Script").back(), 1.0 / 15.0);
}

TEST_F(FrameLoop, AShortFrameSleepsOnceAndAdvancesAtLeastTheShortestFrame) {
  TestProcess script("Script");
  FrameAt(5.0);
  // Read after the first frame, which may have slept as well, so that the difference belongs to
  // the 0.5 ms frame alone. With the clock standing still, a frame that slept until enough time
  // had passed would not end.
  const int sleeps = TheFakes().sleeps;
  FrameAt(5.0005);  // the clock does not move during the sleep
  EXPECT_EQ(TheFakes().sleeps, sleeps + 1);
  EXPECT_EQ(AdvancesOf("Script").back(), tovrane::shell::kShortestFrame);
}

// The process created last is the top of the stack, so the menu lies above the script. Its answer
// of 1 hands the same seconds on to the script, which is why the two lists must be equal, value
// for value.
TEST_F(FrameLoop, ASystemMenuThatAnswersOneLetsTheScriptBelowAdvanceToo) {
  TestProcess script("Script");
  TestProcess menu("SystemMenu", 1);
  FrameAt(5.0);
  FrameAt(5.05);
  EXPECT_EQ(AdvancesOf("SystemMenu").size(), 2u);
  EXPECT_EQ(AdvancesOf("Script"), AdvancesOf("SystemMenu"));
}

// The number returned by the menu's advance decides whether the script below moves in the same
// frame: 0 stops it there.
TEST_F(FrameLoop, ASystemMenuThatAnswersZeroAdvancesAlone) {
  TestProcess script("Script");
  TestProcess menu("SystemMenu", 0);
  FrameAt(5.0);
  EXPECT_EQ(AdvancesOf("SystemMenu").size(), 1u);
  EXPECT_TRUE(AdvancesOf("Script").empty());
}

TEST_F(FrameLoop, ASystemMenuAloneAdvancesNothingElse) {
  TestProcess menu("SystemMenu", 1);
  FrameAt(5.0);
  ASSERT_EQ(TheFakes().events.size(), 2u);  // its advance and its draw
  EXPECT_EQ(TheFakes().events[0].what, "advance SystemMenu");
}

// A dead process on top is not passed over in favour of the one below it: Title is alive, but it
// is not the top, so it does not advance either.
TEST_F(FrameLoop, WithoutASystemMenuOnlyTheLiveTopAdvances) {
  TestProcess title("Title");
  TestProcess script("Script");
  script.alive = 0;
  FrameAt(5.0);
  EXPECT_TRUE(AdvancesOf("Script").empty());
  EXPECT_TRUE(AdvancesOf("Title").empty());
}

TEST_F(FrameLoop, AProcessThatReplacesItselfHasItsSuccessorAdvancedWithNoTimeBeforeAnyDraw) {
  // Allocated with new because it deletes itself inside its own advance. The successor is created
  // before that, so the stack is not empty in between.
  auto* title = new TestProcess("Title");
  std::unique_ptr<TestProcess> script;
  // Run before the callback is set, so that the second frame has a real 0.05 s to hand to Title.
  FrameAt(5.0);
  title->on_advance = [&](TestProcess* self) {
    script = std::make_unique<TestProcess>("Script");
    delete self;
  };
  TheFakes().events.clear();
  FrameAt(5.05);
  const std::vector<Event>& e = TheFakes().events;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].what, "advance Title");
  EXPECT_NEAR(e[0].seconds, 0.05, 1e-12);
  // The new top has another name, so the frame makes a second pass with 0.0. Title has already
  // used up the frame's time, and Script has been advanced once before its first draw.
  EXPECT_EQ(e[1].what, "advance Script");
  EXPECT_EQ(e[1].seconds, 0.0);
  EXPECT_EQ(e[2].what, "draw Script");
}

// Counterpart of the test above: the successor carries the same name, so there is no second pass.
// The single event is the first process's own, recorded before its callback replaced it.
TEST_F(FrameLoop, ANewTopOfTheSameNameDoesNotRepeatTheStep) {
  auto* first = new TestProcess("Script");
  std::unique_ptr<TestProcess> second;
  first->on_advance = [&](TestProcess* self) {
    second = std::make_unique<TestProcess>("Script");
    delete self;
  };
  FrameAt(5.0);
  EXPECT_EQ(AdvancesOf("Script").size(), 1u);
  EXPECT_EQ(ShellState().advance_passes, 1);
}

TEST_F(FrameLoop, ALostDeviceAdvancesAndDrawsNothing) {
  TestProcess script("Script");
  // Noted beforehand, since comparing frame numbers also catches a newly presented picture whose
  // pixels look the same as the last one.
  const std::uint64_t presented = platform::d3d9::LastFrameOf(tovrane::GetD3DDevice())->number;
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICELOST);
  FrameAt(5.0);
  EXPECT_TRUE(TheFakes().events.empty());
  EXPECT_EQ(ShellState().draws, 0);
  EXPECT_EQ(platform::d3d9::LastFrameOf(tovrane::GetD3DDevice())->number, presented);
}

struct FallbackCase {
  const char* name;
  // +1 after a failed switch to full screen, -1 after a failed switch to windowed, 0 when no
  // failure is pending.
  int failed_switch;
  std::uint8_t windowed;
  HRESULT level;
  // The mode expected in the one set_screen_mode call, 0 for windowed and 1 for full screen. When
  // a message is posted, it is also its lParam.
  int fallback;
  bool posted;
};

class DeviceFallback : public FrameLoop, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(DeviceFallback, SwitchesToTheOtherKindOfModeAndReportsOnlyAFailedSwitch) {
  const FallbackCase& c = GetParam();
  // A pending failure is acted on even when the device reports D3D_OK, and a needed reset is acted
  // on without a pending failure.
  ShellState().failed_screen_mode_switch = c.failed_switch;
  ShellState().windowed = c.windowed;
  platform::test::SetDeviceCooperativeLevel(c.level);
  TestProcess script("Script");
  FrameAt(5.0);
  EXPECT_EQ(TheFakes().screen_modes, std::vector<int>{c.fallback});
  EXPECT_EQ(TheFakes().cursor_shapes, std::vector<int>{4});
  // Cleared by the frame, so the same failure is not answered again by the next one.
  EXPECT_EQ(ShellState().failed_screen_mode_switch, 0);
  EXPECT_EQ(TakePosted(tovrane::shell::kScreenModeErrorMessage),
            c.posted ? std::vector<LPARAM>{c.fallback} : std::vector<LPARAM>{});
  EXPECT_EQ(AdvancesOf("Script").size(), 1u);  // the frame goes on
}

// The windowed flag alone does not decide the mode. Rows one and four both have windowed 0, but
// the failed switch to full screen asks for mode 0 and the needed reset asks for mode 1. Rows two
// and three both have windowed 1 and ask for 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFallback,
    testing::Values(FallbackCase{"failed full screen falls back to windowed", +1, 0, D3D_OK, 0, true},
                    FallbackCase{"failed windowed falls back to full screen", -1, 1, D3D_OK, 1, true},
                    FallbackCase{"reset needed while windowed", 0, 1, D3DERR_DEVICENOTRESET, 0, false},
                    FallbackCase{"reset needed in full screen", 0, 0, D3DERR_DEVICENOTRESET, 1, false}),
    test_support::ByName());

TEST_F(FrameLoop, AHealthyDeviceNeedsNoFallback) {
  TestProcess script("Script");
  FrameAt(5.0);
  EXPECT_TRUE(TheFakes().screen_modes.empty());
  EXPECT_TRUE(TakePosted(tovrane::shell::kScreenModeErrorMessage).empty());
}

// A top-level drawer that fills a small square green.
void draw_green_square(void*) {
  // Covers pixels 10 to 19 in both directions, so the pixel at (15, 15) that the tests read lies
  // inside it and the one at (300, 100) outside.
  const D3DRECT square{10, 10, 20, 20};
  tovrane::GetD3DDevice()->Clear(1, &square, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
}

// Fills the whole target with red, so one pixel outside the green square tells whether the process
// drew. The base call keeps the draw event.
class RedProcess : public TestProcess {
 public:
  RedProcess() : TestProcess("Script") {}
  int draw() override {
    TestProcess::draw();
    return tovrane::GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
  }
};

// A script holding nearly every byte makes an allocation of the frame fail: that frame is
// skipped and the next one advances and draws as ever.
TEST_F(FrameLoop, AFrameWhoseAllocationFailsIsSkippedAndTheNextRuns) {
  TestProcess script("Script");
  int failures = 1;
  // failures is 1 in the first frame, which throws and leaves 0, so the second frame passes.
  script.on_advance = [&failures](TestProcess*) {
    if (failures-- > 0) throw std::bad_alloc();
  };
  EXPECT_NO_THROW(FrameAt(5.0));
  // The advance event is recorded before the callback throws, so the skipped frame has left an
  // event too. The next frame is judged by what it adds to this count.
  const std::size_t events = TheFakes().events.size();
  FrameAt(5.05);
  ASSERT_GT(TheFakes().events.size(), events);
  EXPECT_EQ(TheFakes().events.back().what, "draw Script") << "the next frame draws";
}

TEST_F(FrameLoop, WithNoScriptRunningTheFrameIsABlackTargetPlusTheOverlays) {
  RedProcess script;
  tovrane::AddTopLevelDraw(draw_green_square, nullptr);
  TheFakes().script_running = false;
  FrameAt(5.0);
  const platform::d3d9::PresentedFrame& frame = *platform::d3d9::LastFrameOf(tovrane::GetD3DDevice());
  EXPECT_EQ(frame.pixels[0], 0xff000000u);
  // Pixels are indexed as y * width + x, so this is (15, 15), inside the square. The next check
  // reads (300, 100).
  EXPECT_EQ(frame.pixels[15 * frame.width + 15], 0xff00ff00u);
  EXPECT_EQ(frame.pixels[100 * frame.width + 300], 0xff000000u);
  EXPECT_EQ(TheFakes().events.size(), 1u);  // advanced, never drawn

  TheFakes().script_running = true;
  FrameAt(5.05);
  const platform::d3d9::PresentedFrame& drawn = *platform::d3d9::LastFrameOf(tovrane::GetD3DDevice());
  EXPECT_EQ(drawn.pixels[0], 0xffff0000u);
  // Green on top of red shows that the top-level list is drawn after the process, over its
  // picture.
  EXPECT_EQ(drawn.pixels[15 * drawn.width + 15], 0xff00ff00u);
  // The draw list is shared by the tests and the fixture has no step for it, so the test takes its
  // own entry out.
  tovrane::RemoveTopLevelDraw(draw_green_square, nullptr);
  tovrane::DrawTopLevelList();
}

TEST_F(FrameLoop, AnOpenTopLevelMenuHidesTheTopLevelDrawList) {
  TestProcess script("Script");
  tovrane::AddTopLevelDraw(draw_green_square, nullptr);
  // With no script running the target is black, so a black pixel at (15, 15) can only mean that
  // the square was left out.
  TheFakes().script_running = false;
  TheFakes().menu_open = true;
  FrameAt(5.0);
  const platform::d3d9::PresentedFrame& frame = *platform::d3d9::LastFrameOf(tovrane::GetD3DDevice());
  EXPECT_EQ(frame.pixels[15 * frame.width + 15], 0xff000000u);
  tovrane::RemoveTopLevelDraw(draw_green_square, nullptr);
  TheFakes().menu_open = false;
  tovrane::DrawTopLevelList();
}

// The request stops the drawing but not the step: the process has advanced by then. It returns to
// 0, so it covers one frame.
TEST_F(FrameLoop, ASkipDrawRequestEndsTheFrameWithoutDrawingOrPresenting) {
  TestProcess script("Script");
  const std::uint64_t presented = platform::d3d9::LastFrameOf(tovrane::GetD3DDevice())->number;
  ShellState().skip_draw = 1;
  FrameAt(5.0);
  EXPECT_EQ(ShellState().skip_draw, 0);
  EXPECT_EQ(ShellState().draws, 0);
  EXPECT_EQ(AdvancesOf("Script").size(), 1u);
  EXPECT_EQ(platform::d3d9::LastFrameOf(tovrane::GetD3DDevice())->number, presented);
}

TEST_F(FrameLoop, AnExtraFrameRequestRunsTheFrameTwice) {
  TestProcess script("Script");
  ShellState().extra_frame = 1;
  // Set by hand, because the test enters through RunFrameWithPrecision and not through FrameAt.
  TheFakes().now = 5.0;
  tovrane::shell::RunFrameWithPrecision(true);
  EXPECT_EQ(AdvancesOf("Script").size(), 2u);
  EXPECT_EQ(ShellState().extra_frame, 0);
}

TEST_F(FrameLoop, TheFrameRateIsCountedOverWindowsOfMoreThanOneSecond) {
  TestProcess script("Script");
  for (int i = 0; i <= 30; ++i) FrameAt(5.0 + i * 0.05);  // 1.5 s of frames
  // At i = 20 the window is 1.0 s long, which is not more than a second. At i = 21 the clock is at
  // 6.05, so the window closes with 21 frames in 1.05 s, a rate of 20. The next window has reached
  // 0.45 s when the loop ends and leaves these values alone.
  EXPECT_EQ(ShellState().fps_last_frames, 21);
  EXPECT_NEAR(ShellState().fps_last_length, 1.05, 1e-9);
  EXPECT_DOUBLE_EQ(ShellState().fps_window_start, 6.05);
}

TEST_F(FrameLoop, AMinimisedOrHiddenWindowRunsNoFrameButKeepsTheClock) {
  TestProcess script("Script");
  FrameAt(5.0);
  ShowWindow(window_, SW_HIDE);
  FrameAt(6.0);
  EXPECT_EQ(AdvancesOf("Script").size(), 1u);
  EXPECT_EQ(ShellState().last_frame_time, 6.0);
  ShowWindow(window_, SW_SHOW);
  FrameAt(6.05);
  // Measured from the hidden frame at 6.0. Had the clock been left at 5.0, the 1.05 s would have
  // been capped at 1/15 s.
  EXPECT_NEAR(AdvancesOf("Script").back(), 0.05, 1e-12);
}

}  // namespace
}  // namespace frame_test

namespace frame_test {
namespace {

int g_resets = 0;
// Counts phase 1 and ignores other phases, so that one reset adds one however many phases it
// reports.
void count_reset(int phase, int, void*) { g_resets += phase == 1 ? 1 : 0; }

TEST_F(FrameLoop, ADriverInternalErrorAtPresentResetsTheDevice) {
  TestProcess script("Script");
  g_resets = 0;
  tovrane::D3DApplication::AddResetCallback(count_reset, nullptr);
  platform::test::DebugOutputCapture log;
  platform::test::SetDeviceCooperativeLevel(D3DERR_DRIVERINTERNALERROR);
  FrameAt(5.0);
  EXPECT_EQ(g_resets, 1);
  EXPECT_NE(log.Text().find(u"D3DApplication::Present: D3DERR_DRIVERINTERNALERROR"), std::u16string::npos);
  // This error is answered with a reset, so the second line, which the test below expects for
  // another failure, must be missing.
  EXPECT_EQ(log.Text().find(u"D3D_Present "), std::u16string::npos);
  tovrane::D3DApplication::RemoveResetCallback(count_reset, nullptr);
}

TEST_F(FrameLoop, AnyOtherPresentFailureIsLoggedTwice) {
  TestProcess script("Script");
  platform::test::DebugOutputCapture log;
  // The fixture's screen-mode call just records the fallback and resets nothing, so the device is
  // still in this state when the frame presents.
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICENOTRESET);  // present answers "lost"
  FrameAt(5.0);
  EXPECT_NE(log.Text().find(u"D3DApplication::Present: D3DERR_DEVICELOST"), std::u16string::npos);
  EXPECT_NE(log.Text().find(u"D3D_Present D3DERR_DEVICELOST"), std::u16string::npos);
}

}  // namespace
}  // namespace frame_test

namespace frame_test {
namespace {

// The story scene wants its save snapshot during a frame: the frame loop takes it after that
// frame's draw, with the page's text as its caption, and wants none afterwards.
TEST_F(FrameLoop, TheSaveSnapshotWantedInAFrameIsTakenAfterItsDraw) {
  // Scene state and snapshot are shared by the tests and not reset by the fixture, so the test
  // resets both before and after.
  tovrane::script::test::ResetSceneState();
  tovrane::script::test::ResetSaveSnapshot();
  tovrane::GetD3DApplication()->view_rect = {0, 0, 320, 180};
  TestProcess script("Script");
  // Runs during the process step, before the draw, so the request is already pending when the
  // frame reaches its drawing.
  script.on_advance = [](TestProcess*) {
    tovrane::script::scene_state().page_text = u"The lamps are lit.";
    tovrane::script::scene_state().snapshot_wanted = 1;
  };
  FrameAt(5.0);
  EXPECT_EQ(tovrane::script::scene_state().snapshot_wanted, 0);
  EXPECT_TRUE(tovrane::script::save_snapshot().snapshot);
  EXPECT_EQ(tovrane::script::save_snapshot().caption, u"The lamps are lit.");
  tovrane::script::test::ResetSaveSnapshot();
  tovrane::script::test::ResetSceneState();
}

// The thumbnail shows the scene alone: it is taken right after the top process's draw, before
// the sprites and menus go over it, and not while the system menu's frozen backdrop is on top.
TEST_F(FrameLoop, TheSaveThumbnailIsTakenRightAfterTheSceneAndNotUnderTheSystemMenu) {
  tovrane::shell::FrameEnvironment& env = tovrane::shell::GetFrameEnvironment();
  // The request stays on for both frames, so the missing capture in the second one is due to the
  // menu and not to a request that was used up.
  env.save_thumbnail_requested = [] { return true; };
  env.capture_save_thumbnail = [] { TheFakes().events.push_back({"capture", 0.0}); };
  // Stands in for the sprite drawing in the same event list, which lets one comparison fix the
  // capture's place between scene and sprites.
  env.draw_listed_sprites = [] { TheFakes().events.push_back({"sprites", 0.0}); };
  TestProcess script("Script");
  FrameAt(5.0);
  std::vector<std::string> order;
  for (const Event& e : TheFakes().events) order.push_back(e.what);
  EXPECT_EQ(order, (std::vector<std::string>{"advance Script", "draw Script", "capture", "sprites"}));
  TheFakes().events.clear();
  {
    // Lives in its own block, so the menu leaves the stack before the script beneath it.
    TestProcess menu("SystemMenu");
    FrameAt(5.1);
    for (const Event& e : TheFakes().events) EXPECT_NE(e.what, "capture");
  }
}

}  // namespace
}  // namespace frame_test

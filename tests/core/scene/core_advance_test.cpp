// A scene core's advance: the first step runs without time, settling passes run while a node
// asks for them, and activation changes make the next step inactive or lock input briefly.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "app/settings/settings_values.h"
#include "core/scene/scene_fixture.h"
#include "core/scene/system_menu_listeners.h"

namespace {

using tovrane::advancer::state_t;

class CoreAdvanceTest : public SceneTest {};

TEST_F(CoreAdvanceTest, TheFirstStepRunsWithoutTimeAndTheSecondWithTheRealTime) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  // Both calls pass the same 0.02, so the difference between the recorded steps comes from the
  // core alone.
  core->advance(&process, false, 0.02);
  core->advance(&process, false, 0.02);
  ASSERT_EQ(recorder->steps.size(), 2u);
  EXPECT_EQ(recorder->steps[0].frame_time, 0.0);
  EXPECT_EQ(recorder->steps[1].frame_time, 0.02);
  EXPECT_EQ(recorder->steps[1].delta, 0.02);
  EXPECT_TRUE(recorder->steps[1].running);
  EXPECT_TRUE(recorder->steps[1].on_top);
  EXPECT_TRUE(recorder->steps[1].focused);
  // The step points at the core's own input list, not at a copy.
  EXPECT_EQ(recorder->steps[1].inputs, &core->input_list());
}

TEST_F(CoreAdvanceTest, ANodeAskingForMorePassesKeepsTheFrameSettling) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process, false, 0.01);  // the first step runs without time
  // Drops the first step so that the indexes below count the passes of one frame only.
  recorder->steps.clear();
  int asks = 3;
  recorder->on_advance = [&](const state_t&) {
    // The count is tested before it goes down. The timed step and the first two settling passes
    // ask again, with 3, 2 and 1 left; the third pass finds 0 and stays silent, which makes four
    // steps in all.
    if (asks-- > 0) core->request_rerun();
  };
  core->advance(&process, false, 0.03);
  ASSERT_EQ(recorder->steps.size(), 4u);
  EXPECT_EQ(recorder->steps[0].delta, 0.03);
  for (std::size_t pass = 1; pass < 4; ++pass) {
    // DBL_MIN is the smallest normal positive double. Settling passes thus get a time above zero
    // that moves nothing visibly, and only the first pass carries the frame's 0.03.
    EXPECT_EQ(recorder->steps[pass].frame_time, DBL_MIN);
    EXPECT_EQ(recorder->steps[pass].delta, DBL_MIN);
  }
  EXPECT_FALSE(core->rerun_requested());
}

// Three causes are tried one at a time: a dead process, the shell's pause and a frozen call. Each
// leaves frame_time at 0.05 but sets delta to 0 and takes the focus away. Only the frozen step
// still counts as running.
TEST_F(CoreAdvanceTest, APausedOrDeadProcessGetsNoTime) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process, false, 0.01);  // the first step runs without time
  process.alive = 0;
  core->advance(&process, false, 0.05);
  process.alive = 1;
  tovrane::ShellState().pause = 1;
  core->advance(&process, false, 0.05);
  // The shell state is global, so the pause has to end before the frozen step, or that step would
  // have two causes.
  tovrane::ShellState().pause = 0;
  core->advance(&process, true, 0.05);  // frozen
  ASSERT_EQ(recorder->steps.size(), 4u);
  // Step 0 is the one without time, so the three stopped steps have the indexes 1 to 3.
  for (std::size_t step = 1; step < 4; ++step) {
    EXPECT_EQ(recorder->steps[step].frame_time, 0.05);
    EXPECT_EQ(recorder->steps[step].delta, 0.0);
    EXPECT_FALSE(recorder->steps[step].focused);
  }
  EXPECT_FALSE(recorder->steps[1].running);
  EXPECT_FALSE(recorder->steps[2].running);
  EXPECT_TRUE(recorder->steps[3].running);
  EXPECT_TRUE(recorder->steps[3].frozen);
}

TEST_F(CoreAdvanceTest, PauseInactiveStopsTheSceneWhileTheWindowIsInactive) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process, false, 0.01);  // the first step runs without time
  // Showing a second window moves the real activation away from the main window. The assertion
  // after it guards the test, since with the main window still active the setting would have
  // nothing to act on.
  const HWND other = test_support::CreateShownTestWindow(u"OtherWindow", 100, 100);  // takes the activation
  ASSERT_NE(GetActiveWindow(), main_window_);
  // With the setting at its default an inactive window does not stop the scene. This step shows
  // that the setting makes the difference, not the window alone.
  core->advance(&process, false, 0.01);
  EXPECT_TRUE(recorder->steps.back().running);
  tovrane::Settings().PauseInactive = 1;
  core->advance(&process, false, 0.01);
  EXPECT_FALSE(recorder->steps.back().running);
  EXPECT_EQ(recorder->steps.back().delta, 0.0);
  // The settings are global and would otherwise stop scenes in later tests.
  tovrane::Settings() = {};
  DestroyWindow(other);
}

TEST_F(CoreAdvanceTest, DeactivationMakesTheNextStepInactive) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process, false, 0.01);  // the first step runs without time
  EXPECT_TRUE(recorder->steps.back().active);
  // The message goes straight to the core while the window itself stays active, so the inactive
  // step comes from the message alone.
  EXPECT_TRUE(core->message(main_window_, WM_ACTIVATE, WA_INACTIVE));
  core->advance(&process, false, 0.01);
  EXPECT_FALSE(recorder->steps.back().active);
  core->advance(&process, false, 0.01);
  EXPECT_TRUE(recorder->steps.back().active);  // once only
}

TEST_F(CoreAdvanceTest, ReactivationBlocksInputForAQuarterSecond) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  NewSnapshot();
  core->advance(&process, false, 0.01);  // the first step runs without time
  // A step takes input only with a snapshot it has not seen yet. Without a new one before each
  // advance, a refusal would say nothing about the lock.
  NewSnapshot();
  core->advance(&process, false, 0.1);
  EXPECT_TRUE(recorder->steps.back().accepts_input);
  core->message(main_window_, WM_ACTIVATE, WA_ACTIVE);
  std::vector<bool> accepted;
  // A step is judged by the lock left when it begins, before its own time comes off. The third
  // step starts with 0.05 s left and is still refused; the fourth starts at -0.05 and takes input.
  for (int step = 0; step < 4; ++step) {
    NewSnapshot();
    core->advance(&process, false, 0.1);
    accepted.push_back(recorder->steps.back().accepts_input);
  }
  // Locked for 0.25 s of steps: 0.25 -> 0.15 -> 0.05 -> -0.05.
  EXPECT_EQ(accepted, (std::vector<bool>{false, false, false, true}));
}

TEST_F(CoreAdvanceTest, WithoutANewSnapshotAStepTakesNoInput) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  NewSnapshot();
  core->advance(&process, false, 0.01);  // the first step runs without time
  // The first advance has used up the snapshot, so this step is refused although no lock is
  // running.
  core->advance(&process, false, 0.1);  // the same snapshot again
  EXPECT_FALSE(recorder->steps.back().accepts_input);
}

TEST_F(CoreAdvanceTest, TopLevelMenusMakeTheSceneInactiveAndLockInputWhenTheLastCloses) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process, false, 0.01);  // the first step runs without time
  tovrane::notify_toplevel_listeners(true, false);
  core->advance(&process, false, 0.01);
  EXPECT_FALSE(recorder->steps.back().active);
  tovrane::notify_toplevel_listeners(false, false);
  // Read before any further advance, because each step's time would come off the lock.
  EXPECT_EQ(core->shared_state().input_lock, 0.25);
}

TEST_F(CoreAdvanceTest, AProcessBelowTheTopIsNotFocused) {
  test_process_t process("Scene");
  // Made after the scene's process and so above it on the stack. Losing the top costs the scene
  // its focus but not its time.
  test_process_t above("Script");
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process, false, 0.01);  // the first step runs without time
  core->advance(&process, false, 0.02);
  EXPECT_FALSE(recorder->steps.back().on_top);
  EXPECT_FALSE(recorder->steps.back().focused);
  EXPECT_EQ(recorder->steps.back().delta, 0.02);
}

TEST_F(CoreAdvanceTest, TimedEntriesCountDownAndGoAtTheAdvanceAfterRunningOut) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  auto object = std::make_shared<int>(5);
  const std::weak_ptr<int> watch = object;
  // The list becomes the only owner, so the weak pointer tells exactly when the entry is dropped.
  core->timed_list().push_back({0.05, std::move(object)});
  // The countdown takes the time passed in even at the first advance, whose node step gets none:
  // 0.05 goes to 0.02 here and to -0.01 at the next advance, which marks the entry.
  core->advance(&process, false, 0.03);
  EXPECT_FALSE(watch.expired());
  core->advance(&process, false, 0.03);  // runs out: NaN
  EXPECT_FALSE(watch.expired());
  // NaN equals nothing, itself included, so only isnan can find the mark. The entry still holds
  // its object at this point and goes one advance later.
  EXPECT_TRUE(std::isnan(core->timed_list().front().remaining));
  core->advance(&process, false, 0.03);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(core->timed_list().empty());
}

TEST_F(CoreAdvanceTest, TheGraveyardIsReleasedByTheNextAdvanceOnlyAfterAnAdvance) {
  test_process_t process("Scene");
  const auto core = MakeCore();
  auto parked = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = parked;
  // Marks the core as started. An advance releases the graveyard only if the one before it was not
  // followed by a draw, so this call is needed for the release below.
  core->advance(&process, false, 0.01);  // the first step runs without time
  core->graveyard().push_back(std::move(parked));
  core->advance(&process, false, 0.01);  // follows an advance without a draw
  EXPECT_TRUE(watch.expired());
}

}  // namespace

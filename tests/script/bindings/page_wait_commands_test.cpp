// The page, wait, skip and frame commands through their bindings: `_page` counts the page and sets
// its wait, `_wait` waits its seconds (1 ms while skipping, none without effects or in a replay) or
// answers whether a named object still moves, `_strict_wait` waits for a clock reading with its
// mode, `_skip` passes the scene and the process below it over a span (only counting it in a
// replay), `_frame` takes its names; odd numbers (NaN, huge) give clear values instead of undefined
// ones.
#include "script/bindings/page_wait_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "script/message/message_window.h"
#include "script/protocol/script_process.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/frame/system_flags.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_item.h"
#include "script/scene/objects/tween_runner.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/script_test_fixture.h"

namespace page_wait_commands_test {

using namespace tovrane::script;

namespace {

// Checks the timing commands by the wait values, flags and counters they store, without letting
// real time pass. Two tables of cases run the plain and the strict wait under combinations of
// effects, skipping and replay, each setting those switches before the call. The skip test goes
// further and follows the span into a model's reactions and into the process below the script.
// Settings, scene state, frame state and message windows are shared, so the fixture resets them
// around every test, and the parameterised fixtures inherit that.
class PageWaitCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::Settings() = {};
    test::ResetSceneState();
    test::ResetSceneFrame();
    test::ResetMessageWindows();
  }
  void TearDown() override {
    test::ResetMessageWindows();
    test::ResetSceneFrame();
    test::ResetSceneState();
    tovrane::Settings() = {};
    ScriptTest::TearDown();
  }
};

TEST_F(PageWaitCommandsTest, PageCountsAndWaits) {
  StartEngine();
  tovrane::Settings().TextSpeed = 12;
  // Seconds are stored as milliseconds: 1.25 becomes 1250.
  ASSERT_TRUE(Run("_page(3, 1.25, false)"));
  EXPECT_EQ(scene_state().page_count, 1);
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(scene_waits().wait_ms, 1250u);
  // The page is counted even when its first argument is NaN, and the huge wait is held at the
  // largest 32-bit unsigned value.
  ASSERT_TRUE(Run("_page(0/0, 1e300, false)"));
  EXPECT_EQ(scene_state().page_count, 2);
  EXPECT_EQ(scene_waits().wait_ms, 4294967295u);
  // A NaN wait becomes 0, replacing the huge value stored just before.
  ASSERT_TRUE(Run("_page(4, 0/0, false)"));
  EXPECT_EQ(scene_waits().wait_ms, 0u);
}

TEST_F(PageWaitCommandsTest, WaitAnswersAndWaits) {
  StartEngine();
  EXPECT_EQ(Evaluate("_wait('', 0.25, false)"), "0");
  EXPECT_EQ(scene_waits().wait_ms, 250u);
  // No object has this name, so the answer is 0 at once, whatever the seconds say.
  EXPECT_EQ(Evaluate("_wait('nothing', 2, false)"), "0");
  // NaN seconds store no wait, while true as the third argument sets the snapshot marker checked
  // below.
  EXPECT_EQ(Evaluate("_wait('', 0/0, true)"), "0");
  EXPECT_EQ(scene_waits().wait_ms, 0u);
  EXPECT_EQ(scene_state().snapshot_wait_marker, 1);
}

struct FrameWaitCase {
  const char* name;
  const char* call;
  // These are written to the settings and the scene state before the call is made.
  bool effects, skipping, replay;
  std::uint32_t wait_ms;
  double skipped;  // added to the replay's skipped time
};

class FrameWaitTest : public PageWaitCommandsTest, public ::testing::WithParamInterface<FrameWaitCase> {};

TEST_P(FrameWaitTest, AnEmptyNameSetsTheFrameWaitAndAnswersZero) {
  const FrameWaitCase& c = GetParam();
  StartEngine();
  tovrane::Settings().AdvEffectEnable = c.effects ? 1 : 0;
  scene_state().flags.MsgSkipFlag = c.skipping ? 1 : 0;
  scene_state().fast_forward = c.replay;
  // 77 is a leftover value, so rows that expect 0 prove that the command overwrote it.
  scene_waits().wait_ms = 77;
  EXPECT_EQ(Evaluate(c.call), "0");
  EXPECT_EQ(scene_waits().wait_ms, c.wait_ms);
  EXPECT_DOUBLE_EQ(scene_state().wait_total, c.skipped);
}

// Seconds are cut to whole milliseconds, so 0.0019 s, or 1.9 ms, stores 1. Skipping shortens a
// wait to 1 ms; in a replay that millisecond is also added to the skipped time as 0.001. The row
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Waits, FrameWaitTest,
    ::testing::Values(FrameWaitCase{"OneAndAHalfSeconds", "_wait('', 1.5, false)", true, false, false, 1500, 0.0},
                      FrameWaitCase{"NilIsTheEmptyName", "_wait(nil, 0.0019, false)", true, false, false, 1, 0.0},
                      FrameWaitCase{"SkippingWaitsOneMillisecond", "_wait('', 1.5, false)", true, true, false, 1, 0.0},
                      FrameWaitCase{"WithoutEffectsNone", "_wait('', 1.5, false)", false, false, false, 0, 0.0},
                      FrameWaitCase{"AReplayCountsItsMillisecondOfSkip", "_wait('', 1.5, false)", true, true, true, 1,
                                    0.001},
                      FrameWaitCase{"AReplayWithoutSkipNone", "_wait('', 1.5, false)", true, false, true, 0, 0.0},
                      FrameWaitCase{"NegativeIsNone", "_wait('', -2, false)", true, false, false, 0, 0.0},
                      FrameWaitCase{"HugeIsTheLongest", "_wait('', 1e300, false)", true, false, false, 4294967295u,
                                    0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The answers are 2 for an object with a running tween, 1 for one that is there but still, and 0
// when no object has the name.
TEST_F(PageWaitCommandsTest, ANamedWaitAnswersWhetherTheObjectStillMovesAndSetsNoWait) {
  StartEngine();
  test::ResetSceneObjects();
  // Model creation is replaced by a bare object, so no model files are needed. The replacement is
  // taken out again at the end of the test.
  test::SetModelDouble([](const std::u16string&, int) -> CL2DModel* { return new CL2DModel(); });
  auto* const moving = new CLayer();
  // The pending alpha tween is what makes this layer count as moving.
  moving->tweens.push_back(tween_make_int(TWEEN_ALPHA, 0, 1.0));
  scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, u"moving", moving, 0));
  SceneObject sprite = scene_object_entry_make(OBJECT_KIND_SPRITE, u"idle", nullptr, 110);
  // The sprite gets no tween, so it is found but at rest.
  sprite.sprite = new CSprite();
  scene_object_list().push_back(sprite);
  CL2DModel* const model = create_model_object(u"s_a", OBJECT_KIND_L2D_STAND, u"double", 0);
  ASSERT_NE(model, nullptr);
  model->tweens.push_back(tween_make_int(TWEEN_ALPHA, 0, 1.0));
  scene_waits().wait_ms = 77;
  EXPECT_EQ(Evaluate("_wait('moving', 1, false)"), "2");
  EXPECT_EQ(Evaluate("_wait('IDLE', 1, false)"), "1") << "names compare without case";
  EXPECT_EQ(Evaluate("_wait('s_a', 1, false)"), "2");
  EXPECT_EQ(Evaluate("_wait('nobody', 1, false)"), "0");
  EXPECT_EQ(Evaluate("_wait('mov', 1, false)"), "0") << "the whole name";
  // A wait on a named object leaves the frame wait alone, so the 77 set earlier is still there.
  EXPECT_EQ(scene_waits().wait_ms, 77u);
  clear_objects(nullptr);
  delete model;
  test::SetModelDouble(nullptr);
  test::ResetSceneObjects();
}

double g_clock = 0.0;

struct StrictWaitCase {
  const char* name;
  const char* call;
  bool effects, skipping, replay;
  // A reading of the scene clock, not a length of time; 0 means no wait.
  double until;
  // 1 is a strict wait in force, 0 one that is not strict, and -1 a strict call that ended up with
  // nothing to wait for.
  std::int32_t mode;
};

class StrictWaitTest : public PageWaitCommandsTest, public ::testing::WithParamInterface<StrictWaitCase> {};

TEST_P(StrictWaitTest, StoresTheClockWaitAndItsMode) {
  const StrictWaitCase& c = GetParam();
  StartEngine();
  // With the clock at 40, the 42 in the cases lies two seconds ahead, and the short wait while
  // skipping ends at 40.0001.
  g_clock = 40.0;
  test::scene_frame_doubles().clock = [] { return g_clock; };
  tovrane::Settings().AdvEffectEnable = c.effects ? 1 : 0;
  scene_state().flags.MsgSkipFlag = c.skipping ? 1 : 0;
  scene_state().fast_forward = c.replay;
  // None of the cases expects 7, so a mode the command failed to write would show.
  scene_state().flags.StrictWaitSkipped = 7;
  ASSERT_TRUE(Run(c.call));
  EXPECT_DOUBLE_EQ(scene_waits().strict_wait_until, c.until);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, c.mode);
  // System flag 22 must be set exactly when the mode is -1.
  EXPECT_EQ(get_system_flag(22), c.mode == -1);
}

// The rows also fix which switch wins. A replay cancels the wait even while skipping, and skipping
// gives its short wait even without effects. Zero, negative and NaN readings all store 0, and
// being strict they get mode -1.
INSTANTIATE_TEST_SUITE_P(
    Waits, StrictWaitTest,
    ::testing::Values(StrictWaitCase{"TwoSecondsFromNow", "_strict_wait(42, true)", true, false, false, 42.0, 1},
                      StrictWaitCase{"NotStrictHasMode0", "_strict_wait(42, false)", true, false, false, 42.0, 0},
                      StrictWaitCase{"StrictAtClockZeroHasModeMinus1", "_strict_wait(0, true)", true, false, false, 0.0,
                                     -1},
                      StrictWaitCase{"WithoutEffectsNone", "_strict_wait(42, true)", false, false, false, 0.0, -1},
                      StrictWaitCase{"SkippingWaitsAMoment", "_strict_wait(42, true)", true, true, false, 40.0001, 1},
                      StrictWaitCase{"SkippingWithoutEffectsToo", "_strict_wait(0, false)", false, true, false,
                                     40.0001, 0},
                      StrictWaitCase{"AReplayNone", "_strict_wait(42, true)", true, true, true, 0.0, -1},
                      StrictWaitCase{"BeforeTheClockStartIsNone", "_strict_wait(-3, true)", true, false, false, 0.0,
                                     -1},
                      StrictWaitCase{"NaNIsNone", "_strict_wait(0/0, true)", true, false, false, 0.0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The process below the script, counting the time it is advanced by.
class TimedProcess : public tovrane::CProcess {
 public:
  TimedProcess() : CProcess("Field") {}
  // Adds up the seconds instead of doing any work, so the test can read how far the process was
  // moved on.
  int advance(const double seconds) override {
    advanced += seconds;
    return 1;
  }
  double advanced = 0.0;
};

TEST_F(PageWaitCommandsTest, SkipPassesTheSceneOverTheSpan) {
  StartEngine();
  test::ResetSceneObjects();
  test::ResetObjectCommands();
  test::SetModelDouble([](const std::u16string&, int) -> CL2DModel* { return new CL2DModel(); });
  auto& input = test::reaction_input_doubles();
  // Both coordinates are set to 0 and the comma expression then returns true, so the pointer
  // counts as available.
  input.pointer = [](float* x, float* y) { return *x = *y = 0.0f, true; };
  // With no click and nothing busy, a motion that starts can only come from the time that was
  // passed.
  input.clicked = input.busy = [] { return false; };
  CL2DModel* const model = create_model_object(u"s_a", OBJECT_KIND_L2D_STAND, u"double", 0);
  ASSERT_NE(model, nullptr);
  // Arranges for the model to start Idle by itself after 0.5 seconds without input.
  l2d_free_command(0.5, "Idle", u"", u"s_a");
  {
    // The order of these two declarations matters: the process made first lies below the script
    // process made after it. At the end of the block they are destroyed in reverse, before the
    // shared state is cleaned up.
    TimedProcess below;
    const tovrane::CProcess script(CScriptProcess::kName);  // passed over
    ASSERT_TRUE(Run("_skip(0.25)"));
    EXPECT_EQ(model->motion_group, "") << "a quarter of the idle interval";
    EXPECT_DOUBLE_EQ(below.advanced, 0.25);
    // The two spans add up, 0.25 + 0.25 = 0.5, which reaches the interval set above and starts the
    // motion.
    ASSERT_TRUE(Run("_skip(0.25)"));
    EXPECT_EQ(model->motion_group, "Idle") << "the models' reactions count the skipped span";
    EXPECT_DOUBLE_EQ(below.advanced, 0.5) << "the process below the script passes over it too";

    // Cleared so that the check after the replay calls can show that no motion was started.
    model->motion_group.clear();
    scene_state().fast_forward = true;
    ASSERT_TRUE(Run("_skip(2)"));
    // NaN adds nothing to the skipped time, so the total stays at the 2.0 from the call before.
    ASSERT_TRUE(Run("_skip(0/0)"));
    EXPECT_DOUBLE_EQ(scene_state().wait_total, 2.0) << "a replay only counts the span";
    EXPECT_EQ(model->motion_group, "");
    EXPECT_DOUBLE_EQ(below.advanced, 0.5);
    scene_state().fast_forward = false;
    // Back outside a replay, a negative and a huge span only have to return without a script
    // error.
    ASSERT_TRUE(Run("_skip(-1)"));
    ASSERT_TRUE(Run("_skip(1e300)"));
  }
  // The input functions are shared by all tests, so they are emptied again here.
  input = {};
  clear_objects(nullptr);
  delete model;
  test::SetModelDouble(nullptr);
  test::ResetObjectCommands();
  test::ResetSceneObjects();
}

TEST_F(PageWaitCommandsTest, FrameTakesBothNames) {
  StartEngine();
  // The first name goes to the window's frame and the second to its background.
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  EXPECT_EQ(current_message_window().frame_name, u"plain");
  EXPECT_EQ(current_message_window().background_name, u"Back.png");
}

TEST_F(PageWaitCommandsTest, FrameWithTheSameNamesChangesNothingUnlessForced) {
  StartEngine();
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  // A value written by hand as a marker: it survives if the next call does nothing, and turns into
  // -1 once the window is placed again.
  current_message_window().explicit_x = 40;
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  EXPECT_EQ(current_message_window().explicit_x, 40);
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', true)"));
  EXPECT_EQ(current_message_window().explicit_x, -1) << "forced: the window is placed and built again";
}

}  // namespace

}  // namespace page_wait_commands_test

// The script entry points, the settle step and the skip to the next choice on small fixture
// scripts whose loop function runs a step the test gives; the scene's objects are counted through
// the model runtime's runner.
#include "script/scene/entry/entry_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process/process.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/message/scene_calls.h"
#include "script/message/message_window.h"
#include "script/protocol/script_process.h"
#include "script/protocol/script_stack.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/scene/entry/story_reset.h"
#include "script/scene/objects/tween_item.h"
#include "script/save/load_markers.h"
#include "script/save/scene_calls.h"
#include "script/script_test_fixture.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/variables/script_variables.h"

namespace entry_points_test {

using namespace tovrane::script;

namespace {

// The counter `steps` starts at 0 here because `Steps()` turns its text into a number: on an
// undefined global `Evaluate` answers "nil", and `std::stoi` throws on that.
constexpr const char* kEntryGlobal = R"(
function reload() end
function init() end
function initialized() end
steps = 0
)";

// The story's loop counts its steps and runs `step_action` when the test defined one.
constexpr const char* kStory = R"(
function _story_jump_(label) jumped = label end
function _story_exist_(label) return true end
function _story_loop_(label)
  steps = steps + 1
  if step_action then step_action(steps) end
  return nil
end
)";

// The start script records its label in `entered` and the story in `jumped`, so a test can tell
// which of the two was entered. Its loop leaves `steps` alone.
constexpr const char* kStart = R"(
function _start_jump_(label) entered = label end
function _start_exist_(label) return true end
function _start_loop_(label) return nil end
)";

// One entry for each update of the scene's objects, holding the seconds it was given: the size
// counts the updates and the values show their length.
std::vector<double> object_steps;

// queue_tween(seconds): a tween item of that duration, whose making adds to the waiting time.
int QueueTween(lua_State* state) {
  // The item is gone when this function returns, but the time queued by its constructor stays
  // behind, and that is what a settle step waits for.
  const TweenItem item(0, TweenOperand{}, 0.0f, lua_tonumber(state, 1), u"");
  (void)item;
  return 0;
}
// stop_here(): what a choice does while the scene skips ahead.
int StopHere(lua_State*) {
  // The flag does not cut the running Lua step short. Raised in step 5, it lets that step finish
  // and the skip ends with `steps` at 5.
  scene_state().skip_stop = true;
  return 0;
}

// Tests here drive the real entry points on scripts written by `SetUp`. Scene state lives in
// globals shared by the whole test program, so it is reset both before and after each test.
class EntryPointsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    test::ResetSceneState();
    test::ResetSceneObjects();
    test::ResetSceneFrame();
    test::ResetMessageWindows();
    test::ResetLoadMarkers();
    test::message_doubles() = {};
    system_menu_calls() = {};
    object_steps.clear();
    // The runners are copied before the next lines replace them, so that `TearDown` can put back
    // exactly what was installed.
    saved_runners_ = test::object_runner_doubles();
    test::object_runner_doubles().lip_sync_step = [](double) {};
    // Takes the place of the model runtime's step: it only records the time, which lets thousands
    // of updates run without drawing anything.
    test::object_runner_doubles().model_runtime_step = [](const double dt) { object_steps.push_back(dt); };
    WriteScript("_global", kEntryGlobal);
    WriteScript("story", kStory);
    WriteScript("start", kStart);
  }
  void TearDown() override {
    test::object_runner_doubles() = saved_runners_;
    test::message_doubles() = {};
    system_menu_calls() = {};
    test::ResetLoadMarkers();
    test::ResetSceneFrame();
    test::ResetMessageWindows();
    test::ResetSceneState();
    // The skip tests set a volume limit; without this reset it could carry over into the next
    // test.
    test::ResetPendingVolumeLimit();
    ScriptTest::TearDown();
  }

  // The engine with the test's functions, and the story entered at "top".
  static void EnterStory() {
    // The order matters: the functions are registered in the Lua state the engine owns, and must
    // be there before a step calls them. A restart makes a new engine, in which they would have to
    // be registered again.
    StartEngine();
    lua_register(GetScriptState(), "queue_tween", QueueTween);
    lua_register(GetScriptState(), "stop_here", StopHere);
    ASSERT_TRUE(exec_script_label(u"story", "top"));
  }
  // Reads the Lua counter rather than a C++ one, so it counts loop calls that really ran in the
  // current engine.
  static int Steps() { return std::stoi(Evaluate("steps")); }

  test::ObjectRunnerDoubles saved_runners_{};
};

TEST_F(EntryPointsTest, ExecOfTheTopScriptWithAnEmptyStackAnswersFalseAndLogsNothing) {
  const std::string before = LogText();
  // A null name stands for the script on top of the stack, and here there is none.
  EXPECT_FALSE(exec_script_label(nullptr, "top"));
  EXPECT_EQ(LogText(), before);
  ASSERT_NE(GetScriptEngine(), nullptr) << "the entry point makes the engine first";
}

TEST_F(EntryPointsTest, ExecAndCallByNameAndOfTheTopScript) {
  EnterStory();
  EXPECT_EQ(Evaluate("jumped"), "top");
  // With a null name the story is entered again at another label; `jumped` changes from "top" to
  // "again".
  EXPECT_TRUE(exec_script_label(nullptr, "again"));
  EXPECT_EQ(Evaluate("jumped"), "again");
  EXPECT_TRUE(call_script_label(u"start", "gallery"));
  EXPECT_EQ(Evaluate("entered"), "gallery");
  // Index 0 is the top of the stack. A call puts the start script above the story, which stays at
  // index 1 to be returned to.
  EXPECT_EQ(ScriptNameAt(0), u"start");
  EXPECT_EQ(ScriptNameAt(1), u"story");
}

TEST_F(EntryPointsTest, CallOfAMissingScriptAnswersFalse) {
  EnterStory();
  EXPECT_FALSE(call_script_label(u"nowhere", "top"));
  // A failed call must leave the stack as it was: the story on top and nothing below it.
  EXPECT_EQ(ScriptNameAt(0), u"story");
  EXPECT_FALSE(ScriptNameAt(1));
}

TEST_F(EntryPointsTest, RestartRunsTheStartScriptsRestartLabelAfterAFullReset) {
  EnterStory();
  // A Lua global that no script defines marks the old engine: it can only read as nil again if the
  // whole Lua state was replaced.
  ASSERT_TRUE(Run("left_over = 1"));
  scene_state().page_count = 4;
  scene_state().flags.DisableInput = 1;
  restart_script();
  EXPECT_EQ(Evaluate("entered"), "restart");
  EXPECT_EQ(Evaluate("left_over"), "nil") << "a new engine";
  EXPECT_EQ(ScriptNameAt(0), u"start");
  EXPECT_FALSE(ScriptNameAt(1));
  EXPECT_EQ(scene_state().page_count, 0);
  EXPECT_EQ(scene_state().flags.DisableInput, 0);
}

TEST_F(EntryPointsTest, FromStartScriptRestartsFromTheFramesTail) {
  EnterStory();
  // The loop function asks for the restart while it is itself running. One advance of the process
  // is enough: afterwards the start script stands at "restart" and the request is cleared, so it
  // is not carried out twice.
  ASSERT_TRUE(Run("function step_action(n) _FromStartScript() end"));
  CScriptProcess* const process = static_cast<CScriptProcess*>(tovrane::FindProcess(CScriptProcess::kName));
  ASSERT_NE(process, nullptr);
  process->advance(1.0 / 60.0);
  EXPECT_EQ(Evaluate("entered"), "restart");
  EXPECT_FALSE(scene_waits().restart_request);
  EXPECT_EQ(ScriptNameAt(0), u"start");
}

TEST_F(EntryPointsTest, ASettleStepRunsOneScriptStepAndUpdatesByTheQueuedTime) {
  EnterStory();
  // With 0.25 s queued the objects are updated three times by 0.1 s: 0.2 s is not enough and 0.3 s
  // passes it. Each update is a full 0.1 s, with no shorter last one.
  ASSERT_TRUE(Run("function step_action(n) queue_tween(0.25) end"));
  scene_state().flags.MsgAutoMode = 1;
  scene_state().flags.MsgSkipMode = 1;
  settle_scene();
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(object_steps, (std::vector<double>{0.1, 0.1, 0.1}));
  EXPECT_EQ(scene_state().flags.MsgAutoMode, 0);
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 0);
}

TEST_F(EntryPointsTest, ASettleStepWithAnEndlessWaitStopsAtItsLimit) {
  EnterStory();
  // A wait of 1e300 s would never be used up in steps of 0.1 s. The limit ends it after 36001
  // updates, about an hour of scene time.
  ASSERT_TRUE(Run("function step_action(n) queue_tween(1e300) end"));
  settle_scene();
  EXPECT_EQ(object_steps.size(), 36001u);
}

TEST_F(EntryPointsTest, ASettleStepEndsAnOpenPageWaitAndClosesTheWindowAtOnce) {
  EnterStory();
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  // Everything a page leaves open is set by hand: the page wait, a timed wait, a strict wait with
  // its end time, and a window with a running page counter.
  waits.page_wait = 1;
  waits.wait_ms = 500;
  s.flags.StrictWaitSkipped = 1;
  waits.strict_wait_until = 9.0;
  current_message_window().state = 2;
  current_message_window().page_counter = 3;
  settle_scene();
  EXPECT_EQ(waits.page_wait, 0);
  EXPECT_EQ(waits.wait_ms, 0u);
  // A strict wait marker that was set goes to -1, not to 0, so a wait that was cut short can be
  // told from one that never ran.
  EXPECT_EQ(s.flags.StrictWaitSkipped, -1);
  EXPECT_EQ(waits.strict_wait_until, 0.0);
  EXPECT_EQ(current_message_window().page_counter, -1);
  EXPECT_EQ(current_message_window().state, 0);
  // No time is queued, yet one update still runs. The window goes from state 2 to 0 within that
  // single update.
  EXPECT_EQ(object_steps.size(), 1u);
}

TEST_F(EntryPointsTest, InTwoWindowModeTheOtherWindowsPageEnds) {
  EnterStory();
  scene_waits().page_wait = 1;
  scene_state().flags.MultiMsg = 1;
  // Both windows start with page counter 2, so the checks show that only window 1 is ended while
  // window 0 keeps its counter and state.
  message_windows()[0].state = 2;
  message_windows()[0].page_counter = 2;
  message_windows()[1].page_counter = 2;
  settle_scene();
  EXPECT_EQ(message_windows()[1].page_counter, -1);
  EXPECT_EQ(message_windows()[0].page_counter, 2);
  EXPECT_EQ(message_windows()[0].state, 2);
}

TEST_F(EntryPointsTest, TheSkipRunsSilentlyUntilAChoiceStopsIt) {
  EnterStory();
  // A limit other than the silent one, so the check after the skip proves that the earlier value
  // was put back.
  DSSound_SetVolumeLimit(-300);
  ASSERT_TRUE(Run("function step_action(n) if n == 5 then stop_here() end end"));
  bool silent = false;
  // A lambda passed as a Lua C function cannot capture, so it reaches the local `silent` through
  // this static pointer. It is assigned separately because a static's initialiser runs only once.
  static bool* seen_silent;
  seen_silent = &silent;
  // Each step overwrites the result, so the value checked at the end is that of step 5, the last
  // one before the skip ends.
  lua_register(GetScriptState(), "check_silent", [](lua_State*) {
    *seen_silent = DSSound_VolumeLimit() == -10000 && scene_state().fast_forward && scene_state().skip_ahead;
    return 0;
  });
  ASSERT_TRUE(Run("function step_action(n) check_silent() if n == 5 then stop_here() end end"));
  EXPECT_TRUE(skip_to_next_choice());
  EXPECT_EQ(Steps(), 5);
  EXPECT_TRUE(silent);
  EXPECT_EQ(DSSound_VolumeLimit(), -300);
  EXPECT_FALSE(scene_state().fast_forward);
  EXPECT_FALSE(scene_state().skip_ahead);
}

TEST_F(EntryPointsTest, MusicPlaysOnThroughASkipWithoutMusicCommands) {
  EnterStory();
  set_script_var("MusicNo", 5);
  ASSERT_TRUE(Run("function step_action(n) if n == 3 then stop_here() end end"));
  EXPECT_TRUE(skip_to_next_choice());
  EXPECT_EQ(get_script_var("MusicNo"), 5);
}

TEST_F(EntryPointsTest, MusicSetDuringASkipStartsAtItsEnd) {
  EnterStory();
  set_script_var("MusicNo", 5);
  // The music command comes in step 2 and the stop in step 3, so the skip still has a step to run
  // after the command. At the end both the variable and the playing path must name track 7.
  ASSERT_TRUE(Run("function step_action(n) if n == 2 then _playmusic(7, 0, 100) end "
                  "if n == 3 then stop_here() end end"));
  EXPECT_TRUE(skip_to_next_choice());
  EXPECT_EQ(get_script_var("MusicNo"), 7);
  EXPECT_NE(std::u16string(music_path()).find(u"bgm07"), std::u16string::npos);
}

TEST_F(EntryPointsTest, AStoryThatNeverStopsEndsTheSkipAfterItsLimit) {
  EnterStory();
  // No `step_action` is defined, so no step shows a page or raises the stop flag. The skip still
  // answers true; the limit shows only in the step count and the single log line.
  EXPECT_TRUE(skip_to_next_choice());
  EXPECT_EQ(Steps(), 10000);
  EXPECT_EQ(LogCount("no page in 10000 steps"), 1u);
}

// Each refusal leaves the script unstepped.
struct Refusal {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits or underscores.
  const char* name;
  // Sets up one refusal condition, after the story is entered. Being a plain function pointer, it
  // takes only lambdas without captures.
  void (*arrange)();
};

class SkipRefusalTest : public EntryPointsTest, public testing::WithParamInterface<Refusal> {};

TEST_P(SkipRefusalTest, TheSkipIsRefused) {
  EnterStory();
  GetParam().arrange();
  EXPECT_FALSE(skip_to_next_choice());
  EXPECT_EQ(Steps(), 0);
  EXPECT_FALSE(scene_state().fast_forward);
}

// Each row runs as a test of its own with a fresh `SetUp`, so a refusal can only come from that
// row's condition.
INSTANTIATE_TEST_SUITE_P(
    Conditions, SkipRefusalTest,
    testing::Values(Refusal{"TopLevelMenuOpen", [] { system_menu_calls().top_menu_open = [] { return true; }; }},
                    Refusal{"InputDisabled", [] { scene_state().flags.DisableInput = 1; }},
                    Refusal{"SkipToChoiceDisabled", [] { scene_state().flags.DisableSelSkip = 1; }},
                    Refusal{"CurtainRunning", [] { scene_waits().curtain_time = 0.5; }},
                    Refusal{"LinkPending", [] { scene_waits().link_hold = 1; }},
                    Refusal{"AnotherProcessOnTop", [] { new tovrane::CProcess("Battle"); }},
                    Refusal{"MessageTyping", [] { message_typing_state().timed_texts.push_back({}); }}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(EntryPointsTest, WithoutAScriptStackThereIsNothingToSkipOrReplay) {
  StartEngine();
  EXPECT_FALSE(skip_to_next_choice());
  // A count of 3 is needed for the refusal to mean something: with 0 the replay answers true, as
  // the next test shows, having nothing to run.
  scene_state().page_count = 3;
  EXPECT_FALSE(replay_after_load());
}

TEST_F(EntryPointsTest, ASavedCountOfZeroReplaysNothing) {
  EnterStory();
  scene_state().page_count = 0;
  EXPECT_TRUE(replay_after_load());
  EXPECT_EQ(Steps(), 0);
}

}  // namespace

}  // namespace entry_points_test

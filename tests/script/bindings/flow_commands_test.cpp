// The story-flow commands through their bindings: branches to one of sixteen scripts, the saved
// label boxed for Lua, the replay's end, the curtain over the screen's margins, labels of the
// running and of other scripts, and the choice and save point commands as the flow meets them (a
// replay's recorded answers, a save point in a called script).
#include "script/bindings/flow_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/variables/script_variables.h"

namespace flow_commands_test {

using namespace tovrane::script;

namespace {

// A script that says where it was entered.
std::string Announcing(const std::string& name) {
  // For "b" this defines `_b_jump_`, `_b_exist_` and `_b_loop_`. The jump prints the label in
  // brackets, so an entry at the start shows up in the log as "b entered at []". Every such script
  // knows the label "top", but only its own "_own" label, which lets a test tell which script was
  // asked.
  return "function _" + name + "_jump_(label) print('" + name + " entered at [' .. label .. ']') end\n" +
         "function _" + name + "_exist_(label) return label == 'top' or label == '" + name + "_own' end\n" +
         "function _" + name + "_loop_(label) return nil end\n";
}

// The Lua call of `name` with the leading arguments and nil for the rest of `count` texts.
std::string WithTexts(const std::string& name, const std::string& leading, const std::vector<std::string>& texts,
                      const std::size_t count = 16) {
  // Every text is added with a comma before it, so `leading` must not be empty. With "16" and the
  // texts a and b the result is `_branch(16, 'a', 'b', nil, ...)` with fourteen nils. Texts are
  // quoted as they are, so they must not contain a quote or a backslash.
  std::string call = name + "(" + leading;
  for (std::size_t i = 0; i < count; ++i) call += ", " + (i < texts.size() ? "'" + texts[i] + "'" : std::string("nil"));
  return call + ")";
}

// The scene state and the script variables outlive a test, so both are reset before and after it.
// The four scripts are written before any engine runs; each test starts the engine itself, because
// one of them needs to ask without it.
class FlowCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    test::ResetSceneState();
    clear_script_vars();
    for (const char* name : {"main", "a", "b", "c"}) WriteScript(name, Announcing(name));
  }
  void TearDown() override {
    clear_script_vars();
    test::ResetSceneState();
    ScriptTest::TearDown();
  }
  // The engine with "main" running at "top".
  static void EnterMain() {
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    StartEngine();
    ASSERT_TRUE(ExecScript(ScriptPath(u"main"), "top"));
  }
};

TEST_F(FlowCommandsTest, BranchContinuesInTheChosenScriptFromItsStart) {
  ASSERT_NO_FATAL_FAILURE(EnterMain());
  // The number is cut to 1 and counts from zero, so the second name is taken.
  ASSERT_TRUE(Run(WithTexts("_branch", "1.9", {"a", "b", "c"})));
  EXPECT_EQ(ScriptNameAt(0), u"b");
  EXPECT_EQ(ScriptLabelAt(0), "");
  EXPECT_FALSE(ScriptNameAt(1).has_value()) << "the running script was replaced, not called";
  EXPECT_EQ(LogCount("b entered at []"), 1u);
}

TEST_F(FlowCommandsTest, BranchOutsideItsSixteenNamesOrToNoNameOnlyLogs) {
  ASSERT_NO_FATAL_FAILURE(EnterMain());
  // Valid numbers are 0 to 15, so 16 is the first one too high. NaN turns into the lowest 32-bit
  // integer, which is why the log shows -2147483648.
  ASSERT_TRUE(Run(WithTexts("_branch", "16", {"a", "b"})));
  ASSERT_TRUE(Run(WithTexts("_branch", "-1", {"a", "b"})));
  ASSERT_TRUE(Run(WithTexts("_branch", "0/0", {"a", "b"})));
  EXPECT_EQ(LogCount("Branch(16): error no. (16)"), 1u);
  EXPECT_EQ(LogCount("Branch(16): error no. (-1)"), 1u);
  EXPECT_EQ(LogCount("Branch(16): error no. (-2147483648)"), 1u);
  // Number 3 picks an empty name and number 5 a nil one. Both are in range, yet neither may
  // replace the running script.
  ASSERT_TRUE(Run(WithTexts("_branch", "3", {"a", "b", "c", ""})));
  ASSERT_TRUE(Run(WithTexts("_branch", "5", {"a", "b", "c"})));
  EXPECT_EQ(ScriptNameAt(0), u"main");
  EXPECT_EQ(LogCount(" entered at "), 1u) << "only main was entered";
}

// The text a "const" box holds.
std::string BoxedText(const std::string& expression) {
  // Runs the expression in the engine's own Lua state and reads the result only after checking its
  // type, since the cast would otherwise read a foreign pointer. The text is copied before the
  // stack is cut back, because the box may be collected once nothing refers to it. Cutting back to
  // the old top also removes an error message if loading or running fails. "(no box)" keeps a
  // failure apart from a box with an empty text.
  lua_State* const state = GetScriptState();
  const int top = lua_gettop(state);
  std::string text = "(no box)";
  if (luaL_loadstring(state, ("return " + expression).c_str()) == 0 && lua_pcall(state, 0, 1, 0) == 0) {
    tolua_Error error{};
    if (tolua_isusertype(state, -1, "const", 0, &error))
      text = static_cast<const char*>(tolua_tousertype(state, -1, nullptr));
  }
  lua_settop(state, top);
  return text;
}

TEST_F(FlowCommandsTest, TheSavedLabelComesBoxedForLuaAndOnlyATopLevelSavePointChangesIt) {
  ASSERT_NO_FATAL_FAILURE(EnterMain());
  EXPECT_EQ(Evaluate("type(_saved_label())"), "userdata");
  EXPECT_EQ(Evaluate("tolua.type(_saved_label())"), "const");
  EXPECT_EQ(BoxedText("_saved_label()"), "") << "none saved yet";
  ASSERT_TRUE(Run("_save('Harbour', 'harbour', false)"));
  EXPECT_EQ(BoxedText("_saved_label()"), "harbour");
  EXPECT_EQ(Evaluate("_saved_label() == _saved_label()"), "false") << "a new box every time";
  // Drops a hundred boxes and forces a full collection, so that releasing them is exercised while
  // the engine is running.
  ASSERT_TRUE(Run("for i = 1, 100 do local box = _saved_label() end collectgarbage()"));

  // Two saves that must leave the label alone: one during a replay, and one in a called script,
  // where the stack is two deep. The second also logs a warning naming the script and its caller.
  scene_state().fast_forward = true;
  ASSERT_TRUE(Run("_save('Replayed', 'replayed', false)"));
  scene_state().fast_forward = false;
  ASSERT_TRUE(CallScript(ScriptPath(u"a"), "top", u""));
  ASSERT_TRUE(Run("_save('Nested', 'nested', false)"));
  EXPECT_EQ(BoxedText("_saved_label()"), "harbour");
  EXPECT_EQ(LogCount("Save: warning. save nest(2) \"a\" [top]"), 1u);
  EXPECT_EQ(LogCount("                     caller \"main\" [top]"), 1u);
}

// During a replay the count becomes the larger of itself and the target: 2 rises to 5, while 7
// stays. Outside a replay the target is ignored.
TEST_F(FlowCommandsTest, AbortingASavePointRaisesAReplaysPageCountToItsTarget) {
  StartEngine();
  StorySceneState& s = scene_state();
  s.page_count = 2;
  s.replay_target = 5;
  ASSERT_TRUE(Run("_abort_save_point()"));
  EXPECT_EQ(s.page_count, 2) << "no replay";
  s.fast_forward = true;
  ASSERT_TRUE(Run("_abort_save_point()"));
  EXPECT_EQ(s.page_count, 5);
  s.page_count = 7;
  ASSERT_TRUE(Run("_abort_save_point()"));
  EXPECT_EQ(s.page_count, 7) << "never lowered";
}

// Adds the Direct3D application, whose view rectangle decides whether the screen has margins. Page
// waits and skip flags start at 1, so a test can see that the curtain cleared them. The skip
// setting is shared by the whole program and is put back to 0 afterwards.
class CurtainTest : public FlowCommandsTest {
 protected:
  void SetUp() override {
    FlowCommandsTest::SetUp();
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
    StartEngine();
    scene_waits().page_wait = scene_waits().page_wait_pending = 1;
    scene_state().flags.MsgSkipMode = scene_state().flags.MsgSkipFlag = 1;
  }
  void TearDown() override {
    tovrane::Settings().MsgSkipLowCancel = 0;
    tovrane::D3DApplication::Destroy();
    FlowCommandsTest::TearDown();
  }
  static void Margins(const RECT view) { tovrane::GetD3DApplication()->view_rect = view; }
  static void ExpectPageWaitsAndSkipOff() {
    EXPECT_EQ(scene_waits().page_wait, 0);
    EXPECT_EQ(scene_waits().page_wait_pending, 0);
    EXPECT_EQ(scene_state().flags.MsgSkipMode, 0);
    EXPECT_EQ(scene_state().flags.MsgSkipFlag, 0);
  }
};

TEST_F(CurtainTest, OnAScreenWithMarginsItClosesOverTheSecondsOrHalfASecond) {
  // The rectangle gives left, top, right and bottom. On a 1280 x 720 screen this one leaves 160
  // pixels free on either side, and the next one 90 above and below. A negative time is replaced
  // by 0.5 s, while 2 is taken as it is.
  Margins({160, 0, 1120, 720});
  ASSERT_TRUE(Run("_curtain(true, -1)"));
  EXPECT_TRUE(scene_waits().curtain_closing);
  EXPECT_EQ(scene_waits().curtain_time, 0.5);
  ExpectPageWaitsAndSkipOff();
  Margins({0, 90, 1280, 630});
  ASSERT_TRUE(Run("_curtain(false, 2)"));
  EXPECT_FALSE(scene_waits().curtain_closing);
  EXPECT_EQ(scene_waits().curtain_time, 2.0);
  ASSERT_TRUE(Run("_curtain(nil, 0/0)"));
  EXPECT_EQ(scene_waits().curtain_time, 0.5) << "not a number counts as no time given";
}

// The view fills the screen, so there is nothing to cover: the direction and the time keep their
// initial values even though a closing curtain of 1 s was asked for.
TEST_F(CurtainTest, WithoutMarginsItOnlyEndsThePageWaitsAndTheSkip) {
  Margins({0, 0, 1280, 720});
  ASSERT_TRUE(Run("_curtain(true, 1)"));
  EXPECT_FALSE(scene_waits().curtain_closing);
  EXPECT_EQ(scene_waits().curtain_time, 0.0);
  ExpectPageWaitsAndSkipOff();
}

// With MsgSkipLowCancel set, the curtain still ends the page wait but leaves both skip flags at 1.
TEST_F(CurtainTest, ASkipHeldThroughChoicesStaysOn) {
  Margins({0, 0, 1280, 720});
  tovrane::Settings().MsgSkipLowCancel = 1;
  ASSERT_TRUE(Run("_curtain(true, 1)"));
  EXPECT_EQ(scene_waits().page_wait, 0);
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
  EXPECT_EQ(scene_state().flags.MsgSkipFlag, 1);
}

TEST_F(FlowCommandsTest, LabelsAreLookedUpInTheNamedScriptOrTheRunningOne) {
  EXPECT_FALSE(flow_cmd_is_exist_label("top", "")) << "no engine";
  ASSERT_NO_FATAL_FAILURE(EnterMain());
  // An empty name, '*any' and nil all ask the running script, and only main knows 'main_own'.
  // Asking b for the same label gives false, so a given name really replaces the running script.
  EXPECT_EQ(Evaluate("_is_exist_label('main_own', '')"), "true");
  EXPECT_EQ(Evaluate("_is_exist_label('main_own', '*any')"), "true");
  EXPECT_EQ(Evaluate("_is_exist_label('main_own', nil)"), "true");
  EXPECT_EQ(Evaluate("_is_exist_label('b_own', 'b')"), "true");
  EXPECT_EQ(Evaluate("_is_exist_label('main_own', 'b')"), "false");
  // Every script written here knows 'top', so false can only come from the script not being there.
  EXPECT_EQ(Evaluate("_is_exist_label('top', 'missing')"), "false");
  EXPECT_EQ(Evaluate("_is_exist_label(nil, 'b')"), "false");
}

TEST_F(FlowCommandsTest, AReplayedChoiceTakesTheRecordedAnswersAndLogsWhenTheyRunOut) {
  StartEngine();
  scene_state().fast_forward = true;
  // Each pair holds the values for Result and Code, used up from the front, one pair per choice.
  // The third choice finds none left: it logs the error with its own number 7, leaves both
  // variables as they were and does not fail the script.
  scene_state().link_choices = {{1, 10}, {0, 20}};
  const std::string select = WithTexts("_select", "7, false, 0", {"$cursor"});
  ASSERT_TRUE(Run(select));
  EXPECT_EQ(get_script_var("Result"), 1);
  EXPECT_EQ(get_script_var("Code"), 10);
  ASSERT_TRUE(Run(select));
  EXPECT_EQ(get_script_var("Result"), 0);
  EXPECT_EQ(get_script_var("Code"), 20);
  ASSERT_TRUE(Run(select));
  EXPECT_EQ(get_script_var("Result"), 0) << "kept";
  EXPECT_EQ(get_script_var("Code"), 20) << "kept";
  EXPECT_EQ(LogCount("Script Loading Error. select(7)"), 1u);
}

}  // namespace

}  // namespace flow_commands_test

// The system flags: one table of set results, side effects, reads and resets; the skip toggle;
// the flags kept outside the scene (settings, the shell's frame switches, the log switch).
#include "script/scene/frame/system_flags.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/log.h"

namespace system_flags_test {

using namespace tovrane::script;

namespace {

class SystemFlagsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    tovrane::ShellState().skip_draw = tovrane::ShellState().extra_frame = 0;
  }
  void TearDown() override {
    tovrane::script::test::ResetSceneState();
    // Settings, log switch and shell switches are global and not part of the scene state, so
    // resetting the scene does not undo what a test did to them.
    tovrane::Settings() = {};
    SetLogSwitch(1);
    tovrane::ShellState().skip_draw = tovrane::ShellState().extra_frame = 0;
    ScriptTest::TearDown();
  }
};

struct PlainCase {
  int number;
  // What the flag reads after a reset; true only for 0, 2 and 26.
  bool reset_value;
};

class PlainFlagTest : public SystemFlagsTest, public ::testing::WithParamInterface<PlainCase> {};

// Every plain flag: set answers the old value, get reads it, reset puts the reset value back.
TEST_P(PlainFlagTest, SetGetReset) {
  const int n = GetParam().number;
  // Brings the flag to a known state first, so that the old value answered by the next call is
  // certain to be false.
  set_system_flag(n, false);
  EXPECT_FALSE(set_system_flag(n, true));
  EXPECT_TRUE(get_system_flag(n));
  // Setting a flag that is already on must still answer true, the value it had before the call.
  EXPECT_TRUE(set_system_flag(n, true));
  reset_system_flag(n);
  EXPECT_EQ(get_system_flag(n), GetParam().reset_value);
}

// Numbers 7, 9, 10, 14, 15, 22 and 23 are left out because they do not follow the plain pattern;
// the tests below cover them one by one. The flag's own name is used as the test name.
INSTANTIATE_TEST_SUITE_P(Flags, PlainFlagTest,
                         ::testing::Values(PlainCase{0, true}, PlainCase{1, false}, PlainCase{2, true},
                                           PlainCase{3, false}, PlainCase{4, false}, PlainCase{5, false},
                                           PlainCase{6, false}, PlainCase{8, false}, PlainCase{11, false},
                                           PlainCase{12, false}, PlainCase{13, false}, PlainCase{16, false},
                                           PlainCase{17, false}, PlainCase{18, false}, PlainCase{19, false},
                                           PlainCase{20, false}, PlainCase{21, false}, PlainCase{24, false},
                                           PlainCase{25, false}, PlainCase{26, true}),
                         [](const auto& info) { return std::string(system_flag_name(info.param.number)); });

// 26 is the highest number in use. 27 and -1 have no flag behind them: reading them answers false,
// and so does setting 27.
TEST_F(SystemFlagsTest, StartValues) {
  EXPECT_TRUE(get_system_flag(0));
  EXPECT_FALSE(get_system_flag(1));
  EXPECT_TRUE(get_system_flag(2));
  EXPECT_TRUE(get_system_flag(26));
  EXPECT_FALSE(get_system_flag(27));
  EXPECT_FALSE(get_system_flag(-1));
  EXPECT_FALSE(set_system_flag(27, true));
}

// The values are written to their sources directly, since setting through the flag has no effect.
// Set answers false although both are on, and a reset leaves them on too. Flag 15 reads its value
// from the settings.
TEST_F(SystemFlagsTest, ReadOnlyFlagsStayAndAnswerFalse) {
  scene_state().flags.DisableSystemMenu = 1;
  EXPECT_FALSE(set_system_flag(7, false));
  EXPECT_TRUE(get_system_flag(7));
  tovrane::Settings().MsgSkipLowCancel = 1;
  EXPECT_FALSE(set_system_flag(15, false));
  EXPECT_TRUE(get_system_flag(15));
  reset_system_flag(7);
  reset_system_flag(15);
  EXPECT_TRUE(get_system_flag(7));
  EXPECT_TRUE(get_system_flag(15));
}

// Flags 9 and 10 have no storage of their own. A reset must not touch them, or a script could undo
// the player's settings: AdvEffectEnable is still 0 afterwards. With it at 0, effects count as
// skipped.
TEST_F(SystemFlagsTest, SettingsFlagsAreTheSettings) {
  tovrane::Settings().AdvEffectEnable = 1;
  EXPECT_TRUE(set_system_flag(9, false));
  EXPECT_EQ(tovrane::Settings().AdvEffectEnable, 0);
  EXPECT_TRUE(is_effect_skip());
  reset_system_flag(9);
  reset_system_flag(10);
  EXPECT_EQ(tovrane::Settings().AdvEffectEnable, 0);
  set_system_flag(10, true);
  EXPECT_EQ(tovrane::Settings().MovieSkip, 1);
}

// The flag is already 1, so the call changes nothing in it and answers true, yet auto and skip
// must still be cleared.
TEST_F(SystemFlagsTest, InputFlagTurnsAutoAndSkipOffEvenWhenAlreadySet) {
  SceneSystemFlags& flags = scene_state().flags;
  flags.DisableInput = 1;
  flags.MsgAutoMode = flags.MsgSkipMode = flags.MsgSkipFlag = 1;
  EXPECT_TRUE(set_system_flag(8, true));
  EXPECT_EQ(flags.MsgAutoMode, 0);
  EXPECT_EQ(flags.MsgSkipMode, 0);
  EXPECT_EQ(flags.MsgSkipFlag, 0);
}

// 14 and 23 act on the same skip mode: switched on through 14, it is already on for 23. Asking for
// the present state must not run the toggle, as that would flip it the wrong way. Both answer
// false whatever the state was.
TEST_F(SystemFlagsTest, SkipFlagsRunTheToggleOnlyOnAChangeAndAnswerFalse) {
  SceneSystemFlags& flags = scene_state().flags;
  EXPECT_FALSE(set_system_flag(14, true));
  EXPECT_EQ(flags.MsgSkipMode, 1);
  EXPECT_FALSE(set_system_flag(23, true));  // already on: no toggle
  EXPECT_EQ(flags.MsgSkipMode, 1);
  EXPECT_FALSE(set_system_flag(23, false));
  EXPECT_EQ(flags.MsgSkipMode, 0);
  EXPECT_EQ(flags.MsgSkipFlag, 0);
}

// Switching skip on through the flag has the same effects as the toggle itself: auto goes off, and
// effects count as skipped while it lasts.
TEST_F(SystemFlagsTest, TheToggleSwitchesSkipOnAndAutoOff) {
  SceneSystemFlags& flags = scene_state().flags;
  flags.MsgAutoMode = 1;
  EXPECT_FALSE(set_system_flag(23, true));
  EXPECT_EQ(flags.MsgSkipMode, 1);
  EXPECT_EQ(flags.MsgSkipFlag, 1);
  EXPECT_EQ(flags.MsgAutoMode, 0);
  EXPECT_TRUE(is_effect_skip());
  EXPECT_FALSE(set_system_flag(14, true));  // already on: no toggle
  EXPECT_EQ(flags.MsgSkipMode, 1);
}

TEST_F(SystemFlagsTest, SkipRenderSetsBothShellSwitches) {
  set_system_flag(16, true);
  EXPECT_EQ(tovrane::ShellState().skip_draw, 1);
  EXPECT_EQ(tovrane::ShellState().extra_frame, 1);
  // Cleared by hand to show that the old value does not come from this switch: the next call still
  // answers true.
  tovrane::ShellState().extra_frame = 0;
  EXPECT_TRUE(set_system_flag(16, false));
  EXPECT_EQ(tovrane::ShellState().skip_draw, 0);
}

// Flag 26 reads and writes the log switch directly, and a reset turns logging on, not off.
TEST_F(SystemFlagsTest, LogFlagIsTheLogSwitch) {
  EXPECT_TRUE(set_system_flag(26, false));
  EXPECT_EQ(GetLogSwitch(), 0);
  reset_system_flag(26);
  EXPECT_EQ(GetLogSwitch(), 1);
}

// The marker reads as true at -1, the value a strict wait leaves when an input ended it. Setting
// the flag answers false and changes nothing; only a reset brings it back to 0.
TEST_F(SystemFlagsTest, StrictWaitMarker) {
  scene_state().flags.StrictWaitSkipped = -1;
  EXPECT_TRUE(get_system_flag(22));
  EXPECT_FALSE(set_system_flag(22, false));
  EXPECT_TRUE(get_system_flag(22));
  reset_system_flag(22);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, 0);
}

TEST_F(SystemFlagsTest, BindingsCheckTheirArguments) {
  // The functions are called from script code, so the engine has to be running first.
  StartEngine();
  // The script sees the same answers as the C++ callers: set gives the old value, here false.
  EXPECT_EQ(Evaluate("_SetSystemFlag(1, true)"), "false");
  EXPECT_EQ(Evaluate("_GetSystemFlag(1)"), "true");
  EXPECT_TRUE(Run("_ResetSystemFlag(1)"));
  EXPECT_EQ(Evaluate("_GetSystemFlag(1)"), "false");
  EXPECT_EQ(Evaluate("_IsEffectSkip()"), "false");
  std::string error;
  // An argument of the wrong type fails the script with a message that names the function, the
  // argument's position counted from 1, and both types.
  EXPECT_FALSE(Run("_SetSystemFlag('x', true)", &error));
  EXPECT_NE(error.find("error in function '_SetSystemFlag'.\n     argument #1 is 'string'; 'number' expected."),
            std::string::npos)
      << error;
}

}  // namespace

}  // namespace system_flags_test

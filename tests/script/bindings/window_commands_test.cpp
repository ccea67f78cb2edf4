// The window, version and system-flag commands through the script module: the client size and
// the picture rectangle, the packed version word with and without a version record, the login
// parameters, the settings and screen-mode queries, the system flags as scripts set, reset and
// read them, the seen mark of the running script, the variables' re-initialisation, the export
// commands, the screen switch and the quit messages sent to the main window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/login_params.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "app/main_window_messages.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/version_info.h"
#include "script/bindings/recording_main_window.h"
#include "script/protocol/script_stack.h"
#include "script/scene/scene_hooks.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"

namespace window_commands_test {

using namespace tovrane::script;

namespace {

// The recording lambdas in this file capture nothing, so what they see goes into a function-local
// static that outlives a single test. SetUp empties it; without that, names marked by one test
// would show up in the next.
std::vector<std::string>& Marked() {
  static std::vector<std::string> names;
  return names;
}

std::vector<int>& ScreenModes() {
  static std::vector<int> modes;
  return modes;
}

// The commands read and write state that belongs to the whole process: shell state, settings,
// scene flags, the version record and the log switch. A test may change these freely, because
// TearDown puts them back even after a failed assertion.
class WindowCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The device globals are copied here and written back in TearDown, while the shell state and
    // the settings are simply replaced by fresh records there.
    kept_globals_ = tovrane::ShellGlobals();
    tovrane::script::test::ResetSceneState();
    Marked().clear();
    ScreenModes().clear();
  }
  void TearDown() override {
    scene_hooks() = {};
    tovrane::SetShellCalls({});
    tovrane::shell::ClearLoginParams();
    // The record goes back first and the remembered reading is dropped after it, the same order as
    // in VersionWith, so that the next reading is made from the program's own record.
    platform::test::RestoreVersionResource();
    tovrane::sys::test::ForgetFileVersionInfo();
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::Settings() = tovrane::SettingsRecord{};
    tovrane::ShellGlobals() = kept_globals_;
    // The log switch lies outside the records replaced above. A test that stops halfway with
    // logging off would otherwise silence the tests after it.
    SetLogSwitch(1);
    clear_script_vars();
    tovrane::script::test::ResetSceneState();
    ScriptTest::TearDown();
  }
  // The version word after the program's version record is replaced (null: removed).
  static std::string VersionWith(const platform::VersionResource* record) {
    platform::test::SetVersionResource(record);
    // The version information is remembered after the first reading. Without this call the command
    // would go on answering from the record that was there before.
    tovrane::sys::test::ForgetFileVersionInfo();
    return Evaluate("_GetVersion()");
  }

 private:
  tovrane::DeviceShellGlobals kept_globals_;
};

TEST_F(WindowCommandsTest, ClientSizeAndPictureRectangle) {
  StartEngine();
  tovrane::ShellState().client_width = 1600;
  tovrane::ShellState().client_height = 1000;
  // The picture is narrower than the client area in height alone: 950 - 50 = 900 of 1000 lines,
  // with 50 lines free above and below. The visual size must come from this rectangle, and the
  // base size stays 1280 by 720 whatever the client size is.
  tovrane::ShellGlobals().ScreenRect = {0, 50, 1600, 950};
  EXPECT_EQ(Evaluate("_ClientWidth()"), "1600");
  EXPECT_EQ(Evaluate("_ClientHeight()"), "1000");
  EXPECT_EQ(Evaluate("_ClientWidthBase()"), "1280");
  EXPECT_EQ(Evaluate("_ClientHeightBase()"), "720");
  EXPECT_EQ(Evaluate("_VisualWidth()"), "1600");
  EXPECT_EQ(Evaluate("_VisualHeight()"), "900");
}

TEST_F(WindowCommandsTest, VersionWordPacksMajorMinorAndThirdNumber) {
  StartEngine();
  // The high byte is the major number and the low byte is ten times the minor plus the third: 1 *
  // 256 + 2 * 10 + 3 = 279.
  EXPECT_EQ(Evaluate("_GetVersion()"), "279") << "the program is 1.2.3";
  const platform::VersionResource later{{2, 30, 0, 0}, {}};
  // 30 * 10 + 0 = 300 does not fit the low byte and becomes 255, so the word is 2 * 256 + 255 =
  // 767. Without the clamp the surplus would run into the major number.
  EXPECT_EQ(VersionWith(&later), "767") << "the low byte is clamped";
  const platform::VersionResource huge{{300, 9, 7, 0}, {}};
  // The major number is clamped as well: 300 becomes 255, while 9 * 10 + 7 = 97 fits as it is.
  EXPECT_EQ(VersionWith(&huge), std::to_string(255 * 256 + 97));
  // With no version record the answer is the word for 1.0.0, not 0.
  EXPECT_EQ(VersionWith(nullptr), "256");
}

TEST_F(WindowCommandsTest, LoginParametersAreEnumeratedByKeyWithoutRegardToCase) {
  StartEngine();
  // Two keys differ in case alone and have another between them, so the second match is found by
  // searching on past "x".
  tovrane::shell::SetLoginParams({{"id", "a"}, {"x", "b"}, {"Id", "c"}});
  EXPECT_EQ(Evaluate("_GetLoginParam('ID')"), "a");
  // nil goes on with the key of the last call: after "a" comes "c", and then the empty string once
  // the matches are used up.
  EXPECT_EQ(Evaluate("_GetLoginParam(nil)"), "c");
  EXPECT_EQ(Evaluate("_GetLoginParam(nil)"), "");
  EXPECT_EQ(Evaluate("_GetLoginParam('x')"), "b") << "a key starts over";
  std::string error;
  // A missing argument is not the same as nil. nil continues the search, while an empty argument
  // list is an error that names the expected type.
  EXPECT_FALSE(Run("_GetLoginParam()", &error));
  EXPECT_TRUE(error.ends_with(
      "error in function '_GetLoginParam'.\n     argument #1 is '[no object]'; 'string' expected.\n"))
      << error;
}

TEST_F(WindowCommandsTest, SettingsAndScreenModeQueries) {
  StartEngine();
  tovrane::Settings().HSceneSkip = 0;
  tovrane::ShellState().windowed = 1;
  EXPECT_EQ(Evaluate("_IsHSceneSkip()"), "false");
  EXPECT_EQ(Evaluate("_IsFullScreen()"), "false");
  // Any value but 0 has to count as on, which is why 2 is used here and not 1.
  tovrane::Settings().HSceneSkip = 2;
  tovrane::ShellState().windowed = 0;
  EXPECT_EQ(Evaluate("_IsHSceneSkip()"), "true");
  EXPECT_EQ(Evaluate("_IsFullScreen()"), "true");
  tovrane::Settings().AdvEffectEnable = 1;
  EXPECT_EQ(Evaluate("_IsEffectSkip()"), "false");
  tovrane::Settings().AdvEffectEnable = 0;
  EXPECT_EQ(Evaluate("_IsEffectSkip()"), "true") << "advanced effects off";
}

TEST_F(WindowCommandsTest, SkipFlagsRunTheToggleOnceAndAnswerFalse) {
  StartEngine();
  SceneSystemFlags& flags = scene_state().flags;
  EXPECT_EQ(Evaluate("_SetSystemFlag(14, true)"), "false");
  EXPECT_EQ(flags.MsgSkipMode, 1) << "the toggle ran";
  EXPECT_EQ(flags.MsgSkipFlag, 1);
  EXPECT_EQ(Evaluate("_SetSystemFlag(14, true)"), "false");
  // A second run of the toggle would have turned the mode back to 0, so the 1 shows that the
  // command looks at the present state first.
  EXPECT_EQ(flags.MsgSkipMode, 1) << "already skipping: the toggle did not run again";
  EXPECT_EQ(Evaluate("_GetSystemFlag(14)"), "true");
  EXPECT_EQ(Evaluate("_IsEffectSkip()"), "true");
}

TEST_F(WindowCommandsTest, LockingMessageControlClearsAutoAndSkipAndAnswersTheOldValue) {
  StartEngine();
  SceneSystemFlags& flags = scene_state().flags;
  flags.MsgAutoMode = flags.MsgSkipMode = 1;
  EXPECT_EQ(Evaluate("_SetSystemFlag(8, true)"), "false");
  EXPECT_EQ(flags.MsgAutoMode, 0);
  EXPECT_EQ(flags.MsgSkipMode, 0);
  // The lock is already on here. Setting it again must still clear an auto mode that was started
  // in the meantime, and the answer is now true, the value before the call.
  flags.MsgAutoMode = 1;
  EXPECT_EQ(Evaluate("_SetSystemFlag(8, true)"), "true");
  EXPECT_EQ(flags.MsgAutoMode, 0);
  EXPECT_EQ(Evaluate("_GetSystemFlag(8)"), "true");
}

TEST_F(WindowCommandsTest, ResetsPutFlagsBackButLeaveSettingsAndReadOnlyFlags) {
  StartEngine();
  SetLogSwitch(0);
  ASSERT_TRUE(Run("_ResetSystemFlag(26)"));
  EXPECT_EQ(GetLogSwitch(), 1) << "logging on again";
  tovrane::Settings().AdvEffectEnable = 0;
  tovrane::Settings().MovieSkip = 1;
  tovrane::Settings().MsgSkipLowCancel = 1;
  scene_state().flags.DisableSystemMenu = 1;
  // The four numbers stand for the three settings and the read-only flag written above. The script
  // runs without error, yet none of the values moves.
  ASSERT_TRUE(Run("_ResetSystemFlag(9) _ResetSystemFlag(10) _ResetSystemFlag(7) _ResetSystemFlag(15)"));
  EXPECT_EQ(tovrane::Settings().AdvEffectEnable, 0);
  EXPECT_EQ(tovrane::Settings().MovieSkip, 1);
  EXPECT_EQ(tovrane::Settings().MsgSkipLowCancel, 1);
  EXPECT_EQ(scene_state().flags.DisableSystemMenu, 1);
  // The flag is 1 at this point, so a refused write answers false and not the value the flag
  // holds.
  EXPECT_EQ(Evaluate("_SetSystemFlag(7, false)"), "false") << "read only";
  EXPECT_EQ(scene_state().flags.DisableSystemMenu, 1);
}

TEST_F(WindowCommandsTest, NumbersOutsideTheTableDoNothing) {
  StartEngine();
  const StorySceneState before = scene_state();
  EXPECT_EQ(Evaluate("_SetSystemFlag(99, true)"), "false");
  EXPECT_EQ(Evaluate("_SetSystemFlag(-1, true)"), "false");
  EXPECT_EQ(Evaluate("_GetSystemFlag(99)"), "false");
  EXPECT_EQ(Evaluate("_GetSystemFlag(-1)"), "false");
  ASSERT_TRUE(Run("_ResetSystemFlag(99) _ResetSystemFlag(-1)"));
  // The whole flag record is compared, so a write through a bad index into a neighbouring field
  // would be noticed too. The log switch is not part of that record and is checked on its own.
  EXPECT_EQ(std::memcmp(&scene_state().flags, &before.flags, sizeof before.flags), 0);
  EXPECT_EQ(GetLogSwitch(), 1);
}

TEST_F(WindowCommandsTest, SetMemoryMarksTheNameOrTheRunningScript) {
  scene_hooks().set_me_flag = [](const std::string& name) { Marked().push_back(name); };
  StartEngine();
  ASSERT_TRUE(Run("_SetMemory('') _SetMemory(nil)"));
  EXPECT_TRUE(Marked().empty()) << "no script runs";
  // A frame pushed by hand stands for a running script. Its folder and extension fall away, so
  // "story\ep01.scb" is marked as "ep01", whereas a name given outright is passed on unchanged.
  GetScriptEngine()->stack.push_back(MakeScriptFrame(u"story\\ep01.scb", ""));
  ASSERT_TRUE(Run("_SetMemory('') _SetMemory(nil) _SetMemory('cg_\xE3\x81\x82')"));
  EXPECT_EQ(Marked(), (std::vector<std::string>{"ep01", "ep01", "cg_\xE3\x81\x82"}));
  GetScriptEngine()->stack.clear();
}

TEST_F(WindowCommandsTest, InitVarResetsTheVariablesAndTellsTheScripts) {
  WriteScript("_global", "function initialized(first) told = tostring(first) end");
  StartEngine();
  ASSERT_TRUE(Run("SetVar('Count', 5) _InitVar(false)"));
  EXPECT_EQ(get_script_var("Count"), 0);
  // The script stores tostring(first), so "false" proves that the function was called with false.
  // Had it not run, the variable would still be nil.
  EXPECT_EQ(Evaluate("told"), "false");
  ASSERT_TRUE(Run("_InitVar(true)"));
  EXPECT_EQ(Evaluate("told"), "true");
}

TEST_F(WindowCommandsTest, ExportIsNeverAvailable) {
  StartEngine();
  EXPECT_EQ(Evaluate("_ExportMenu()"), "false");
  EXPECT_EQ(Evaluate("_IsAvailableExport()"), "false");
}

TEST_F(WindowCommandsTest, ChangeScreenAsksTheOtherMode) {
  StartEngine();
  ASSERT_TRUE(Run("_ChangeScreen()")) << "no shell: nothing changes";
  tovrane::ShellCallTable calls;
  calls.set_screen_mode = [](const int mode) -> std::uint8_t {
    ScreenModes().push_back(mode);
    return 1;
  };
  tovrane::SetShellCalls(calls);
  tovrane::ShellState().windowed = 1;
  ASSERT_TRUE(Run("_ChangeScreen()"));
  tovrane::ShellState().windowed = 0;
  ASSERT_TRUE(Run("_ChangeScreen()"));
  EXPECT_EQ(ScreenModes(), (std::vector<int>{1, 0}));
}

TEST_F(WindowCommandsTest, QuitGameSendsTheQuitMessageOrTheCloseRequest) {
  StartEngine();
  ASSERT_TRUE(Run("_QuitGame(true)")) << "no main window: nothing is sent";
  bindings_test::RecordingMainWindow window;
  ASSERT_TRUE(Run("_QuitGame(true) _QuitGame(false)"));
  // Both messages must be sent, not posted: a sent message is handled before the command returns,
  // a posted one waits in the queue. The recorder keeps the two apart.
  EXPECT_EQ(window.TakeSent(),
            (std::vector<bindings_test::WindowMessage>{{tovrane::kQuitMessage, 0, 0}, {WM_CLOSE, 0, 0}}));
  EXPECT_TRUE(window.TakePosted().empty());
}

}  // namespace

}  // namespace window_commands_test

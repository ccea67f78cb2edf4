// The text-size, message-look, cancel-label, log and clock commands through the script module:
// the sizes that follow from the screen's base text height and the window's font, the draw
// point, the column count and the choice menu's colour as stored, the cancel label of the
// "Script" process, the log lines written only while logging is on, and the clock on a
// hand-driven clock.
#include <gtest/gtest.h>

#include <string>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/clock.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/protocol/script_process.h"
#include "script/scene/choice/choice_menu.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "support/manual_clock_start.h"
#include "tlib/sys/log.h"

namespace text_metric_commands_test {

using namespace tovrane::script;

namespace {

// Resets the window, message, choice and timing state around each test, and starts the engine in
// SetUp so that a test can run script at once.
class TextMetricCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The base height lives in the shell's globals, which none of the resets below is given, so it
    // is saved here and put back in TearDown.
    kept_height_ = tovrane::ShellGlobals().StandardTextHeight;
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::test::ResetChoiceMenu();
    message_timing() = {};
    StartEngine();
  }
  void TearDown() override {
    // The debug line test turns logging off through system flag 26; switching it on again keeps
    // that from reaching later tests.
    SetLogSwitch(1);
    message_timing() = {};
    tovrane::script::test::ResetChoiceMenu();
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetSceneState();
    tovrane::ShellGlobals().StandardTextHeight = kept_height_;
    ScriptTest::TearDown();
  }

 private:
  std::int32_t kept_height_ = 0;
};

TEST_F(TextMetricCommandsTest, SizesFollowTheBaseHeightAndTheWindowsFont) {
  tovrane::ShellGlobals().StandardTextHeight = 24;
  current_message_window().font_desc.logfont.lfHeight = 0;
  // A base height of 24 gives a font size of 26 and a line height of 37, so the gap between them
  // is 37 - 26 = 11.
  EXPECT_EQ(Evaluate("_GetTextFontSizeBase()"), "26");
  EXPECT_EQ(Evaluate("_GetTextHeightBase()"), "37");
  EXPECT_EQ(Evaluate("_GetTextFontSize()"), "26") << "no window font: the base size";
  EXPECT_EQ(Evaluate("_GetTextHeight()"), "37");
  // A window font replaces only the size; the gap still comes from the base, hence 30 + 11 = 41.
  current_message_window().font_desc.logfont.lfHeight = 30;
  EXPECT_EQ(Evaluate("_GetTextFontSize()"), "30");
  EXPECT_EQ(Evaluate("_GetTextHeight()"), "41") << "the font size and the base gap of 11";
  // MsgUpper makes window 1 the current one. Its height is read from the window itself, so the
  // check holds whatever font the reset gave it.
  scene_state().flags.MsgUpper = 1;
  EXPECT_EQ(Evaluate("_GetTextFontSize()"), std::to_string(message_windows()[1].font_desc.logfont.lfHeight))
      << "the current window's font";
}

TEST_F(TextMetricCommandsTest, DrawPointColumnsAndMenuColourAreStoredAsGiven) {
  // The two coordinates are independent: an x of -20000 reads as the unset mark while y keeps its
  // 5.
  ASSERT_TRUE(Run("_SetTextDrawPoint(-20000, 5)"));
  EXPECT_EQ(message_timing().draw_x, kDrawPointUnset);
  EXPECT_EQ(message_timing().draw_y, 5);
  ASSERT_TRUE(Run("_SetTextColumn(40)"));
  EXPECT_EQ(Evaluate("_GetTextColumn()"), "40");
  // Zero is not kept as a column count; the getter answers 28 for it.
  ASSERT_TRUE(Run("_SetTextColumn(0)"));
  EXPECT_EQ(Evaluate("_GetTextColumn()"), "28");
  // The arguments are alpha, red, green and blue, and each keeps only its low byte: 300 is 0x12C
  // and becomes 0x2C, and the -1 below becomes 0xFF.
  ASSERT_TRUE(Run("_SetMenuColor(255, 300, 0, 0)"));
  EXPECT_EQ(choice_state().colour, 0xFF2C0000u);
  ASSERT_TRUE(Run("_SetMenuColor(128, 1, 2, -1)"));
  EXPECT_EQ(choice_state().colour, 0x800102FFu);
}

TEST_F(TextMetricCommandsTest, AnEmptyCancelLabelClearsTheLabelAndTheInputAndReadsNil) {
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "nil") << "no Script process";
  EXPECT_EQ(Evaluate("_IsCancelInput()"), "false");
  ASSERT_TRUE(Run("_SetCancelLabel('cancelled')")) << "no Script process: nothing";
  // Constructing the process is enough for the commands to find it; the pointer is kept only to
  // set and read cancel_input directly.
  auto* const script = new CScriptProcess();
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "nil") << "no label";
  ASSERT_TRUE(Run("_SetCancelLabel('cancelled')"));
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "cancelled");
  script->cancel_input = true;
  EXPECT_EQ(Evaluate("_IsCancelInput()"), "true");
  // An empty label does two things: it removes the label, so the getter answers nil rather than
  // '', and it drops a cancel input already taken.
  ASSERT_TRUE(Run("_SetCancelLabel('')"));
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "nil");
  EXPECT_FALSE(script->cancel_input);
  script->cancel_input = true;
  // Both calls run in one chunk, so nil has a real label to remove; it must act exactly like the
  // empty text above.
  ASSERT_TRUE(Run("_SetCancelLabel('again') _SetCancelLabel(nil)"));
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "nil");
  EXPECT_FALSE(script->cancel_input);
}

TEST_F(TextMetricCommandsTest, DebugLinesAreWrittenOnlyWhileLoggingIsOn) {
  ASSERT_TRUE(Run("_SetSystemFlag(26, false) _DispDebugMsg('while off')"));
  EXPECT_EQ(LogCount("while off"), 0u);
  // The escapes are resolved by C++, so Lua receives raw bytes beyond ASCII, and the log must hold
  // them unchanged. The nil message only has to pass without an error.
  ASSERT_TRUE(Run("_SetSystemFlag(26, true) _DispDebugMsg('while on \xE3\x81\x82') _DispDebugMsg(nil)"));
  EXPECT_EQ(LogCount("while on \xE3\x81\x82"), 1u);
}

TEST_F(TextMetricCommandsTest, TimerReadsTheHighResolutionClock) {
  // The manual clock must stand before the first GetTimer call, or the two readings would come
  // from different clocks.
  platform::test::ManualClock clock;
  test_support::AdvancePastEveryReading(clock);
  ASSERT_TRUE(Run("before = GetTimer()"));
  clock.AdvanceMilliseconds(1500);
  // GetTimer counts in seconds, so 1500 ms reads as 1.5. Only the difference is compared, because
  // the starting reading is not fixed.
  EXPECT_EQ(Evaluate("GetTimer() - before"), "1.5");
}

}  // namespace

}  // namespace text_metric_commands_test

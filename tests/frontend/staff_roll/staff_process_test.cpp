// The staff roll process: the "StaffSkip" setting that lets the second roll be skipped, Escape and
// the right button starting the 4-second fade, Ctrl making roll and fade ten thousand and ten
// times faster, the capture it leaves behind, a failed file, a roll without music on its own
// clock, a new roll over a running one, and the scripts' function.
#include "frontend/staff_roll/staff_process.h"

#include <gtest/gtest.h>

#include "device/input/input_state.h"
#include "frontend/staff_roll/staff_roll_commands.h"
#include "frontend/staff_roll/staff_roll_fixture.h"
#include "platform/input/keyboard.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/scene/objects/object_list.h"
#include "support/lua_chunk.h"

namespace staff_roll_test {
namespace {

using tovrane::frontend::begin_staff_roll;
using tovrane::frontend::kNoStaffFade;
using tovrane::frontend::staff_roll_state;

constexpr double kFrame = 1.0 / 60.0;

// Points at the live key table of the application instance, where the tests write 0x80 for a held
// key. A key stays down from frame to frame until a test writes 0 again.
BYTE* Keys() { return tovrane::DIApplication::Instance()->keys; }

class StaffProcessTest : public StaffRollTest {
 protected:
  // The base fixture comes first because it sets up the program folder that WriteRoll writes into.
  void SetUp() override {
    StaffRollTest::SetUp();
    // A minute of roll: it never finishes by itself within these tests.
    WriteRoll("roll", {Value(srw::kStart, 0), Value(srw::kDuration, 60000), Line(3, "credits"),
                       Value(srw::kLastSpace, 720)});
  }
  void TearDown() override {
    // The keys and the button belong to the application instance, not to the test, so one left
    // down could reach the next test. They are released while the base fixture is still up.
    Keys()[VK_ESCAPE] = Keys()[VK_CONTROL] = Keys()[VK_LCONTROL] = Keys()[VK_RCONTROL] = 0;
    tovrane::DIApplication::Instance()->mouse_state.buttons[1] = 0;
    StaffRollTest::TearDown();
  }
  // Frames of `seconds` until the process is gone (at most `limit`); the frames taken.
  static int FramesUntilGone(const double seconds, const int limit) {
    // The step that finds the process gone is not counted. A fade standing at 0.5 s with frames of
    // 0.25 s gives 13: those reach 3.75 s, and the fourteenth step reaches 4 s and returns false.
    int frames = 0;
    while (frames < limit && StepProcess(seconds)) ++frames;
    return frames;
  }
  static bool RunningOnTop() {
    return tovrane::IsTopProcess(tovrane::frontend::kStaffProcessName) && staff_roll_state().process != nullptr;
  }
};

// The fixture has removed "StaffSkip", so this counts as the first viewing. Starting the roll
// stores 1 for the next viewing, while skip_allowed keeps the answer from before that write.
TEST_F(StaffProcessTest, TheFirstRollCannotBeSkippedAndAllowsSkippingAfterwards) {
  ASSERT_TRUE(begin_staff_roll(u"roll", true));
  std::uint32_t stored = 0;
  ASSERT_TRUE(StaffSkipStored(&stored));
  EXPECT_EQ(stored, 1u);
  EXPECT_FALSE(staff_roll_state().skip_allowed);
  Keys()[VK_ESCAPE] = Keys()[VK_CONTROL] = Keys()[VK_LCONTROL] = 0x80;
  // Half a second with the keys held. The offset grows by the plain seconds to 0.5; with Ctrl in
  // effect it would be 5000.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(StepProcess(kFrame));
  EXPECT_TRUE(RunningOnTop());
  EXPECT_EQ(staff_roll_state().fade_clock, kNoStaffFade) << "Escape is not taken";
  EXPECT_NEAR(staff_roll_state().rolls[0]->offset, 30 * kFrame, 1e-9) << "nor Ctrl";
  EXPECT_FALSE(staff_roll_state().finished);
}

TEST_F(StaffProcessTest, EscapeStartsTheFourSecondFadeThatLeavesTheScreenBehind) {
  // The setting has to be written before the start, because begin_staff_roll settles skip_allowed
  // there and then.
  SetStaffSkip(1);
  ASSERT_TRUE(begin_staff_roll(u"roll", true));
  EXPECT_TRUE(staff_roll_state().skip_allowed);
  ASSERT_TRUE(StepProcess(0.25));
  EXPECT_EQ(staff_roll_state().fade_clock, kNoStaffFade);
  Keys()[VK_ESCAPE] = 0x80;
  ASSERT_TRUE(StepProcess(0.25));
  // The frame that sees Escape already adds its own time, so the clock reads 0.25 and not 0.
  // Quarter seconds are exact in binary, which is why plain equality works here.
  EXPECT_EQ(staff_roll_state().fade_clock, 0.25);
  EXPECT_TRUE(staff_roll_state().finished) << "the held key counts as finished";
  Keys()[VK_ESCAPE] = 0;
  ASSERT_TRUE(StepProcess(0.25));
  EXPECT_EQ(staff_roll_state().fade_clock, 0.5) << "the fade runs on once started";
  EXPECT_EQ(FramesUntilGone(0.25, 100), 13) << "4 seconds in all";
  EXPECT_EQ(tovrane::FindProcess(tovrane::frontend::kStaffProcessName), nullptr);
  // The shared state is emptied when the process ends, so a later start finds no old rolls or fade
  // clock.
  EXPECT_EQ(staff_roll_state().process, nullptr);
  EXPECT_TRUE(staff_roll_state().rolls.empty());
  EXPECT_EQ(staff_roll_state().fade_clock, kNoStaffFade);
  EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr) << "the capture of the faded screen";
}

TEST_F(StaffProcessTest, CtrlWithEscapeEndsTheFadeInFourTenthsOfASecond) {
  // A value other than 1 allows skipping too: 5 is enough for Ctrl and the right button to work
  // below.
  SetStaffSkip(5);
  ASSERT_TRUE(begin_staff_roll(u"roll", false));
  // The right Ctrl key works alone, without VK_CONTROL being set. A frame of 0.1 s times ten
  // thousand moves the offset by 1000.
  Keys()[VK_RCONTROL] = 0x80;
  ASSERT_TRUE(StepProcess(0.1));
  EXPECT_DOUBLE_EQ(staff_roll_state().rolls[0]->offset, 1000.0) << "ten seconds of roll a second";
  tovrane::DIApplication::Instance()->mouse_state.buttons[1] = 0x80;
  // Ctrl is still held, so each 0.1 s frame adds a full second to the fade: 1, 2 and 3 here, and
  // the next step reaches 4 and ends the process.
  ASSERT_TRUE(StepProcess(0.1));
  ASSERT_TRUE(StepProcess(0.1));
  ASSERT_TRUE(StepProcess(0.1));
  EXPECT_FALSE(StepProcess(0.1)) << "0.4 seconds of fade";
  EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr);
}

TEST_F(StaffProcessTest, TheFadeCoversTheRollWithTheBackground) {
  SetStaffSkip(1);
  ASSERT_TRUE(begin_staff_roll(u"roll", false));
  Keys()[VK_ESCAPE] = 0x80;
  // One long frame takes the fade to 2 of its 4 seconds, which puts the white cover at half
  // strength.
  ASSERT_TRUE(StepProcess(2.0));
  // Black text on white under a half-opaque white: nothing darker than the half.
  const test_support::Picture half = Frame();
  std::uint32_t darkest = 255;
  for (const std::uint32_t p : half.pixels) darkest = std::min(darkest, p & 0xFF);
  // Half-opaque white over black gives about 127, and the bound of 126 leaves a step for rounding.
  // The low channel is enough because the picture holds only greys.
  EXPECT_GE(darkest, 126u);
  EXPECT_EQ(half.pixels[0] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(StaffProcessTest, ARollThatCannotBeReadFadesOutAtOnce) {
  // The start reports failure but leaves its process on top, so the screen still fades out and the
  // capture is still made. No key is down and skipping is off: the fade comes from having nothing
  // left to roll. The 16 counted below are the frame before the fade and the 15 that bring it to
  // 3.75 s.
  EXPECT_FALSE(begin_staff_roll(u"missing", true));
  EXPECT_NE(LogText().find("staffroll begin error(new CStaffRoll)"), std::string::npos);
  EXPECT_TRUE(RunningOnTop());
  EXPECT_TRUE(staff_roll_state().rolls.empty());
  // The first frame's draw finds no roll unfinished; the fade then takes 16 frames.
  EXPECT_EQ(FramesUntilGone(0.25, 1000), 16);
  EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr);
}

TEST_F(StaffProcessTest, WithoutMusicTheRollEndsOnItsOwnClock) {
  // An empty function takes away the fixture's clock, so the music time now grows with the frames'
  // seconds.
  tovrane::frontend::test::SetStaffRollMusicClock({});
  // The end at 1010 ms lies between the eighth frame's 1000 ms and the ninth's 1125 ms.
  WriteRoll("short", {Value(srw::kStart, 0), Value(srw::kDuration, 1010), Line(3, "brief"), Value(srw::kLastSpace, 0)});
  ASSERT_TRUE(begin_staff_roll(u"short", true));
  EXPECT_EQ(tovrane::frontend::staff_roll_music_ms(), 0u);
  for (int frame = 1; frame <= 8; ++frame) ASSERT_TRUE(StepProcess(0.125));
  EXPECT_EQ(tovrane::frontend::staff_roll_music_ms(), 1000u) << "a second in eight frames";
  EXPECT_FALSE(staff_roll_state().finished) << "1001 ms with the offset's thousandth: not past its end";
  ASSERT_TRUE(StepProcess(0.125));
  // The ninth frame's draw marks the roll finished, but the fade clock is advanced before drawing
  // and so has not started yet.
  EXPECT_TRUE(staff_roll_state().finished);
  EXPECT_EQ(staff_roll_state().fade_clock, kNoStaffFade);
  // The fade starts with the next frame and ends after 32.
  EXPECT_EQ(FramesUntilGone(0.125, 1000), 31);
}

TEST_F(StaffProcessTest, ANewRollReplacesARunningOne) {
  SetStaffSkip(1);
  ASSERT_TRUE(begin_staff_roll(u"roll", true));
  tovrane::frontend::CStaffProcess* const first = staff_roll_state().process;
  // Another holder keeps the first process alive past the new start.
  first->AddRef();
  ASSERT_TRUE(begin_staff_roll(u"roll", false));
  EXPECT_NE(staff_roll_state().process, first);
  // The old process is let go after the new roll is in place. Its end must not empty the shared
  // state, which by now belongs to the new process.
  first->Release();
  EXPECT_EQ(staff_roll_state().rolls.size(), 1u) << "the old process's end left the new roll alone";
  EXPECT_FALSE(staff_roll_state().white_text);
  EXPECT_EQ(tovrane::ProcessStack().size(), 1u);
  // This time nobody else holds the running process, so it can end during the start itself.
  ASSERT_TRUE(begin_staff_roll(u"roll", true));
  EXPECT_EQ(staff_roll_state().rolls.size(), 1u);
  EXPECT_EQ(tovrane::ProcessStack().size(), 1u);
}

class StaffScriptTest : public StaffProcessTest {
 protected:
  void TearDown() override {
    // The script engine is shut down before the base fixture takes away the device and window
    // beneath it.
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::script::test::ClearBindingFamilies();
    StaffProcessTest::TearDown();
  }
  static std::string Call(const std::string& arguments) {
    // The arguments are pasted in as Lua source, so strings bring their own quotes. A failed call
    // gives its error message as the text, which the tests search.
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), "_BeginStaffroll(" + arguments + ")");
  }
};

TEST_F(StaffScriptTest, TheScriptsStartARollByName) {
  WriteLoose("script/_global.scb", "function reload() end function init() end\n");
  tovrane::frontend::install_staff_roll();
  tovrane::script::InitScriptEngine();
  EXPECT_EQ(Call("'roll', true"), "true");
  EXPECT_TRUE(staff_roll_state().white_text);
  // An explicit nil is accepted for both arguments: no name makes the start fail, and the missing
  // colour choice counts as false.
  EXPECT_EQ(Call("nil, nil"), "false");
  EXPECT_FALSE(staff_roll_state().white_text);
  // Leaving an argument out is not the same as passing nil: it is an error, as is one argument too
  // many.
  EXPECT_NE(Call("'roll'").find("argument #2 is '[no object]'; 'boolean' expected"), std::string::npos);
  EXPECT_NE(Call("'roll', true, 1").find("argument #3 is 'number'; '[no object]' expected"), std::string::npos);
}

TEST_F(StaffScriptTest, TheFirstScriptedRollIsWatchedWholeAndAFailedFileKeepsItsProcess) {
  WriteLoose("script/_global.scb", "function reload() end function init() end\n");
  tovrane::frontend::install_staff_roll();
  tovrane::script::InitScriptEngine();
  EXPECT_EQ(Call("'roll', false"), "true");
  std::uint32_t stored = 0;
  ASSERT_TRUE(StaffSkipStored(&stored));
  EXPECT_EQ(stored, 1u);
  EXPECT_FALSE(staff_roll_state().skip_allowed) << "skipping stays off for the first viewing";
  // The second call replaces the running roll and reads the 1 that the first one stored.
  EXPECT_EQ(Call("'roll', false"), "true");
  EXPECT_TRUE(staff_roll_state().skip_allowed) << "the second viewing may be skipped";

  // The value exists but is 0, which is a different case from the removed value at the start of
  // this test.
  SetStaffSkip(0);
  EXPECT_EQ(Call("'missing', true"), "false");
  EXPECT_NE(LogText().find("staffroll begin error(new CStaffRoll)"), std::string::npos);
  EXPECT_NE(staff_roll_state().process, nullptr) << "the process stays after a failed load";
  EXPECT_TRUE(staff_roll_state().rolls.empty());
  EXPECT_FALSE(staff_roll_state().skip_allowed) << "0 counts as never viewed";
  ASSERT_TRUE(StaffSkipStored(&stored));
  // Even a start whose file cannot be read stores 1, so the next roll may be skipped.
  EXPECT_EQ(stored, 1u);
  // A name of 100000 characters must end as an ordinary failed start, not as a script error.
  EXPECT_EQ(Call("string.rep('r', 100000), nil"), "false");
}

}  // namespace
}  // namespace staff_roll_test

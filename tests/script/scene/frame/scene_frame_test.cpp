// The story scene's frame driven with set inputs, a manual strict-wait clock and recording doubles
// for the scene's later parts: waits, modes, page inputs, the latch, pad keys, the viewer word,
// the hand-off and the tail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "app/typed_text.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/message/mode_switches.h"
#include "script/message/message_window.h"
#include "script/message/window_buttons.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/message/message_fixture.h"
#include "script/protocol/script_process.h"
#include "script/records/read_record.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/sound/story_voices.h"
#include "device/sound/direct_sound.h"
#include "script/viewer/variable_viewer.h"
#include "support/allocation/allocation_count.h"
#include "platform/kernel/registry.h"
#include "tlib/sys/registry_settings.h"

namespace {

using tovrane::DIApplication;
using tovrane::script::CScriptProcess;
using tovrane::script::scene_frame_state;
using tovrane::script::scene_state;
using tovrane::script::message_typing_state;
using tovrane::script::scene_waits;
using tovrane::script::variable_viewer;

// What the doubles saw.
struct Seen {
  // Returned by the clock double that SetUp installs, so a strict wait sees time pass only when a
  // test assigns a new value here.
  double clock = 0.0;
  // The virtual key and the key data of each WM_KEYDOWN. RecordKeys fills it, and only after
  // PadKeyTest has put that procedure on the window.
  std::vector<std::pair<WPARAM, LPARAM>> keys;
  // One entry per call of the model runtime step double: its size tells how often the objects were
  // stepped, its values with which dt.
  std::vector<double> object_steps;
};
// At namespace scope because the doubles are lambdas without captures and RecordKeys is a plain
// window procedure. SetUp empties it, so nothing carries over from one test to the next.
Seen seen;

// Records the dt a process below the scene was given.
struct Below : tovrane::CProcess {
  explicit Below(const char* name) : CProcess(name) {}
  int advance(const double seconds) override {
    given.push_back(seconds);
    return 0;
  }
  // An empty list means the process was never advanced, so the tests can tell a skipped process
  // from one that was given a dt of 0.
  std::vector<double> given;
};

// Records a key press and still hands it, like every other message, to the default procedure, so
// the window goes on behaving as a normal one.
LRESULT RecordKeys(HWND window, const UINT message, const WPARAM w, const LPARAM l) {
  if (message == WM_KEYDOWN) seen.keys.emplace_back(w, l);
  return DefWindowProcW(window, message, w, l);
}

class SceneFrameTest : public message_test::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    seen = {};
    tovrane::script::test::ResetSceneFrame();
    tovrane::script::test::ResetReadRecord();
    // Copied before the next lines overwrite the doubles; TearDown writes the copy back, which
    // keeps this fixture's lambdas out of later tests.
    saved_runners_ = tovrane::script::test::object_runner_doubles();
    tovrane::script::test::object_runner_doubles().lip_sync_step = [](double) {};
    tovrane::script::test::object_runner_doubles().model_runtime_step = [](const double dt) { seen.object_steps.push_back(dt); };
    tovrane::script::test::scene_frame_doubles().clock = [] { return seen.clock; };
    tovrane::ShellState().windowed = 1;
    // The scene checks which window is active: with another one in front only the tail of a frame
    // runs, and the tests of the script step would see no step at all.
    SetActiveWindow(window_);
    SetCursorPos(400, 300);
    script_ = new CScriptProcess();
  }
  void TearDown() override {
    tovrane::script::test::object_runner_doubles() = saved_runners_;
    tovrane::script::test::ResetSceneFrame();
    tovrane::script::test::ResetReadRecord();
    tovrane::script::test::ResetVoiceState();
    tovrane::ClearTypedText();
    MessageTest::TearDown();
  }

  static DIApplication& In() { return *DIApplication::Instance(); }
  // The next frame's input: everything up, the previous state what this frame had.
  static void NextPoll() {
    // Only the previous state is written here. A key set with Press stays down until Release, so
    // on the following frame it is down in both states and counts as held, not as newly pressed.
    // Tests that need a second press therefore release the key and run a frame in between.
    std::copy(std::begin(In().keys), std::end(In().keys), std::begin(In().previous_keys));
    In().previous_mouse = In().mouse_state;
    In().previous_pad = In().pad;
  }
  // The high bit of the byte marks a key as down; the table is indexed by virtual key code.
  static void Press(const int vk) { In().keys[vk] = 0x80; }
  static void Release(const int vk) { In().keys[vk] = 0; }
  static void PadDown(const int button, const bool down = true) { In().pad.joy.rgbButtons[button] = down ? 0x80 : 0; }

  // Runs one frame; true when the script step was taken (it clears the pending page wait).
  bool Frame(const double dt = 1.0 / 60) {
    // Set to 1 before the frame as a marker. It is still 1 afterwards if a wait, a page or a
    // curtain kept the script step from running, and the result is then false.
    scene_waits().page_wait_pending = 1;
    EXPECT_EQ(script_->advance(dt), 1);
    // After the advance, never before it: otherwise a key pressed for this frame would already
    // stand in the previous state and no longer look new.
    NextPoll();
    return scene_waits().page_wait_pending == 0;
  }
  // A page shown whole in the open current window, waiting for the reader.
  static void PageWait() {
    // The tests read this setup back: an ended page shows page_wait 0, page_counter -1 and a state
    // other than 2, while an input that was swallowed leaves 1, 1 and 2.
    auto& window = tovrane::script::current_message_window();
    window.state = 2;
    window.page_counter = 1;
    scene_waits().page_wait = 1;
  }
  // Adds a text that is due far later than the few short frames of a test reach, so the message
  // counts as still being typed. Finishing the text early shows as its due time dropping to 0.
  static void Typing(const double due = 100.0) {
    tovrane::script::TimedText text;
    text.due = due;
    message_typing_state().timed_texts.push_back(text);
  }

  CScriptProcess* script_ = nullptr;

 private:
  tovrane::script::test::ObjectRunnerDoubles saved_runners_{};
};

// A frame of 0.0004 s is less than half a millisecond, yet the wait goes from 5 to 4, so very
// short frames cannot stall it. A dt of exactly 0 counts nothing, and with no wait left the step
// runs.
TEST_F(SceneFrameTest, AShortFrameCountsOneMillisecondAndAnEmptyFrameNone) {
  scene_waits().wait_ms = 5;
  EXPECT_FALSE(Frame(0.0004));
  EXPECT_EQ(scene_waits().wait_ms, 4u);
  scene_waits().wait_ms = 0;
  EXPECT_TRUE(Frame(0.0));
}

TEST_F(SceneFrameTest, AWaitCountsDownByTheFrameMilliseconds) {
  // Three frames of 1000 ms leave 2750, 1750 and 750. The fourth takes more than is left: the
  // unsigned count must stop at 0 and not wrap, and the end of the wait also clears page_wait and
  // lets the step run in that same frame.
  scene_waits().wait_ms = 3750;
  scene_waits().page_wait = 1;
  for (const unsigned left : {2750u, 1750u, 750u}) {
    EXPECT_FALSE(Frame(1.0));
    EXPECT_EQ(scene_waits().wait_ms, left);
  }
  EXPECT_TRUE(Frame(1.0));
  EXPECT_EQ(scene_waits().wait_ms, 0u);
  EXPECT_EQ(scene_waits().page_wait, 0);
}

// The end time itself already counts as passed: at 9.0 the wait for 10.0 holds, at exactly 10.0 it
// ends. Its end resets both the time and the StrictWaitSkipped marker to 0.
TEST_F(SceneFrameTest, AStrictWaitHoldsUntilTheClockPassesIt) {
  seen.clock = 9.0;
  scene_waits().strict_wait_until = 10.0;
  scene_state().flags.StrictWaitSkipped = 1;
  EXPECT_FALSE(Frame());
  seen.clock = 10.0;
  EXPECT_TRUE(Frame());
  EXPECT_EQ(scene_waits().strict_wait_until, 0.0);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, 0);
}

TEST_F(SceneFrameTest, AStrictWaitForAPassedClockEndsAtTheNextFrame) {
  seen.clock = 9.0;
  // The target 5.0 lies behind the clock at 9.0. The command sets the marker to 1 at once, and the
  // next frame clears both the marker and the time.
  tovrane::script::strict_wait_command(5.0, true);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, 1);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(scene_waits().strict_wait_until, 0.0);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, 0);
  // The same command with a time still ahead, 9.0 + 2.0 = 11.0, holds the step until the clock
  // stands at 11.0.
  tovrane::script::strict_wait_command(seen.clock + 2.0, false);
  EXPECT_FALSE(Frame());
  seen.clock = 11.0;
  EXPECT_TRUE(Frame());
}

// The clock double stays at 0, so time cannot end this wait; only Return can. The marker goes from
// 1 to -1 here, not to 0 as when a wait runs out, which lets a script tell the two endings apart.
TEST_F(SceneFrameTest, AnAdvanceEndsAStrictWait) {
  scene_waits().strict_wait_until = 10.0;
  scene_state().flags.StrictWaitSkipped = 1;
  Press(VK_RETURN);
  Frame();
  EXPECT_EQ(scene_waits().strict_wait_until, 0.0);
  EXPECT_EQ(scene_state().flags.StrictWaitSkipped, -1);
}

TEST_F(SceneFrameTest, TheCurtainHoldsTheStepAndEndsAtOnceWhileSkipping) {
  // The first frame takes 0.25 from 0.5 and the rest still holds the step.
  scene_waits().curtain_time = 0.5;
  EXPECT_FALSE(Frame(0.25));
  EXPECT_EQ(scene_waits().curtain_time, 0.25);
  scene_state().flags.MsgSkipMode = 1;
  // A dt of 0 could not use up the remaining 0.25, so its drop to 0 must come from skipping.
  EXPECT_TRUE(Frame(0.0));
  EXPECT_EQ(scene_waits().curtain_time, 0.0);
}

TEST_F(SceneFrameTest, AutoModeWaitsForTheVoiceToEnd) {
  std::vector<std::uint8_t> data;
  // One second of mono sound, 22050 samples at 22050 per second, long enough to be still playing
  // during the two frames that follow.
  for (int f = 0; f < 22050; ++f) test_support::PutLe16(data, 4000);
  const auto file = test_support::MakeWave(1, 22050, 16, data);
  WriteLoose("voice/Lv_main.wav", std::string(file.begin(), file.end()));
  tovrane::DSSound* voice = nullptr;
  const std::u16string path = ProgramW() + u"voice/Lv_main.wav";
  ASSERT_EQ(tovrane::DirectSound::Get()->CreateWaveBuffer(path.c_str(), &voice, 0, 0, 1.0f), S_OK);
  voice->Play(0);
  // The frame watches the voices in this list; a sound that was merely started would not hold the
  // step.
  tovrane::script::voice_list().push_back(voice);
  scene_state().flags.MsgAutoMode = 1;
  // One frame of 1/60 s uses up this single millisecond, so in the second frame nothing but the
  // playing voice can be holding the step.
  scene_waits().wait_ms = 1;
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());
  // Stopped by hand to avoid waiting out the sound. The next frame takes the step and also drops
  // the finished voice from the list.
  tovrane::script::voice_list().front()->Stop();
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(tovrane::script::voice_list().empty());
}

// Skipping needs two frames for a page that is still typing: the first sets the text's due time to
// 0 and keeps the page wait, the second ends the page and closes the window.
TEST_F(SceneFrameTest, SkippingAtAPageWaitFinishesTheTextBeforeThePageEnds) {
  PageWait();
  Typing();
  scene_state().flags.MsgSkipMode = 1;
  EXPECT_FALSE(Frame());
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(message_typing_state().timed_texts[0].due, 0.0);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(scene_waits().page_wait, 0);
  EXPECT_EQ(tovrane::script::current_message_window().page_counter, -1);
  EXPECT_NE(tovrane::script::current_message_window().state, 2);  // closed
}

// Since DisableSkip keeps the skip from ending the page, the end must come from Return. The same
// input also clears MsgSkipMode, so the skip would not start up later when it is allowed again.
TEST_F(SceneFrameTest, AnAdvanceAtAnOpenPageEndsItAndSkipStops) {
  PageWait();
  scene_state().flags.MsgSkipMode = 1;
  scene_state().flags.DisableSkip = 1;  // skip asked for but not in effect
  Press(VK_RETURN);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(scene_waits().page_wait, 0);
  EXPECT_EQ(tovrane::script::current_message_window().page_counter, -1);
  EXPECT_NE(tovrane::script::current_message_window().state, 2);  // closed
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 0);
}

// Space normally hides the windows, but while a text is typing it completes the text instead. The
// step is still not taken in that frame.
TEST_F(SceneFrameTest, TheHideInputFinishesATypingMessage) {
  tovrane::script::current_message_window().page_counter = 1;
  Typing();
  Press(VK_SPACE);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(message_typing_state().timed_texts[0].due, 0.0);
}

TEST_F(SceneFrameTest, ARightClickHidesTheWindowsAndTheNextLeftClickShowsThem) {
  PageWait();
  In().mouse_state.buttons[1] = 0x80;
  EXPECT_FALSE(Frame());
  In().mouse_state.buttons[1] = 0;
  EXPECT_NE(tovrane::script::current_message_window().state, 2);
  // A frame with every button up, so that the left click below is a new press.
  Frame();
  In().mouse_state.buttons[0] = 0x80;
  // The click that brings the window back is used up by that: the page wait and page counter stay
  // at 1, and the reader needs another click to go on.
  EXPECT_FALSE(Frame());
  EXPECT_EQ(tovrane::script::current_message_window().state, 2);
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(tovrane::script::current_message_window().page_counter, 1);
}

// A click on a window button belongs to the button: a press it refuses (no save menu to open)
// does not end the page as well.
TEST_F(SceneFrameTest, AClickOnARefusedButtonDoesNotAdvanceThePage) {
  // Qualified because the fixture's own Frame, which advances the scene, hides the one of the base
  // class.
  MessageTest::Frame();  // the frame sprite "message" with its buttons
  ASSERT_TRUE(tovrane::script::message_window_create_frame());
  tovrane::script::current_message_window().has_texture = true;
  PageWait();
  // The menu may open and saving is enabled, so the button is live and takes the click; without
  // these two lines the test would not reach the refusal.
  tovrane::script::system_menu_calls().system_menu_may_open = [] { return true; };
  scene_state().flags.SaveEnable = 1;
  RECT r{};
  ASSERT_TRUE(tovrane::script::button_rect(tovrane::script::kButtonSave, false, &r));
  // The middle of the button, so the click lands on it whatever its size.
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  In().mouse_state.buttons[0] = 0x80;
  EXPECT_FALSE(Frame());
  In().mouse_state.buttons[0] = 0;
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(tovrane::script::current_message_window().state, 2);
  EXPECT_EQ(tovrane::script::current_message_window().page_counter, 1);
}

// Without a label there is nowhere to go, so Backspace leaves the page wait and cancel_input
// alone. With one, the same key ends the page and sets cancel_input.
TEST_F(SceneFrameTest, ACancelInputNeedsALabel) {
  PageWait();
  Press(VK_BACK);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(script_->cancel_input);
  EXPECT_EQ(scene_waits().page_wait, 1);
  Release(VK_BACK);
  // Lets the release reach the previous state; without this frame the second Backspace would look
  // like the first one still held.
  Frame();
  script_->cancel_label = "cancelled";
  Press(VK_BACK);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(script_->cancel_input);
  EXPECT_EQ(scene_waits().page_wait, 0);
}

struct LatchCase {
  const char* name;
  // Puts one input down or lets it go in the device state. A plain function pointer is enough
  // because the lambdas in the table capture nothing.
  void (*hold)(DIApplication& in, bool down);
};

class LatchTest : public SceneFrameTest, public testing::WithParamInterface<LatchCase> {};

TEST_P(LatchTest, TheLatchHoldsUntilTheInputIsLetGo) {
  // A process made after the scene lies above it. One frame run in that situation sets the latch,
  // and it stays set after the process is deleted.
  auto* battle = new Below("Battle");
  Frame();
  delete battle;
  ASSERT_TRUE(scene_frame_state().input_latch);
  GetParam().hold(In(), true);
  // Two frames, since in the second one the input is also in the previous state: the latch must
  // look at what is down now, not only at new presses.
  Frame();
  Frame();
  EXPECT_TRUE(scene_frame_state().input_latch);
  GetParam().hold(In(), false);
  Frame();
  EXPECT_FALSE(scene_frame_state().input_latch);
}

// Each keyboard, stick, pad and mouse input listed must hold the latch by itself. The names become
// part of the test names, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LatchTest,
    testing::Values(LatchCase{"Return", [](DIApplication& in, bool d) { in.keys[VK_RETURN] = d ? 0x80 : 0; }},
                    LatchCase{"Left", [](DIApplication& in, bool d) { in.keys[VK_LEFT] = d ? 0x80 : 0; }},
                    LatchCase{"Keypad8", [](DIApplication& in, bool d) { in.keys[VK_NUMPAD8] = d ? 0x80 : 0; }},
                    LatchCase{"StickDown", [](DIApplication& in, bool d) { in.pad.stick_y = d ? 950 : 0; }},
                    LatchCase{"Pad0", [](DIApplication& in, bool d) { in.pad.joy.rgbButtons[0] = d ? 0x80 : 0; }},
                    LatchCase{"Pad1", [](DIApplication& in, bool d) { in.pad.joy.rgbButtons[1] = d ? 0x80 : 0; }},
                    LatchCase{"Pad3", [](DIApplication& in, bool d) { in.pad.joy.rgbButtons[3] = d ? 0x80 : 0; }},
                    LatchCase{"Space", [](DIApplication& in, bool d) { in.keys[VK_SPACE] = d ? 0x80 : 0; }},
                    LatchCase{"LeftButton", [](DIApplication& in, bool d) { in.mouse_state.buttons[0] = d ? 0x80 : 0; }},
                    LatchCase{"RightButton", [](DIApplication& in, bool d) { in.mouse_state.buttons[1] = d ? 0x80 : 0; }}),
    [](const testing::TestParamInfo<LatchCase>& info) { return std::string(info.param.name); });

// What covers the page: a camp that runs the scene under it, or a top-level menu over it.
struct CoverCase {
  const char* name;
  // Called with true to put the cover on and with false to take it off; the fixture's TearDown
  // relies on false being allowed when the cover is already gone.
  void (*cover)(bool on);
};

class CoveredPageTest : public SceneFrameTest, public testing::WithParamInterface<CoverCase> {
 protected:
  void TearDown() override {
    // Both covers live in state outside the fixture object, so they are lifted here even if the
    // test stopped early. After a complete run this only writes the same values again.
    GetParam().cover(false);
    SceneFrameTest::TearDown();
  }
};

// While covered, the page takes no input: Return and a click neither end it nor hide it, Up opens
// no backlog. The input that closes the cover, still held when it has gone, does not reach it
// either; the next press does.
TEST_P(CoveredPageTest, ThePageTakesNoInputWhileCoveredNorTheInputHeldWhenTheCoverGoes) {
  PageWait();
  GetParam().cover(true);
  // Each key is down for one frame and up for the next, so every one of them arrives as a new
  // press and is ignored because of the cover, not because it was held.
  for (const int vk : {VK_RETURN, VK_SPACE, VK_UP}) {
    Press(vk);
    Frame();
    Release(vk);
    Frame();
  }
  In().mouse_state.buttons[0] = 0x80;
  Frame();
  In().mouse_state.buttons[0] = 0;
  Frame();
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(tovrane::script::current_message_window().state, 2) << "not hidden";
  EXPECT_FALSE(tovrane::script::backlog_window_exists());
  // Pressed under the cover and kept down while the cover goes. The frame after that must not take
  // it for a press on the page; only the release and a second press end the page.
  Press(VK_RETURN);
  Frame();
  GetParam().cover(false);
  Frame();
  EXPECT_EQ(scene_waits().page_wait, 1) << "the Return that closed the cover";
  Release(VK_RETURN);
  Frame();
  Press(VK_RETURN);
  Frame();
  EXPECT_EQ(scene_waits().page_wait, 0) << "a new Return ends the page";
}

INSTANTIATE_TEST_SUITE_P(
    Covers, CoveredPageTest,
    testing::Values(CoverCase{"Camp", [](bool on) { tovrane::script::script_step_hold = on ? 1 : 0; }},
                    CoverCase{"TopMenu",
                              [](bool on) {
                                // A lambda and a bare nullptr have no common type for the
                                // conditional; the cast gives one, and the lambda converts to that
                                // function pointer.
                                tovrane::script::system_menu_calls().top_menu_open =
                                    on ? [] { return true; } : static_cast<bool (*)()>(nullptr);
                              }}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

class PadKeyTest : public SceneFrameTest {
 protected:
  void SetUp() override {
    SceneFrameTest::SetUp();
    scene_state().link_list.push_back({u"link", 1, {}});
    // Done after the base set-up, because window_ has to exist by then.
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordKeys));
    // Both times are sums of 1/8 s frames that a double holds exactly, so the frame on which a
    // repeat falls does not depend on rounding.
    In().repeat_delay = 0.5;
    In().repeat_interval = 0.25;
  }
};

TEST_F(PadKeyTest, AHeldButtonSendsReturnThenRepeats) {
  // Frames of 1/8 s: the 0.5 s delay ends on the fourth frame after the press, the 0.25 s
  // interval on every second frame after that.
  PadDown(0);
  std::vector<LPARAM> data;
  for (int frame = 0; frame < 9; ++frame) {
    // Comparing the size before and after tells a frame that sent a key from one that did not; the
    // latter is noted as 0.
    const std::size_t before = seen.keys.size();
    Frame(0.125);
    data.push_back(seen.keys.size() > before ? seen.keys.back().second : 0);
  }
  // The press itself carries 0x4001, the repeats carry 1. With the press as frame 0, the delay
  // ends on frame 4 (4 x 0.125 = 0.5) and the repeats follow on frames 6 and 8.
  EXPECT_EQ(data, (std::vector<LPARAM>{0x4001, 0, 0, 0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(seen.keys.back().first, WPARAM{VK_RETURN});
}

// Up and right are pushed fully at the same time. Exactly one message may come out, and it is the
// one for the vertical axis; negative stick_y is up.
TEST_F(PadKeyTest, TheVerticalAxisWinsOverTheHorizontal) {
  In().pad.stick_y = -1000;
  In().pad.stick_x = 1000;
  Frame();
  ASSERT_EQ(seen.keys.size(), 1u);
  EXPECT_EQ(seen.keys[0].first, WPARAM{VK_UP});
}

TEST_F(SceneFrameTest, TheViewerWordOpensTheViewerOnceInWindowMode) {
  // The word is found behind another letter and in mixed case. Once it has opened the viewer the
  // typed text is emptied, so the same typing cannot trigger again on the next frame.
  for (const char c : std::string("xPlumWOAD")) tovrane::AppendTypedText(c);
  Frame();
  const HWND viewer = variable_viewer().window;
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(IsWindowVisible(viewer));
  EXPECT_EQ(GetParent(viewer), window_);
  EXPECT_TRUE(tovrane::TypedText().empty());
  for (const char c : std::string("plumwoad")) tovrane::AppendTypedText(c);
  Frame();
  EXPECT_EQ(variable_viewer().window, viewer);  // one viewer at a time

  // SendMessage returns only after the window has handled the close, so the checks can follow
  // directly. The stored handle must be cleared too, or the viewer would still count as open.
  SendMessageW(viewer, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(viewer));
  EXPECT_EQ(variable_viewer().window, nullptr);
  // Outside window mode the word has no effect, even though no viewer is open any more.
  tovrane::ShellState().windowed = 0;
  for (const char c : std::string("plumwoad")) tovrane::AppendTypedText(c);
  Frame();
  EXPECT_EQ(variable_viewer().window, nullptr);
}

TEST_F(SceneFrameTest, TheHandOffAdvancesTheFirstLiveProcessBelow) {
  // Processes stack in the order they are made. The scene is deleted and made again last, so that
  // it lies on top with Battle directly below it and Field at the bottom.
  delete script_;
  auto* lowest = new Below("Field");
  auto* below = new Below("Battle");
  script_ = new CScriptProcess();
  Frame(0.25);
  EXPECT_EQ(below->given, std::vector<double>{0.25});
  EXPECT_TRUE(lowest->given.empty());
  // With Battle no longer alive the second frame reaches neither process: Battle keeps its single
  // entry and Field still has none.
  below->alive = 0;
  Frame(0.25);
  EXPECT_EQ(below->given.size(), 1u);
  EXPECT_TRUE(lowest->given.empty());
}

TEST_F(SceneFrameTest, WithAnotherWindowActiveOnlyTheTailRuns) {
  const HWND other = CreateWindowExW(0, u"MessageTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  ShowWindow(other, SW_SHOW);
  // Takes the activation away from the scene's window. The step is then not taken, but the objects
  // are still stepped with the full 0.5.
  SetActiveWindow(other);
  EXPECT_FALSE(Frame(0.5));
  EXPECT_EQ(seen.object_steps, std::vector<double>{0.5});
  scene_waits().restart_request = true;
  script_->advance(0.5);
  EXPECT_FALSE(scene_waits().restart_request);  // the tail ran the restart
  DestroyWindow(other);
}

TEST_F(SceneFrameTest, AnOpenBacklogStopsTheSceneClock) {
  tovrane::script::test::message_doubles().backlog_window_exists = [] { return true; };
  // The objects are still stepped once, but with 0.0 in place of the frame's 0.5, so they stand
  // still behind the backlog.
  tovrane::script::test::scene_frame_doubles().backlog_update = [](POINT, double) { return 0.0; };
  Frame(0.5);
  EXPECT_EQ(seen.object_steps, std::vector<double>{0.0});
}

// On an unread page the toggle leaves skip off. With MsgSkipUnseen set the same call turns it on,
// and MsgSkipFlag goes on together with MsgSkipMode.
TEST_F(SceneFrameTest, SkipStaysOffOnAnUnreadPageUnlessUnseenTextMaySkip) {
  tovrane::script::read_record().page_unread = 1;
  tovrane::script::scene_toggle_skip();
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 0);
  tovrane::Settings().MsgSkipUnseen = 1;
  tovrane::script::scene_toggle_skip();
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
  EXPECT_EQ(scene_state().flags.MsgSkipFlag, 1);
}

// At no point may both modes be on: each toggle that switches its own mode on clears the other
// one.
TEST_F(SceneFrameTest, SkipAndAutoTurnEachOtherOff) {
  scene_state().flags.MsgAutoMode = 1;
  tovrane::script::scene_toggle_skip();
  EXPECT_EQ(scene_state().flags.MsgAutoMode, 0);
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
  tovrane::script::scene_toggle_auto();
  EXPECT_EQ(scene_state().flags.MsgAutoMode, 1);
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 0);
}

TEST_F(SceneFrameTest, AutoOnClosesAnOpenBacklog) {
  // Static because the double is a lambda without captures; set to 0 on its own line since a
  // static keeps its value when the test is repeated in one run.
  static int closes;
  closes = 0;
  tovrane::script::test::message_doubles().backlog_is_open = [] { return true; };
  tovrane::script::test::message_doubles().backlog_close = [] { ++closes; };
  tovrane::script::scene_toggle_auto();
  EXPECT_EQ(closes, 1);
  // This call turns auto off. The double still reports an open backlog, so the unchanged count
  // shows that only switching auto on closes it.
  tovrane::script::scene_toggle_auto();
  EXPECT_EQ(closes, 1);
}

// With auto_wait_ms at 1200 a wait that is down to 100 starts over at 1200. With auto_wait_ms at 0
// the wait is not an auto wait, and its 100 is left alone.
TEST_F(SceneFrameTest, AVoiceStartedDuringAnAutoWaitRestartsIt) {
  scene_waits().auto_wait_ms = 1200;
  scene_waits().wait_ms = 100;
  tovrane::script::scene_voice_started();
  EXPECT_EQ(scene_waits().wait_ms, 1200u);
  scene_waits().auto_wait_ms = 0;
  scene_waits().wait_ms = 100;
  tovrane::script::scene_voice_started();
  EXPECT_EQ(scene_waits().wait_ms, 100u);
}

TEST_F(SceneFrameTest, AnIdleFrameAllocatesNothing) {
  // The custom keys are read from the settings once they exist.
  const std::int32_t keys[12] = {};
  ASSERT_EQ(RegWriteValue(u"custom", u"KeyCustom", REG_BINARY, keys, sizeof keys), 1);
  // The fixture's double appends to a vector, which may allocate and would then be counted against
  // the frame.
  tovrane::script::test::object_runner_doubles().model_runtime_step = [](double) {};
  // A first frame outside the count, so that anything set up once is already there.
  Frame();
  scene_waits().page_wait = 1;
  const test_support::AllocationCount allocations;
  // Called directly, not through Frame, so that only the scene's own work falls between the start
  // of the count and its reading.
  script_->advance(1.0 / 60);
  EXPECT_EQ(allocations.count(), 0u);
}

TEST_F(SceneFrameTest, TheCurtainBlocksTheScene) {
  EXPECT_FALSE(tovrane::script::script_process_blocked());
  scene_waits().curtain_time = 0.5;
  EXPECT_TRUE(tovrane::script::script_process_blocked());
}

}  // namespace

// The hold stops the script step alone. Two frames take the curtain from 0.5 to 0 and step the
// objects twice, and even the frame on which the curtain ends takes no step.
TEST_F(SceneFrameTest, AHeldSceneTakesNoScriptStepWhileItsCurtainAndObjectsGoOn) {
  scene_waits().curtain_time = 0.5;
  tovrane::script::script_step_hold = 1;
  EXPECT_FALSE(Frame(0.25));
  EXPECT_EQ(scene_waits().curtain_time, 0.25);
  EXPECT_FALSE(Frame(0.25));
  EXPECT_EQ(scene_waits().curtain_time, 0.0);
  EXPECT_EQ(seen.object_steps.size(), 2u);
  // The hold is a global, so it has to be set back here; the step then runs again on the next
  // frame.
  tovrane::script::script_step_hold = 0;
  EXPECT_TRUE(Frame());
}

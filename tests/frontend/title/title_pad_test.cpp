// The title's pad adapter on set input states and a frame time chosen by the test: what each
// frame posts to the main window.
#include "frontend/title/title_pad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"
#include "support/test_window.h"

namespace title_pad_test {

using namespace tovrane::frontend;

namespace {

// One message taken from the window's queue. lParam is left out, so the comparisons cover just the
// message and its wParam.
struct PadPosted {
  UINT message;
  WPARAM w;
  bool operator==(const PadPosted&) const = default;
};
// Lets a failed expectation print readable values in hexadecimal: kLeft appears as {100, 25}.
std::ostream& operator<<(std::ostream& out, const PadPosted& p) { return out << "{" << std::hex << p.message << ", " << p.w << "}"; }

// kKeyUp has a wParam of 0: the release after a direction step does not say which direction ended.
// Return and Escape have releases that carry their own key.
const PadPosted kLeft{WM_KEYDOWN, VK_LEFT}, kRight{WM_KEYDOWN, VK_RIGHT}, kUp{WM_KEYDOWN, VK_UP},
    kDown{WM_KEYDOWN, VK_DOWN}, kKeyUp{WM_KEYUP, 0}, kReturn{WM_KEYDOWN, VK_RETURN},
    kReturnUp{WM_KEYUP, VK_RETURN}, kEscape{WM_KEYDOWN, VK_ESCAPE}, kEscapeUp{WM_KEYUP, VK_ESCAPE},
    kPageUp{WM_KEYDOWN, VK_PRIOR}, kPageDown{WM_KEYDOWN, VK_NEXT};
using Frames = std::vector<std::vector<PadPosted>>;

// The 0.5 s delay is exactly 32 of these frames and the 0.125 s interval exactly 8, so no rounding
// can move a step to a neighbouring frame.
constexpr double kFrame = 1.0 / 64.0;  // seconds, exact in binary like the delays below
constexpr BYTE kDownBit = 0x80;

// Fixture that plays the input device by hand. A frame is a Poll, which shifts the states and
// applies a change, followed by Frame, which runs the adapter and collects what it posted. Calling
// Frame without a Poll would show it the same press edges again.
class TitlePadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test_support::CreateShownTestWindow(u"TitlePadTest", 640, 480);
    // The adapter posts to this window, so it must be set before a frame runs.
    tovrane::ShellGlobals().MainWindow = window_;
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
    in_ = tovrane::DIApplication::Instance();
    in_->repeat_delay = 0.5;
    in_->repeat_interval = 0.125;
    // With a range of 1000, the nine-tenths threshold falls at 900.
    in_->axis_maximum = 1000;
    tovrane::Settings() = {};
    title_pad_state() = {};
    // Drops messages left from showing the window, so the first frame's result is the adapter's
    // alone.
    Drain();
  }
  void TearDown() override {
    Drain();
    // The Ctrl test presses a key without releasing it; the reset keeps it from speeding up the
    // repeats of later tests.
    platform::test::ResetKeyboardState();
    title_pad_state() = {};
    tovrane::Settings() = {};
    tovrane::DIApplication::Release();
    DestroyWindow(window_);
    tovrane::ShellGlobals() = {};
  }

  // The presence of this record is what makes the stick count; the stick values themselves are
  // still read from in_->pad.
  void ConnectPad() { in_->xinput = std::make_unique<tovrane::DIXInputRecord>(); }
  void Stick(const int x, const int y) {
    in_->pad.stick_x = x;
    in_->pad.stick_y = y;
  }
  // One poll: the current states become the previous ones, then `change` sets the new ones.
  template <class Change>
  void Poll(Change change) {
    // The order matters: the old states must be saved before `change` writes the new ones, or no
    // edge would be visible between the two.
    std::copy(std::begin(in_->keys), std::end(in_->keys), std::begin(in_->previous_keys));
    in_->previous_mouse = in_->mouse_state;
    in_->previous_pad = in_->pad;
    // The wheel is a movement per poll and not a position, so it goes back to zero, while keys,
    // buttons and stick stay as they were.
    in_->mouse_state.wheel = 0;
    change();
  }
  // A poll without a change means that whatever was down is now held.
  void Poll() {
    Poll([] {});
  }
  // What one frame of `seconds` posts.
  std::vector<PadPosted> Frame(const double seconds = kFrame) {
    title_pad_input(seconds);
    return Drain();
  }
  // `count` frames without a change of input.
  Frames Run(const int count, const double seconds = kFrame) {
    // Polls before every frame, so a press the caller has already run through Frame counts as held
    // here. Callers put their own first frame in front, which makes index 0 the frame of the
    // press.
    Frames frames;
    for (int i = 0; i < count; ++i) {
      Poll();
      frames.push_back(Frame(seconds));
    }
    return frames;
  }
  std::vector<PadPosted> Drain() const {
    std::vector<PadPosted> posted;
    MSG msg{};
    // Keys first, then buttons (no frame of these tests posts both); the paint request stays.
    while (PeekMessageW(&msg, window_, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) posted.push_back({msg.message, msg.wParam});
    // The range begins at WM_LBUTTONDOWN, just above WM_MOUSEMOVE, so pointer movement over the
    // test window stays out of the result.
    while (PeekMessageW(&msg, window_, WM_LBUTTONDOWN, WM_RBUTTONUP, PM_REMOVE))
      posted.push_back({msg.message, msg.wParam});
    return posted;
  }
  // The frames (counted from 0) that posted the message.
  static std::vector<int> FramesWith(const Frames& frames, const PadPosted& message) {
    // A frame that posted the message twice is listed twice, so a doubled step fails the
    // comparison too.
    std::vector<int> found;
    for (std::size_t i = 0; i < frames.size(); ++i)
      for (const PadPosted& p : frames[i])
        if (p == message) found.push_back(static_cast<int>(i));
    return found;
  }

  HWND window_ = nullptr;
  tovrane::DIApplication* in_ = nullptr;
};

TEST_F(TitlePadTest, StickHeldRightStepsAtOnceThenAfterTheDelayThenEveryInterval) {
  ConnectPad();
  Poll([&] { Stick(1000, 0); });
  Frames frames{Frame()};
  // Together with the first frame this covers frames 0 to 60; the next step would come at frame
  // 64.
  const Frames more = Run(60);
  frames.insert(frames.end(), more.begin(), more.end());
  // 0.5 s of first delay, then 0.125 s between repeats, at 1/64 s a frame.
  EXPECT_EQ(FramesWith(frames, kRight), (std::vector<int>{0, 32, 40, 48, 56}));
  EXPECT_EQ(FramesWith(frames, kKeyUp), (std::vector<int>{1, 33, 41, 49, 57})) << "each step's next frame has none";
  EXPECT_TRUE(FramesWith(frames, kLeft).empty());
}

TEST_F(TitlePadTest, ThePushMustPassNineTenthsOfTheRange) {
  ConnectPad();
  Poll([&] { Stick(899, 0); });
  EXPECT_TRUE(Frame().empty());
  // A value of exactly 900 is enough, while 899 above is not. Negative y is up.
  Poll([&] { Stick(0, -900); });
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kUp}));
}

TEST_F(TitlePadTest, WithoutAPadTheStickGivesNothing) {
  Poll([&] { Stick(1000, 1000); });
  EXPECT_TRUE(Frame().empty());
}

TEST_F(TitlePadTest, CtrlMakesTheRepeatsTenTimesFaster) {
  ConnectPad();
  platform::test::PushKeyEvent(window_, 224, true);  // left Ctrl
  // Removes any message the pushed Ctrl key itself left in the queue, so it is not taken for one
  // of the adapter's.
  Drain();
  // Checks that the pushed event really reads as a held Ctrl; otherwise a wrong repeat rate below
  // would have two possible causes.
  ASSERT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
  Poll([&] { Stick(1000, 0); });
  Frames frames{Frame()};
  const Frames more = Run(8);
  frames.insert(frames.end(), more.begin(), more.end());
  // 10/64 s of repeat time a frame: the first delay passes in four frames, each interval in one.
  EXPECT_EQ(FramesWith(frames, kRight), (std::vector<int>{0, 4, 5, 6, 7, 8}));
}

// The button stays down through Run because a plain Poll keeps the pad state. Four frames at ten
// times the speed make 40/64 s, the first to pass the 0.5 s delay; three make just 30/64 s.
TEST_F(TitlePadTest, PadButtonTwoAlsoMakesTheRepeatsFaster) {
  ConnectPad();
  Poll([&] {
    Stick(1000, 0);
    in_->pad.joy.rgbButtons[2] = kDownBit;
  });
  Frames frames{Frame()};
  const Frames more = Run(6);
  frames.insert(frames.end(), more.begin(), more.end());
  EXPECT_EQ(FramesWith(frames, kRight), (std::vector<int>{0, 4, 5, 6}));
}

TEST_F(TitlePadTest, ReleasingPostsOneKeyUpAndRestartsTheFirstDelay) {
  ConnectPad();
  Poll([&] { Stick(1000, 0); });
  // A first frame longer than the whole delay still gives a single step.
  EXPECT_EQ(Frame(0.6), (std::vector<PadPosted>{kRight}));
  Poll([&] { Stick(0, 0); });
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kKeyUp}));
  EXPECT_TRUE(Run(3).back().empty());
  Poll([&] { Stick(1000, 0); });
  Frames frames{Frame()};
  // Covers frames 1 to 35 of the second push. Repeat time left over from the first push would
  // bring the step at frame 32 forward.
  const Frames more = Run(35);
  frames.insert(frames.end(), more.begin(), more.end());
  EXPECT_EQ(FramesWith(frames, kRight), (std::vector<int>{0, 32})) << "the first delay again";
}

TEST_F(TitlePadTest, ADiagonalMovesOnTheDominantAxisOnly) {
  ConnectPad();
  // Both axes are past the 900 threshold, so the larger size decides: 1000 up beats 950 right.
  Poll([&] { Stick(950, -1000); });
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kUp}));
  // Forgets the direction just stepped, so the next diagonal is judged as a fresh push.
  title_pad_state() = {};
  Poll([&] { Stick(-1000, 950); });
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kLeft}));
  title_pad_state() = {};
  Poll([&] { Stick(1000, 1000); });
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kRight})) << "a tie goes to the horizontal axis";
}

// Turns in consecutive frames each post a step with no key up between them; the key up comes in
// the first frame without a turn.
TEST_F(TitlePadTest, EachWheelTurnIsOneStep) {
  for (int turn = 0; turn < 3; ++turn) {
    Poll([&] { in_->mouse_state.wheel = 120; });
    EXPECT_EQ(Frame(), (std::vector<PadPosted>{kUp})) << "forward, turn " << turn;
  }
  Poll([&] { in_->mouse_state.wheel = -120; });
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kDown}));
  Poll();
  EXPECT_EQ(Frame(), (std::vector<PadPosted>{kKeyUp}));
  // The key up was already posted in the frame before, so an empty result here means the turn
  // itself was ignored.
  tovrane::Settings().WheelEnable = 0;
  Poll([&] { in_->mouse_state.wheel = 120; });
  EXPECT_TRUE(Frame().empty()) << "the wheel switched off";
}

// No pad is connected here: the buttons are read without the record that the stick needs. A press
// posts in the frame where it goes down, a held button posts nothing, and the page keys have no
// release message.
TEST_F(TitlePadTest, PadButtonsBecomeKeys) {
  struct Case {
    int pad_button;
    std::vector<PadPosted> on, off;
  };
  const Case cases[] = {{0, {kReturn}, {kReturnUp}},  {3, {kReturn}, {kReturnUp}},
                        {1, {kEscape}, {kEscapeUp}},  {4, {kPageUp}, {}},
                        {6, {kPageUp}, {}},           {5, {kPageDown}, {}},
                        {7, {kPageDown}, {}}};
  for (const Case& c : cases) {
    Poll([&] { in_->pad.joy.rgbButtons[c.pad_button] = kDownBit; });
    EXPECT_EQ(Frame(), c.on) << "pad button " << c.pad_button;
    Poll();
    EXPECT_TRUE(Frame().empty()) << "held, pad button " << c.pad_button;
    Poll([&] { in_->pad.joy.rgbButtons[c.pad_button] = 0; });
    EXPECT_EQ(Frame(), c.off) << "let go, pad button " << c.pad_button;
  }
}

// Unlike the pad's buttons, the keyboard keys here post no release for the Return or Escape they
// stand for. The left and right mouse buttons post both halves.
TEST_F(TitlePadTest, KeysAndMouseButtonsBecomeKeysAndButtonMessages) {
  struct Case {
    const char* what;
    BYTE* state;
    std::vector<PadPosted> on, off;
  };
  // The cases point straight into the input states. This works because Poll changes those states
  // in place and does not replace them.
  const Case cases[] = {
      {"keypad Enter", &in_->keys[tovrane::KeypadEnterVk], {kReturn}, {}},
      {"Backspace", &in_->keys[VK_BACK], {kEscape}, {}},
      {"Space", &in_->keys[VK_SPACE], {kEscape}, {}},
      {"fourth button", &in_->mouse_state.buttons[3], {kPageUp}, {}},
      {"fifth button", &in_->mouse_state.buttons[4], {kPageDown}, {}},
      {"left button", &in_->mouse_state.buttons[0], {{WM_LBUTTONDOWN, 0}}, {{WM_LBUTTONUP, 0}}},
      {"right button", &in_->mouse_state.buttons[1], {{WM_RBUTTONDOWN, 0}}, {{WM_RBUTTONUP, 0}}},
  };
  for (const Case& c : cases) {
    Poll([&] { *c.state = kDownBit; });
    EXPECT_EQ(Frame(), c.on) << c.what;
    Poll();
    EXPECT_TRUE(Frame().empty()) << "held: " << c.what;
    Poll([&] { *c.state = 0; });
    EXPECT_EQ(Frame(), c.off) << "let go: " << c.what;
  }
}

// Two buttons of different devices are let go one after the other; the flag must outlast the first
// release and fall in the frame where the second is up.
TEST_F(TitlePadTest, SuppressionEndsOnceEveryWatchedButtonIsUp) {
  title_pad_state().input_suppressed = true;
  Poll([&] {
    in_->pad.joy.rgbButtons[7] = kDownBit;
    in_->keys[VK_SPACE] = kDownBit;
  });
  // What the frame posts does not matter here; it is run for its effect on the flag.
  Frame();
  EXPECT_TRUE(title_pad_state().input_suppressed);
  Poll([&] { in_->pad.joy.rgbButtons[7] = 0; });
  Frame();
  EXPECT_TRUE(title_pad_state().input_suppressed) << "Space is still down";
  Poll([&] { in_->keys[VK_SPACE] = 0; });
  Frame();
  EXPECT_FALSE(title_pad_state().input_suppressed);
}

}  // namespace

}  // namespace title_pad_test

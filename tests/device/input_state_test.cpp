// The input object fed as the main window feeds it: key presses as raw-input records and as key
// messages, the mouse, polls with their hold timers, an inactive window, and the pads.
#include <cstring>

#include "input_fixture.h"
#include "platform/input/keyboard.h"
#include "platform/input/raw_input.h"
#include "platform/kernel/debug_output.h"
#include "platform/windows/messages.h"

namespace input_state_test {

using namespace input_test;

using tovrane::DIApplication;

namespace {
// One key by its SDL scan code, with the state byte it must set and the byte of the key it is most
// easily confused with.
struct KeyCase {
  const char* name;
  int sdl_scancode;
  UINT state_vk;  // the state byte the key must set
  UINT other_vk;  // a state byte it must leave alone
};

// Raw (true) or the key-message fallback (false).
class KeyPaths : public InputTest, public ::testing::WithParamInterface<std::tuple<bool, KeyCase>> {
 protected:
  // Both steps are needed. Removing the registration stops the raw records, and clearing the flag
  // makes the input object accept key messages instead. RIDEV_REMOVE requires a null target
  // window.
  void UseMessages() {
    const RAWINPUTDEVICE remove{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_KEYBOARD, RIDEV_REMOVE, nullptr};
    ASSERT_TRUE(RegisterRawInputDevices(&remove, 1, sizeof remove));
    In().keyboard->raw = 0;
  }
};
}  // namespace

TEST_P(KeyPaths, AKeyPressReachesItsOwnStateByte) {
  const auto [raw, c] = GetParam();
  // Set-up leaves the keyboard on raw input, so the raw half of the cases needs no preparation.
  EXPECT_EQ(In().keyboard->raw, 1);
  if (!raw) UseMessages();
  platform::test::PushKeyEvent(window_, c.sdl_scancode, true);
  Drain();
  EXPECT_EQ(In().keyboard->states[c.state_vk], 0x80);
  // The two Enter keys share a scan code, and the two Shift keys share one virtual key in
  // messages. Checking the neighbour catches a press that lands on the wrong one or on both.
  EXPECT_EQ(In().keyboard->states[c.other_vk], 0);
  // Taking the request also clears it, so one key press asks for one frame and the second call
  // answers false.
  EXPECT_TRUE(In().TakeFrameRequest());
  EXPECT_FALSE(In().TakeFrameRequest());
  ASSERT_EQ(PollAt(1.0), S_OK);
  // Messages change the live states; a poll then moves the last snapshot to previous_keys and
  // copies the live states into keys. A key down in keys and up in previous_keys is a fresh press.
  EXPECT_EQ(In().keys[c.state_vk], 0x80);
  EXPECT_EQ(In().previous_keys[c.state_vk], 0);
  platform::test::PushKeyEvent(window_, c.sdl_scancode, false);
  Drain();
  PollAt(1.1);
  EXPECT_EQ(In().keys[c.state_vk], 0);
  // After the release the same pair reads the other way round, up now and down before.
  EXPECT_EQ(In().previous_keys[c.state_vk], 0x80);
}

// Two paths times five keys makes ten tests.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPaths,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(KeyCase{"A", kSdlA, 'A', 'B'},
                                         KeyCase{"Enter", kSdlEnter, VK_RETURN, tovrane::KeypadEnterVk},
                                         KeyCase{"KeypadEnter", kSdlKeypadEnter, tovrane::KeypadEnterVk, VK_RETURN},
                                         KeyCase{"LeftShift", kSdlLeftShift, VK_LSHIFT, VK_RSHIFT},
                                         KeyCase{"RightShift", kSdlRightShift, VK_RSHIFT, VK_LSHIFT})),
    [](const auto& info) {
      // Test names must be unique, so the path goes in front of the key, as in RawEnter and
      // MessagesEnter.
      return std::string(std::get<0>(info.param) ? "Raw" : "Messages") + std::get<1>(info.param).name;
    });

TEST_F(InputTest, AKeyMessageIsPlacedByItsScanCodeAndExtendedBit) {
  In().keyboard->raw = 0;
  // Bits 16 to 23 of a key message's lParam hold the scan code, bit 24 marks an extended key, and
  // the low word is the repeat count. Scan code 0x1C with the extended bit is the Enter of the
  // keypad.
  const LPARAM keypad_enter = (0x1CL << 16) | (1L << 24) | 1;
  In().OnRawInput(WM_KEYDOWN, VK_RETURN, keypad_enter);
  EXPECT_EQ(In().keyboard->states[0xC3], 0x80);
  EXPECT_EQ(In().keyboard->states[VK_RETURN], 0);
  // VK_SHIFT does not say which side was pressed; the scan code 0x36 does, and it places the key
  // at VK_RSHIFT.
  In().OnRawInput(WM_KEYDOWN, VK_SHIFT, 0x36L << 16);
  EXPECT_EQ(In().keyboard->states[VK_RSHIFT], 0x80);
  In().OnRawInput(WM_KEYDOWN, VK_LBUTTON, 0);  // mouse and pad codes never become keys
  In().OnRawInput(WM_KEYDOWN, 0xC5, 0);
  EXPECT_EQ(In().keyboard->states[VK_LBUTTON], 0);
  EXPECT_EQ(In().keyboard->states[0xC5], 0);
  // A false return means the message was not consumed and still reaches the default procedure, yet
  // the state byte has been cleared.
  EXPECT_FALSE(In().OnRawInput(WM_KEYUP, VK_SHIFT, 0x36L << 16));
  EXPECT_EQ(In().keyboard->states[VK_RSHIFT], 0);
}

TEST_F(InputTest, RawMouseMotionWheelAndSwappedButtons) {
  // With the swap on, the physical right button must be reported as button 0, and button 1 must
  // stay up.
  In().swap_buttons = 1;
  platform::test::PushMouseMotion(window_, 10, 10, 3, -4);
  platform::test::PushMouseButton(window_, 3, true, 10, 10);  // the physical right button
  platform::test::PushMouseWheel(window_, 0, 1);
  Drain();
  ASSERT_EQ(PollAt(1.0), S_OK);
  EXPECT_EQ(In().mouse_state.x, 3);
  EXPECT_EQ(In().mouse_state.y, -4);
  // One wheel step is reported as 120, the standard wheel delta.
  EXPECT_EQ(In().mouse_state.wheel, 120);
  EXPECT_EQ(In().mouse_state.buttons[0], 0x80);
  EXPECT_EQ(In().mouse_state.buttons[1], 0);
  // A negative timer means the button fires in this very poll; the held-key test below follows the
  // values through.
  EXPECT_LT(In().mouse_timers[0], 0.0);
  PollAt(1.1);
  EXPECT_EQ(In().mouse_state.x, 0);  // motion is per poll
}

TEST_F(InputTest, MouseKeyFlagsWithOnlyTheRightButtonDown) {
  EXPECT_EQ(tovrane::GetMouseKeyFlags(), 0u);
  platform::test::PushMouseButton(window_, 3, true, 10, 10);
  Drain();
  // 2 is MK_RBUTTON. With a single button down, a mix-up of the left and right bits would show as
  // 1.
  EXPECT_EQ(tovrane::GetMouseKeyFlags(), 2u);
}

TEST_F(InputTest, MouseMessagesWithoutRawInput) {
  // Clearing the flag alone is enough here, because the messages are passed to the input object
  // directly.
  In().mouse->raw = 0;
  In().OnRawInput(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
  // Mouse messages carry positions, not movements, so the result is the last one, (8, 3), and not
  // the sum (13, 10).
  In().OnRawInput(WM_MOUSEMOVE, 0, MAKELPARAM(8, 3));
  // The high word 2 names the second extra button, which follows left, right, middle and the first
  // extra button and so has index 4.
  In().OnRawInput(WM_XBUTTONDOWN, MAKEWPARAM(0, 2), 0);
  // The delta travels as an unsigned 16-bit word, 0xFF88 for -120, and has to be read back as a
  // signed value.
  In().OnRawInput(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(In().mouse->x, 8);
  EXPECT_EQ(In().mouse->y, 3);
  EXPECT_EQ(In().mouse->buttons[4], 0x80);
  EXPECT_EQ(In().mouse->wheel, -120);
}

TEST_F(InputTest, KeyboardRepeatAndWheelStepsComeFromTheSystem) {
  // The desktop defaults: delay 1 and speed 31.
  EXPECT_DOUBLE_EQ(In().repeat_delay, 0.5);
  // Speeds 0 to 31 are spread over 2.5 to 30 repeats a second. At 31 the rate is 27.5 + 2.5 = 30,
  // and the interval is 1.2 / 30 = 0.04 seconds.
  EXPECT_DOUBLE_EQ(In().repeat_interval, 1.2 / (31 * 27.5 / 31 + 2.5));
  const bool wheel = GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0;
  // With a wheel present, the threshold is half a notch and the offset one less than that. Without
  // one all three are 0, so the test holds on either kind of machine.
  EXPECT_EQ(In().wheel_notch, wheel ? 120 : 0);
  EXPECT_EQ(In().wheel_threshold, wheel ? 60 : 0);
  EXPECT_EQ(In().wheel_offset, wheel ? 59 : 0);
}

TEST_F(InputTest, AHeldKeyFiresThenRepeatsByTheRunningTime) {
  // Fixed round values replace the system's settings, so the times below can be worked out by
  // hand.
  In().repeat_delay = 0.5;
  In().repeat_interval = 0.1;
  platform::test::PushKeyEvent(window_, kSdlA, true);
  Drain();
  const double* timer = &In().key_timers['A'];
  PollAt(10.0);
  // The size of a timer is the running time at which the key fires next, and a minus sign says
  // that it fires in this poll. The first press at 10.0 fires at once and sets 10.0 + 0.5.
  EXPECT_DOUBLE_EQ(*timer, -10.5);
  PollAt(10.25);
  // The key is still held but 10.5 has not come, so the same time stands without the minus sign.
  EXPECT_DOUBLE_EQ(*timer, 10.5);
  PollAt(10.5);
  // The due time is reached exactly and counts as due. From here the shorter repeat interval
  // applies: 10.5 + 0.1.
  EXPECT_DOUBLE_EQ(*timer, -10.6);
  PollAt(10.55);
  EXPECT_DOUBLE_EQ(*timer, 10.6);
  platform::test::PushKeyEvent(window_, kSdlA, false);
  Drain();
  PollAt(10.6);
  // Zero stands for a key that is up, which is why a release drops the pending repeat.
  EXPECT_EQ(*timer, 0.0);
}

// Alt with Return is the window's screen-mode chord: the Return (or keypad Return) pressed with
// it never reads as a press, also once Alt is let go before it; the next press counts again.
TEST_F(InputTest, ReturnPressedWithAltReadsAsUpUntilReleased) {
  constexpr int kSdlLeftAlt = 226;
  double now = 1.0;
  // A key goes down or up, then the next poll.
  const auto key = [&](const int scancode, const bool down) {
    platform::test::PushKeyEvent(window_, scancode, down);
    Drain();
    PollAt(now += 0.1);
  };
  for (const int enter : {kSdlEnter, kSdlKeypadEnter}) {
    const int vk = enter == kSdlEnter ? VK_RETURN : tovrane::KeypadEnterVk;
    // Alt goes down without a poll of its own, so Alt and the Return first appear together in one
    // snapshot.
    platform::test::PushKeyEvent(window_, kSdlLeftAlt, true);
    key(enter, true);
    EXPECT_FALSE(In().key_pressed(vk));
    EXPECT_EQ(In().keys[vk], 0);
    // The timer stays at zero as well; otherwise the held Return would start to repeat later.
    EXPECT_EQ(In().key_timers[vk], 0.0);
    // The Return is still physically down here. If suppression ended with Alt, this poll would see
    // it go from up to down and report a press.
    key(kSdlLeftAlt, false);
    EXPECT_FALSE(In().key_pressed(vk)) << "still the chord's until released";
    // Polling with the Return up ends the suppression, so the next press is an ordinary one.
    key(enter, false);
    key(enter, true);
    EXPECT_TRUE(In().key_pressed(vk)) << "a press of its own";
    key(enter, false);
  }
}

TEST_F(InputTest, AnInactiveWindowReadsAsEverythingUp) {
  const int slot = platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 0), S_OK);
  platform::test::SetPadButton(slot, PadButton::A, true);
  platform::test::PushKeyEvent(window_, kSdlA, true);
  Drain();
  PollAt(1.0);
  // The key and the pad button must first read as down, or the checks after the change of window
  // would prove nothing.
  ASSERT_EQ(In().keys['A'], 0x80);
  ASSERT_EQ(In().pad.joy.rgbButtons[0], 0x80);
  // The second window uses the same class, so its messages reach the input object too. What
  // changes the result is which window is active, not where the messages go.
  HWND other = CreateWindowExW(0, u"InputTestWindow", u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ShowWindow(other, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), other);
  PollAt(1.1);
  EXPECT_EQ(In().keys['A'], 0);
  // The last snapshot is kept, so losing the window looks like an ordinary release to code that
  // compares the two.
  EXPECT_EQ(In().previous_keys['A'], 0x80);
  EXPECT_EQ(In().key_timers['A'], 0.0);
  // The live state is cleared as well as the snapshot. A release that goes to another window would
  // otherwise leave the key stuck down.
  EXPECT_EQ(In().keyboard->states['A'], 0);
  EXPECT_EQ(In().pad.joy.rgbButtons[0], 0);
  EXPECT_EQ(In().pad_timers[0], 0.0);
  EXPECT_EQ(In().xinput->current.flags, 0u);
}

TEST_F(InputTest, UpdateRereadsTheSystemOrClearsWithoutANewSnapshot) {
  platform::test::PushKeyEvent(window_, kSdlA, true);
  Drain();
  // The live byte is wiped by hand while the system still has the key down, so the 0x80 after
  // Update(false) can come only from reading the system again.
  In().keyboard->states['A'] = 0;
  const std::int32_t snapshot = In().poll_count;
  EXPECT_EQ(In().Update(false), S_OK);
  EXPECT_EQ(In().poll_count, snapshot + 1);
  EXPECT_EQ(In().keys['A'], 0x80);
  // Passing true clears the live states and takes no snapshot, so the count stays where the first
  // call left it.
  EXPECT_EQ(In().Update(true), S_OK);
  EXPECT_EQ(In().poll_count, snapshot + 1);
  EXPECT_EQ(In().keyboard->states['A'], 0);
}

TEST_F(InputTest, TheSnapshotNumberSkipsZero) {
  EXPECT_EQ(In().poll_count, 1);
  // Counting on from -1 would give 0, a number the snapshots skip, so the next one is 1.
  In().poll_count = -1;
  PollAt(0.0);
  EXPECT_EQ(In().poll_count, 1);
}

// ---- Pads ----------------------------------------------------------------------------------------

TEST_F(InputTest, WithoutAPadTheAutomaticChoiceFindsNothingAndUserZeroPollsAsUnplugged) {
  // With no instance given, 4 asks for an automatic choice, which fails softly with S_FALSE when
  // nothing is connected. A user number such as 0 is accepted even without a pad.
  EXPECT_EQ(In().SetPadDevice(nullptr, 4), S_FALSE);
  EXPECT_EQ(In().GetPadMode(), 0);
  ASSERT_EQ(In().SetPadDevice(nullptr, 0), S_OK);
  ASSERT_NE(In().xinput, nullptr);
  EXPECT_EQ(In().pad_caps.caps.dwFlags, 0u);
  // The ten buttons are reported even while nothing is attached; the missing attached flag is what
  // tells the difference.
  EXPECT_EQ(In().pad_caps.button_count, 10u);
  EXPECT_EQ(PollAt(1.0), S_FALSE);
  // All bits set is DirectInput's value for a centred hat. A 0 here would mean up.
  EXPECT_EQ(In().pad.joy.rgdwPOV[0], 0xFFFFFFFFu);
  // Plugged in later, the same user works.
  const int slot = platform::test::ConnectPad();
  platform::test::SetPadButton(slot, PadButton::B, true);
  EXPECT_EQ(PollAt(1.1), S_OK);
  EXPECT_EQ(In().pad.joy.rgbButtons[1], 0x80);
}

TEST_F(InputTest, DPadRightIsPovNinetyDegreesAndMergesWithTheStick) {
  const int slot = platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 4), S_OK);
  ASSERT_NE(In().xinput, nullptr);
  EXPECT_EQ(In().pad_caps.caps.dwFlags, DIDC_ATTACHED);
  platform::test::SetPadButton(slot, PadButton::DPadRight, true);
  ASSERT_EQ(PollAt(1.0), S_OK);
  // The hat angle is counted in hundredths of a degree clockwise from up, so right is 9000.
  EXPECT_EQ(In().pad.joy.rgdwPOV[0], 9000u);
  EXPECT_EQ(In().pad.pov_x, 1000);
  EXPECT_EQ(In().pad.pov_y, 0);
  // The stick itself is centred, so the D-pad counts in full and is not halved by averaging with
  // zero.
  EXPECT_EQ(In().pad.stick_x, 1000);
  EXPECT_LT(In().stick_timers[1], 0.0);
  EXPECT_EQ(In().xinput->current.merged_x, 32767);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, 16384);  // half right
  PollAt(1.1);
  // When both are deflected the two are averaged: 16384 of 32767 is 500 on the scale of 1000, and
  // with the D-pad's 1000 that makes 750.
  EXPECT_EQ(In().pad.stick_x, (500 + 1000) / 2);
  platform::test::SetPadButton(slot, PadButton::DPadRight, false);
  platform::test::SetPadButton(slot, PadButton::DPadUp, true);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, 0);
  PollAt(1.2);
  // Up is negative on the vertical axis, for the D-pad as for the stick.
  EXPECT_EQ(In().pad.pov_y, -1000);
  EXPECT_EQ(In().pad.stick_y, -1000);
}

TEST_F(InputTest, SwingingTheStickAcrossDoesNotFireTheOtherDirection) {
  const int slot = platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 0), S_OK);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, -32768);
  PollAt(1.0);
  EXPECT_LT(In().stick_timers[0], 0.0);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, 32767);
  PollAt(1.1);
  // Stick timers 0 and 1 belong to left and right. Left is dropped at once, while right has to
  // stay without a minus sign, so a quick swing past the centre does not count as a push to the
  // right.
  EXPECT_EQ(In().stick_timers[0], 0.0);
  EXPECT_GE(In().stick_timers[1], 0.0);
}

TEST_F(InputTest, TriggersSetFlagBitsAndCancelOnTheZAxis) {
  const int slot = platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 0), S_OK);
  platform::test::SetPadAxis(slot, PadAxis::RightTrigger, 32767);
  PollAt(1.0);
  // The triggers are kept as flag bits after the buttons: bit 16 for the left and bit 17 for the
  // right. The timer index equals the bit number, hence timers[17].
  EXPECT_EQ(In().xinput->current.flags, 0x20000u);
  EXPECT_LT(In().xinput->timers[17], 0.0);
  EXPECT_EQ(In().pad.joy.lZ, -1000);
  platform::test::SetPadAxis(slot, PadAxis::LeftTrigger, 32767);
  PollAt(1.1);
  EXPECT_EQ(In().xinput->current.flags, 0x30000u);
  // Both triggers share one axis and pull it in opposite directions, -1000 for the right one, so
  // holding both reads like holding neither. The flags still tell the two cases apart.
  EXPECT_EQ(In().pad.joy.lZ, 0);
}

TEST_F(InputTest, PadModeFollowsTheRecordsModeByteAndFlags) {
  platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 0), S_OK);
  EXPECT_EQ(In().GetPadMode(), 0);
  // The record is edited directly with no poll in between, so GetPadMode must work out its answer
  // at each call. The mode byte contributes 1 and the flag bit 2, which together give 3.
  In().xinput->mode = 1;
  EXPECT_EQ(In().GetPadMode(), 1);
  In().xinput->flags = 0x20000;
  EXPECT_EQ(In().GetPadMode(), 3);
  In().xinput->mode = 0;
  EXPECT_EQ(In().GetPadMode(), 2);
}

// The pad modes come from the triggers: 1 while the left one is held, 2 while the right one is,
// 3 with both.
TEST_F(InputTest, HeldTriggersSelectThePadModes) {
  const int slot = platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 0), S_OK);
  PollAt(1.0);
  EXPECT_EQ(In().GetPadMode(), 0);
  platform::test::SetPadAxis(slot, PadAxis::LeftTrigger, 32767);
  PollAt(1.1);
  EXPECT_EQ(In().GetPadMode(), 1);
  platform::test::SetPadAxis(slot, PadAxis::RightTrigger, 32767);
  PollAt(1.2);
  EXPECT_EQ(In().GetPadMode(), 3);
  platform::test::SetPadAxis(slot, PadAxis::LeftTrigger, 0);
  // Letting go of the left trigger while the right one is held must drop the mode from 3 to 2 at
  // the next poll, so the mode follows the triggers and does not stick.
  PollAt(1.3);
  EXPECT_EQ(In().GetPadMode(), 2);
  platform::test::SetPadAxis(slot, PadAxis::RightTrigger, 0);
  PollAt(1.4);
  EXPECT_EQ(In().GetPadMode(), 0);
}

TEST_F(InputTest, ADirectInputPadChosenByItsInstance) {
  const int slot = platform::test::ConnectPad("Stick", 0x0001, 0x0002);
  GUID instance{};
  IDirectInput8A* direct = In().direct_input;
  // The callback cannot capture anything, so the address of the GUID travels through the context
  // pointer.
  direct->EnumDevices(
      DI8DEVCLASS_GAMECTRL,
      [](const DIDEVICEINSTANCEA* device, void* context) -> BOOL {
        *static_cast<GUID*>(context) = device->guidInstance;
        // Stopping at the first device is enough, since this test connects one pad.
        return DIENUM_STOP;
      },
      &instance, DIEDFL_ATTACHEDONLY);
  // A given instance takes precedence over the automatic choice that 4 asks for otherwise, and it
  // leads to a DirectInput device with no XInput record.
  ASSERT_EQ(In().SetPadDevice(&instance, 4), S_OK);
  ASSERT_NE(In().pad_device, nullptr);
  EXPECT_EQ(In().xinput, nullptr);
  EXPECT_EQ(In().pad_caps.button_count, 10u);
  platform::test::SetPadAxis(slot, PadAxis::LeftY, 32767);  // down
  platform::test::SetPadButton(slot, PadButton::X, true);
  ASSERT_EQ(PollAt(1.0), S_OK);
  // Full deflection is scaled to 1000, and down is positive, the opposite sign of the D-pad's up.
  EXPECT_EQ(In().pad.joy.lY, 1000);
  EXPECT_EQ(In().pad.stick_y, 1000);
  EXPECT_EQ(In().pad.joy.rgbButtons[2], 0x80);
  EXPECT_LT(In().pad_timers[2], 0.0);
  EXPECT_EQ(In().GetPadMode(), 0);
  // No text is compared here; the call makes the report run once with a DirectInput pad selected.
  In().ReportDevices();
  platform::test::DisconnectPad(slot);
  // A lost DirectInput pad reports an error, unlike an empty XInput user, which polls as S_FALSE.
  // Its buttons and timers are cleared all the same, so nothing stays held.
  EXPECT_EQ(PollAt(1.1), DIERR_UNPLUGGED);
  EXPECT_EQ(In().pad.joy.rgbButtons[2], 0);
  EXPECT_EQ(In().pad_timers[2], 0.0);
}

// ---- Reports and release --------------------------------------------------------------------------

namespace {
bool Contains(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }
}  // namespace

TEST_F(InputTest, TheDeviceReportNamesThePadKind) {
  platform::test::DebugOutputCapture capture;
  // The S_FALSE result is expected and ignored; the report has to work without a pad.
  In().SetPadDevice(nullptr, 4);
  In().ReportDevices();
  EXPECT_TRUE(Contains(capture.Text(), u"Game Controller: No devices."));
  EXPECT_FALSE(Contains(capture.Text(), u"Axes"));
  // Emptying the capture keeps the first report out of the text checked next.
  capture.Clear();
  platform::test::ConnectPad();
  ASSERT_EQ(In().SetPadDevice(nullptr, 4), S_OK);
  In().ReportDevices();
  const std::u16string text = capture.Text();
  EXPECT_TRUE(Contains(text, u"Game Controller: XInput"));
  EXPECT_TRUE(Contains(text, u"  User index: 0"));
  EXPECT_TRUE(Contains(text, u"  Device Type: game pad (0x15, sub:0x02)"));
  EXPECT_TRUE(Contains(text, u"  Buttons: 10"));
}

TEST_F(InputTest, ALayoutChangeIsSeenButNotConsumedAndReleaseUnregistersRawInput) {
  // The false return lets the default procedure go on handling the language change.
  EXPECT_FALSE(In().OnRawInput(WM_INPUTLANGCHANGE, 0, 0));
  UINT count = 0;
  // A null buffer asks just for the number of registrations: one for the mouse and one for the
  // keyboard.
  GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
  EXPECT_EQ(count, 2u);
  // TearDown calls Release a second time, so it must also work when the object is already gone.
  // In() must not be used from here on, because it dereferences the instance.
  DIApplication::Release();
  EXPECT_EQ(DIApplication::Instance(), nullptr);
  count = 0;
  GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
  EXPECT_EQ(count, 0u);
}

namespace {

TEST_F(InputTest, APressIsDownNowAndUpBeforeWithinTheCodeRanges) {
  // The snapshots are written directly, so the comparison is tested without a poll or a device.
  In().keys[VK_RETURN] = 0x80;
  EXPECT_TRUE(In().key_pressed(VK_RETURN));
  In().previous_keys[VK_RETURN] = 0x80;
  EXPECT_FALSE(In().key_pressed(VK_RETURN));  // held, not new
  // Key codes run from 0 to 255 and pad buttons from 0 to 127. A code outside these ranges answers
  // false and must not index the arrays.
  EXPECT_FALSE(In().key_pressed(-1));
  EXPECT_FALSE(In().key_pressed(256));
  In().pad.joy.rgbButtons[127] = 0x80;
  EXPECT_TRUE(In().pad_pressed(127));
  In().previous_pad.joy.rgbButtons[127] = 0x80;
  EXPECT_FALSE(In().pad_pressed(127));
  EXPECT_FALSE(In().pad_pressed(128));
  EXPECT_FALSE(In().pad_pressed(-1));
}

}  // namespace

}  // namespace input_state_test

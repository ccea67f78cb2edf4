// Stick merging, XInput readings as the joystick layout, and the hold-timer rule.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "device/input/input_state.h"
#include "support/test_names.h"

namespace pad_math_test {

using namespace tovrane;

namespace {
struct MergeCase {
  const char* name;
  std::int32_t x, y, x2, y2, want_x, want_y;
};
class MergeStickCases : public ::testing::TestWithParam<MergeCase> {};
}  // namespace

TEST_P(MergeStickCases, AveragesSignificantValuesPrefersTheFirstAndClamps) {
  const MergeCase c = GetParam();
  std::int32_t x = 0, y = 0;
  MergeStick(c.x, c.y, c.x2, c.y2, -1000, 1000, &x, &y);
  EXPECT_EQ(x, c.want_x);
  EXPECT_EQ(y, c.want_y);
}

// With a range of 1000, 333 does not count as significant but 400 does. Two that count are
// averaged, (400 + 1000) / 2 = 700. If only one counts it wins, so 300 gives way to 1000. If
// neither counts the second is taken, so 200 and 300 give 300.
INSTANTIATE_TEST_SUITE_P(Table, MergeStickCases,
                         ::testing::Values(MergeCase{"both_full_right", 1000, 0, 1000, 0, 1000, 0},
                                           MergeCase{"both_significant", 400, 0, 1000, 0, 700, 0},
                                           MergeCase{"only_the_second_counts", 300, -200, 1000, 0, 1000, 0},
                                           MergeCase{"first_else_second", -500, 200, 100, 300, -500, 300},
                                           MergeCase{"a_third_is_not_enough", 333, -333, 0, 10, 0, 10},
                                           MergeCase{"clamped", -2000, 5000, 0, 0, -1000, 1000}),
                         test_support::ByName());

namespace {
struct JoyCase {
  const char* name;
  DIGamepadBlock pad;
  LONG lX, lY, lZ, lRx, lRy;
  DWORD pov;
};
class XInputToJoy : public ::testing::TestWithParam<JoyCase> {};

DIGamepadBlock Pad(WORD buttons, BYTE lt, BYTE rt, SHORT lx, SHORT ly, SHORT rx = 0, SHORT ry = 0) {
  DIGamepadBlock block{};
  block.buttons = buttons, block.left_trigger = lt, block.right_trigger = rt;
  block.left_x = lx, block.left_y = ly, block.right_x = rx, block.right_y = ry;
  return block;
}
}  // namespace

TEST_P(XInputToJoy, AxesTriggersAndHat) {
  const JoyCase c = GetParam();
  DIJOYSTATE2 s{};
  XInputToJoyState(c.pad, -1000, 1000, &s);
  EXPECT_EQ(s.lX, c.lX);
  EXPECT_EQ(s.lY, c.lY);
  EXPECT_EQ(s.lZ, c.lZ);
  EXPECT_EQ(s.lRx, c.lRx);
  EXPECT_EQ(s.lRy, c.lRy);
  EXPECT_EQ(s.rgdwPOV[0], c.pov);
  // s starts at zero, which on a hat means up, so this shows that a hat the pad does not have is
  // centred explicitly.
  EXPECT_EQ(s.rgdwPOV[3], 0xFFFFFFFFu);
}

// Both stick ends reach 1000, though -32768 lies one further out than 32767. Vertical axes change
// sign, as up is positive in XInput and negative here. 100 * 1000 / 32767 = 3.05 is cut to 3. The
// triggers share lZ with opposite signs, so both together give 0. Hats are hundredths of a degree
// clockwise from up; with up and down cancelled, left remains as 27000.
INSTANTIATE_TEST_SUITE_P(
    Table, XInputToJoy,
    ::testing::Values(
        JoyCase{"Rest", Pad(0, 0, 0, 0, 0), 0, 0, 0, 0, 0, 0xFFFFFFFFu},
        JoyCase{"FullLeftUp", Pad(0, 0, 0, -32768, 32767), -1000, -1000, 0, 0, 0, 0xFFFFFFFFu},
        JoyCase{"FullRightDown", Pad(0, 0, 0, 32767, -32768, -32768, 32767), 1000, 1000, 0, -1000, -1000, 0xFFFFFFFFu},
        JoyCase{"Truncates", Pad(0, 0, 0, 100, -100), 3, 3, 0, 0, 0, 0xFFFFFFFFu},
        JoyCase{"LeftTrigger", Pad(0, 255, 0, 0, 0), 0, 0, 1000, 0, 0, 0xFFFFFFFFu},
        JoyCase{"RightTrigger", Pad(0, 0, 255, 0, 0), 0, 0, -1000, 0, 0, 0xFFFFFFFFu},
        JoyCase{"BothTriggers", Pad(0, 255, 255, 0, 0), 0, 0, 0, 0, 0, 0xFFFFFFFFu},
        JoyCase{"DPadUpRight", Pad(XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0, 0, 0), 0, 0, 0, 0, 0, 4500},
        JoyCase{"DPadDownLeft", Pad(XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, 0, 0), 0, 0, 0, 0, 0,
                22500},
        JoyCase{"OppositesCancel", Pad(XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, 0, 0),
                0, 0, 0, 0, 0, 27000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XInputToJoyButtons, ButtonsFollowTheXInputOrder) {
  DIJOYSTATE2 s{};
  XInputToJoyState(Pad(XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_RIGHT_THUMB, 0, 0, 0, 0), -1000, 1000,
                   &s);
  // A, START and RIGHT_THUMB land on indexes 0, 7 and 9, with 0x80 as the pressed mark.
  const BYTE want[10] = {0x80, 0, 0, 0, 0, 0, 0, 0x80, 0, 0x80};
  for (int b = 0; b < 10; ++b) EXPECT_EQ(s.rgbButtons[b], want[b]) << b;
}

TEST(ClearedPad, IsZeroWithCentredHats) {
  DIPadState state;
  // The fill makes a field that ClearPadState does not write show up as something other than 0.
  std::memset(&state, 0x55, sizeof state);
  ClearPadState(&state);
  EXPECT_EQ(state.joy.lX, 0);
  EXPECT_EQ(state.stick_y, 0);
  for (DWORD pov : state.joy.rgdwPOV) EXPECT_EQ(pov, 0xFFFFFFFFu);
  // Eight LONGs come before the hats in DIJOYSTATE2, so 32 also pins joy to the start of
  // DIPadState.
  EXPECT_EQ(offsetof(DIPadState, joy.rgdwPOV), 32u);
}

TEST(HoldTimer, PressHoldRepeatAndRelease) {
  // Delay 0.5 s, interval 0.1 s, pressed at 10.0 s.
  double timer = 0.0;
  // The size of timer is the next due time; its sign is negative on a step that presses or repeats
  // and positive while waiting. Both possible new due times are passed in already negated.
  const auto step = [&](double now, bool down, bool before) {
    StepHoldTimer(timer, down, before, now, -(now + 0.5), -(now + 0.1));
    return timer;
  };
  EXPECT_DOUBLE_EQ(step(10.0, true, false), -10.5);
  EXPECT_DOUBLE_EQ(step(10.2, true, true), 10.5);
  EXPECT_DOUBLE_EQ(step(10.5, true, true), -10.6);
  EXPECT_DOUBLE_EQ(step(10.55, true, true), 10.6);
  // The repeat was due at 10.6 but is seen at 10.65, and the next one is counted from now: 10.65 +
  // 0.1 = 10.75.
  EXPECT_DOUBLE_EQ(step(10.65, true, true), -10.75);
  EXPECT_DOUBLE_EQ(step(10.7, false, true), 0.0);
}

}  // namespace pad_math_test

// Pad arithmetic shared by both pad kinds: merging two sticks, XInput readings as the joystick
// layout, and the cleared pad state. Divisions truncate toward zero.
#include <algorithm>
#include <cstring>

#include "device/input/input_state.h"

namespace tovrane {
namespace {
// A reading counts only beyond a third of its bound. Two such readings are averaged, one alone
// wins, and with neither the second stick's value stands. For bounds -1000 and 1000, 500 with 700
// gives 600, 500 with 100 gives 500, and 200 with 100 gives 100.
std::int32_t merge_axis(std::int32_t a, std::int32_t b, std::int32_t minimum, std::int32_t maximum) {
  const auto significant = [&](std::int32_t v) { return v < minimum / 3 || v > maximum / 3; };
  std::int64_t value = b;
  // The sum is taken in 64 bits, since two large 32-bit readings could overflow before the
  // halving.
  if (significant(a) && significant(b)) value = (static_cast<std::int64_t>(a) + b) / 2;
  else if (significant(a)) value = a;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minimum, maximum));
}

// Negative values scale by the first bound over 32768, positive ones by the second over 32767.
LONG scale_axis(std::int64_t v, std::int64_t negative_bound, std::int64_t positive_bound) {
  // With a bound of -1000, -32768 gives 1000 before the outer minus and -1000 after it.
  if (v < 0) return static_cast<LONG>(-(v * negative_bound / 32768));
  if (v > 0) return static_cast<LONG>(v * positive_bound / 32767);
  return 0;
}

// Opposite directions cancel, so left and right together count as neither. The angle is in
// hundredths of a degree clockwise from up: right alone gives x = 1, y = 0 and table[1][2], which
// is 9000.
DWORD pov_from_dpad(WORD buttons) {
  const int x = ((buttons & XINPUT_GAMEPAD_DPAD_RIGHT) ? 1 : 0) - ((buttons & XINPUT_GAMEPAD_DPAD_LEFT) ? 1 : 0);
  const int y = ((buttons & XINPUT_GAMEPAD_DPAD_DOWN) ? 1 : 0) - ((buttons & XINPUT_GAMEPAD_DPAD_UP) ? 1 : 0);
  if (x == 0 && y == 0) return 0xFFFFFFFFu;
  constexpr DWORD table[3][3] = {{31500, 0, 4500}, {27000, 0, 9000}, {22500, 18000, 13500}};
  return table[y + 1][x + 1];
}

// The position in this table is the joystick button number, so reordering it renumbers the
// buttons.
constexpr WORD kButtonBits[10] = {XINPUT_GAMEPAD_A,
                                  XINPUT_GAMEPAD_B,
                                  XINPUT_GAMEPAD_X,
                                  XINPUT_GAMEPAD_Y,
                                  XINPUT_GAMEPAD_LEFT_SHOULDER,
                                  XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                  XINPUT_GAMEPAD_BACK,
                                  XINPUT_GAMEPAD_START,
                                  XINPUT_GAMEPAD_LEFT_THUMB,
                                  XINPUT_GAMEPAD_RIGHT_THUMB};
}  // namespace

void MergeStick(std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2, std::int32_t minimum,
                std::int32_t maximum, std::int32_t* out_x, std::int32_t* out_y) {
  *out_x = merge_axis(x, x2, minimum, maximum);
  *out_y = merge_axis(y, y2, minimum, maximum);
}

void XInputToJoyState(const DIGamepadBlock& gamepad, std::int32_t minimum, std::int32_t maximum,
                      DIJOYSTATE2* state) {
  *state = DIJOYSTATE2{};
  // Zero would mean a hat held up, so the unused hats need the centred value as well.
  for (DWORD& pov : state->rgdwPOV) pov = 0xFFFFFFFFu;
  state->lX = scale_axis(gamepad.left_x, minimum, maximum);
  state->lRx = scale_axis(gamepad.right_x, minimum, maximum);
  // XInput's up is positive, the joystick's negative.
  state->lY = scale_axis(gamepad.left_y, maximum, minimum);
  state->lRy = scale_axis(gamepad.right_y, maximum, minimum);
  // Both triggers share the Z axis and equal pulls cancel to the zero already set. With bounds
  // -1000 and 1000, a full left trigger alone gives 1000 and a full right one -1000.
  const std::int64_t d = static_cast<std::int64_t>(gamepad.left_trigger) - gamepad.right_trigger;
  if (d < 0) state->lZ = static_cast<LONG>(d * minimum / -255);
  if (d > 0) state->lZ = static_cast<LONG>(d * maximum / 255);
  state->rgdwPOV[0] = pov_from_dpad(gamepad.buttons);
  for (int b = 0; b < 10; ++b) state->rgbButtons[b] = (gamepad.buttons & kButtonBits[b]) ? 0x80 : 0;
}

void ClearPadState(DIPadState* state) {
  std::memset(state, 0, sizeof *state);
  for (DWORD& pov : state->joy.rgdwPOV) pov = 0xFFFFFFFFu;
}

}  // namespace tovrane

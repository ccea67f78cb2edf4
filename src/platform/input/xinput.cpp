// XInput over the pad slots: user n reads slot n, with SDL's stick and trigger conventions turned
// into XInput's (y grows upwards, triggers 0..255).
#include <algorithm>
#include <atomic>

#include "platform/input/game_pads.h"
#include "platform/input/xinput.h"

namespace {
// Shared by all users. While false, state reads report a neutral pad and vibration requests are
// sent as zero.
std::atomic<bool> enabled{true};

// Negating -32768 gives 32768, one more than a SHORT holds, so the result is capped at 32767.
SHORT upward(std::int16_t sdl_y) { return static_cast<SHORT>(std::min(32767, -static_cast<int>(sdl_y))); }
// Negative input counts as released. The product is formed in int before dividing, so 16384
// becomes 4177920 / 32767 = 127 and 32767 becomes 255.
BYTE trigger(std::int16_t sdl) { return static_cast<BYTE>(std::max(0, static_cast<int>(sdl)) * 255 / 32767); }

constexpr struct {
  PadButton button;
  WORD bit;
} kButtonBits[] = {
    {PadButton::DPadUp, XINPUT_GAMEPAD_DPAD_UP},       {PadButton::DPadDown, XINPUT_GAMEPAD_DPAD_DOWN},
    {PadButton::DPadLeft, XINPUT_GAMEPAD_DPAD_LEFT},   {PadButton::DPadRight, XINPUT_GAMEPAD_DPAD_RIGHT},
    {PadButton::Start, XINPUT_GAMEPAD_START},          {PadButton::Back, XINPUT_GAMEPAD_BACK},
    {PadButton::LeftStick, XINPUT_GAMEPAD_LEFT_THUMB}, {PadButton::RightStick, XINPUT_GAMEPAD_RIGHT_THUMB},
    {PadButton::LeftShoulder, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {PadButton::RightShoulder, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {PadButton::A, XINPUT_GAMEPAD_A},                  {PadButton::B, XINPUT_GAMEPAD_B},
    {PadButton::X, XINPUT_GAMEPAD_X},                  {PadButton::Y, XINPUT_GAMEPAD_Y},
};

// Horizontal axes pass through unchanged; only the vertical ones are flipped. Button and axis
// enumerators serve directly as indexes into the snapshot arrays.
XINPUT_GAMEPAD to_gamepad(const platform::pads::PadSnapshot& s) {
  XINPUT_GAMEPAD g{};
  for (const auto& b : kButtonBits)
    if (s.buttons[static_cast<int>(b.button)]) g.wButtons = static_cast<WORD>(g.wButtons | b.bit);
  g.bLeftTrigger = trigger(s.axes[static_cast<int>(PadAxis::LeftTrigger)]);
  g.bRightTrigger = trigger(s.axes[static_cast<int>(PadAxis::RightTrigger)]);
  g.sThumbLX = s.axes[static_cast<int>(PadAxis::LeftX)];
  g.sThumbLY = upward(s.axes[static_cast<int>(PadAxis::LeftY)]);
  g.sThumbRX = s.axes[static_cast<int>(PadAxis::RightX)];
  g.sThumbRY = upward(s.axes[static_cast<int>(PadAxis::RightY)]);
  return g;
}
}  // namespace

DWORD XInputGetState(DWORD user, XINPUT_STATE* state) {
  if (user >= XUSER_MAX_COUNT || !state) return ERROR_BAD_ARGUMENTS;
  platform::pads::PadSnapshot snapshot;
  // The caller's structure is written only after the read succeeds, so it keeps its old contents
  // when no pad is connected.
  if (!platform::pads::ReadPad(static_cast<int>(user), &snapshot)) return ERROR_DEVICE_NOT_CONNECTED;
  *state = XINPUT_STATE{};
  state->dwPacketNumber = snapshot.changes;
  // When disabled, the call still succeeds and reports the packet number, but buttons, triggers
  // and sticks stay zero.
  if (enabled.load()) state->Gamepad = to_gamepad(snapshot);
  return ERROR_SUCCESS;
}

DWORD XInputGetCapabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES* capabilities) {
  if (user >= XUSER_MAX_COUNT || !capabilities || (flags & ~XINPUT_FLAG_GAMEPAD)) return ERROR_BAD_ARGUMENTS;
  // The null snapshot asks only whether the slot has a pad. The capabilities below are fixed and
  // do not depend on the device.
  if (!platform::pads::ReadPad(static_cast<int>(user), nullptr)) return ERROR_DEVICE_NOT_CONNECTED;
  XINPUT_CAPABILITIES caps{};
  caps.Type = XINPUT_DEVTYPE_GAMEPAD;
  caps.SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
  caps.Gamepad.wButtons = 0xF3FF;
  caps.Gamepad.bLeftTrigger = 0xFF;
  caps.Gamepad.bRightTrigger = 0xFF;
  caps.Gamepad.sThumbLX = caps.Gamepad.sThumbLY = caps.Gamepad.sThumbRX = caps.Gamepad.sThumbRY =
      static_cast<SHORT>(0xFFC0);
  caps.Vibration = {0xFF, 0xFF};
  *capabilities = caps;
  return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD user, XINPUT_VIBRATION* vibration) {
  if (user >= XUSER_MAX_COUNT || !vibration) return ERROR_BAD_ARGUMENTS;
  const bool on = enabled.load();
  // The request reaches the pad even when disabled, with both speeds at zero, so a missing pad is
  // still reported as not connected.
  return platform::pads::RumblePad(static_cast<int>(user), on ? vibration->wLeftMotorSpeed : 0,
                                   on ? vibration->wRightMotorSpeed : 0)
             ? ERROR_SUCCESS
             : ERROR_DEVICE_NOT_CONNECTED;
}

void XInputEnable(BOOL enable) {
  // The flag is stored before the motors are stopped, so a vibration call that starts during the
  // loop already sends zeros. Enabling again does not restore earlier speeds; the program must set
  // them anew.
  enabled.store(enable != FALSE);
  if (enable) return;
  for (int user = 0; user < static_cast<int>(XUSER_MAX_COUNT); ++user) platform::pads::RumblePad(user, 0, 0);
}

namespace platform::test {
// Input is enabled first so a test that turned it off does not affect the next one. The loop
// covers every pad slot, not just the XInput users.
void ResetPads() {
  XInputEnable(TRUE);
  for (int slot = 0; slot < platform::pads::kMaxSlots; ++slot) DisconnectPad(slot);
}
}  // namespace platform::test

// One poll of the input object: keys and mouse from their records (Return pressed with Alt being
// the window's chord), the pad from XInput or DirectInput, the combined stick, and every hold
// timer. An inactive main window reads as everything up.
#include <cmath>
#include <cstring>
#include <numbers>

#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

void StepHoldTimer(double& timer, bool down_now, bool down_before, double now, double first, double repeat) {
  if (!down_now) timer = 0.0;
  else if (down_before) timer = std::fabs(timer);
  else timer = first;
  if (timer > 0.0 && timer <= now) timer = repeat;
}

// Must run after keys has been refilled and before StepTimers, so that a taken Return starts no
// hold timer. All three Alt codes are tested because the messages normally store the left or right
// code rather than the general one.
void DIApplication::TakeWindowChords() {
  const auto down = [this](const int vk) { return (keys[vk] & 0x80) != 0; };
  const bool alt = down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU);
  for (const int vk : {int{VK_RETURN}, int{KeypadEnterVk}}) {
    BYTE& taken = window_chord_keys[vk == VK_RETURN ? 0 : 1];
    if (!down(vk)) {
      taken = 0;
      continue;
    }
    // Only a fresh press is taken: Return held first and Alt added later remains an ordinary key.
    // The mark lasts until Return is up, since otherwise letting go of Alt first would look like a
    // new press of Return.
    if (alt && (previous_keys[vk] & 0x80) == 0) taken = 1;
    if (taken) keys[vk] = 0;
  }
}

void DIApplication::ClearInactive() {
  std::memcpy(previous_keys, keys, sizeof keys);
  std::memset(keys, 0, sizeof keys);
  // The release of a held key may go to the other window, so the record is emptied too; otherwise
  // the key would still read as down on return.
  if (keyboard) std::memset(keyboard->states, 0, sizeof keyboard->states);
  previous_mouse = mouse_state;
  mouse_state = DIMouseState{};
  if (mouse) {
    // The raw flag describes the registration, not input, and has to survive the reset; without it
    // OnRawInput would switch to ordinary messages.
    const BYTE raw = mouse->raw;
    *mouse = DIMouseRecord{};
    mouse->raw = raw;
  }
  if (xinput) {
    xinput->previous = xinput->current;
    xinput->current = DIGamepadBlock{};
    SetPadModeFromTriggers();
  }
  // An XInput pad's joystick layout is cleared too, so no pad button stays down or fires.
  if (xinput || pad_device) {
    previous_pad = pad;
    ClearPadState(&pad);
  }
}

// The pad modes the game reads through GetPadMode: 1 while the left trigger is held (the
// record's mode bit 0), 2 while the right one is (flag 0x20000, which also keeps the full
// code), 3 with both, 0 with neither.
void DIApplication::SetPadModeFromTriggers() {
  xinput->mode = (xinput->current.flags & 0x10000) ? 1 : 0;
  xinput->flags = xinput->current.flags & 0x20000;
}

// Reads the selected user into xinput->current, then rebuilds the joystick layout from it. A
// disconnected pad returns S_FALSE, which Poll does not log as a failure, and leaves the pad state
// cleared.
HRESULT DIApplication::PollXInput() {
  xinput->previous = xinput->current;
  XINPUT_STATE state{};
  const DWORD error = XInputGetState(static_cast<DWORD>(xinput->user), &state);
  HRESULT hr = S_OK;
  if (error != ERROR_SUCCESS) {
    xinput->current = DIGamepadBlock{};
    hr = error == ERROR_DEVICE_NOT_CONNECTED ? S_FALSE : HRESULT_FROM_WIN32(error);
  } else {
    const XINPUT_GAMEPAD& g = state.Gamepad;
    DIGamepadBlock& c = xinput->current;
    c.buttons = g.wButtons;
    c.left_trigger = g.bLeftTrigger;
    c.right_trigger = g.bRightTrigger;
    c.left_x = g.sThumbLX, c.left_y = g.sThumbLY, c.right_x = g.sThumbRX, c.right_y = g.sThumbRY;
    // A trigger value of 30 is still up and 31 is held. The two trigger bits are 16 and 17, so
    // StepTimers gives them timers[16] and timers[17].
    c.flags = g.wButtons | (g.bLeftTrigger > 30 ? 0x10000u : 0u) | (g.bRightTrigger > 30 ? 0x20000u : 0u);
    // The D-pad becomes a full deflection in the stick's own range, up being positive as on the
    // thumbstick. Left and right together give -1, practically centred.
    const int dpad_x = ((g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) ? -32768 : 0) +
                       ((g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) ? 32767 : 0);
    const int dpad_y = ((g.wButtons & XINPUT_GAMEPAD_DPAD_UP) ? 32767 : 0) +
                       ((g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) ? -32768 : 0);
    MergeStick(g.sThumbLX, g.sThumbLY, dpad_x, dpad_y, -32768, 32767, &c.merged_x, &c.merged_y);
  }
  SetPadModeFromTriggers();
  previous_pad = pad;
  // Cleared before the error test, so a failed read leaves no button or axis from the previous
  // poll.
  ClearPadState(&pad);
  if (error == ERROR_SUCCESS) XInputToJoyState(xinput->current, axis_minimum, axis_maximum, &pad.joy);
  return hr;
}

HRESULT DIApplication::PollDirectInput(bool* skip_timers) {
  previous_pad = pad;
  HRESULT hr = pad_device->Poll();
  // A device that was lost, for instance to a focus change, fails Poll until it is acquired again;
  // the state is then read in this same call.
  if (FAILED(hr)) hr = pad_device->Acquire();
  if (SUCCEEDED(hr)) hr = pad_device->GetDeviceState(sizeof(DIJOYSTATE2), &pad.joy);
  if (FAILED(hr)) {
    // After a failure the pad reads as released. For access denied and unplugged the timers still
    // step and drop to 0; other errors leave them as they were.
    ClearPadState(&pad);
    *skip_timers = hr != E_ACCESSDENIED && hr != DIERR_UNPLUGGED;
  }
  return hr;
}

void DIApplication::CombineStick() {
  const DWORD pov = pad.joy.rgdwPOV[0];
  // A low word of 0xFFFF means the POV is centred; then, or without a POV, the axes alone form the
  // stick.
  if (pad_caps.caps.dwPOVs == 0 || (pov & 0xFFFF) == 0xFFFF) {
    pad.stick_x = pad.joy.lX, pad.stick_y = pad.joy.lY;
    pad.pov_x = pad.pov_y = 0;
    return;
  }
  // The POV counts hundredths of a degree clockwise from up, and adding 270 turns that into screen
  // directions with y downwards. With the range -1000 to 1000, up (0) gives (0, -1000), right
  // (9000) gives (1000, 0), and 4500 gives (707, -707).
  const double angle = (pov / 100.0 + 270.0) / 360.0 * 2.0 * std::numbers::pi;
  const double c = std::cos(angle), s = std::sin(angle);
  pad.pov_x = static_cast<std::int32_t>(c < 0 ? -c * axis_minimum : c * axis_maximum);
  pad.pov_y = static_cast<std::int32_t>(s < 0 ? -s * axis_minimum : s * axis_maximum);
  MergeStick(pad.joy.lX, pad.joy.lY, pad.pov_x, pad.pov_y, axis_minimum, axis_maximum, &pad.stick_x, &pad.stick_y);
}

void DIApplication::StepTimers() {
  const double now = running_time;
  // Both values are negative because a negative timer is what marks firing in this poll.
  const double first = -(now + repeat_delay);
  const double repeat = -(now + repeat_interval);
  const auto down = [](BYTE state) { return (state & 0x80) != 0; };
  for (int i = 0; i < 256; ++i) StepHoldTimer(key_timers[i], down(keys[i]), down(previous_keys[i]), now, first, repeat);
  for (int i = 0; i < 8; ++i)
    StepHoldTimer(mouse_timers[i], down(mouse_state.buttons[i]), down(previous_mouse.buttons[i]), now, first, repeat);
  for (int i = 0; i < 128; ++i)
    StepHoldTimer(pad_timers[i], down(pad.joy.rgbButtons[i]), down(previous_pad.joy.rgbButtons[i]), now, first, repeat);
  if (xinput)
    for (int bit = 0; bit < 32; ++bit)
      StepHoldTimer(xinput->timers[bit], (xinput->current.flags >> bit) & 1, (xinput->previous.flags >> bit) & 1, now,
                    first, repeat);
  // A deflection that was already past the threshold either way counts as held.
  const int t = direction_threshold;
  // With a threshold of 500, a stick going from -800 to 800 between two polls counts as held
  // before, so the right timer stays 0 and does not fire. Coming from 0 it would fire.
  const auto step_stick = [&](double& timer, bool now_deflected, std::int32_t before) {
    StepHoldTimer(timer, now_deflected, before <= -t || before >= t, now, first, repeat);
  };
  step_stick(stick_timers[0], pad.stick_x <= -t, previous_pad.stick_x);
  step_stick(stick_timers[1], pad.stick_x >= t, previous_pad.stick_x);
  step_stick(stick_timers[2], pad.stick_y <= -t, previous_pad.stick_y);
  step_stick(stick_timers[3], pad.stick_y >= t, previous_pad.stick_y);
}

HRESULT DIApplication::Poll(DWORD) {
  scoped_lock_t lock(Lock());
  // Counted as unsigned because signed overflow is undefined; the value wraps into the negatives,
  // and after -1 it skips 0 and goes to 1.
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(poll_count) + 1u);
  poll_count = next == 0 ? 1 : next;
  HRESULT hr = S_OK;
  bool skip_timers = false;
  // GetActiveWindow only knows windows of the calling thread, so Poll has to run on the window's
  // own thread. Without a window the test is skipped.
  if (window && GetActiveWindow() != window) {
    ClearInactive();
  } else {
    // The old state must be saved before the new one overwrites it; key_pressed and the timers
    // compare the two.
    std::memcpy(previous_keys, keys, sizeof keys);
    if (keyboard) std::memcpy(keys, keyboard->states, sizeof keys);
    TakeWindowChords();
    previous_mouse = mouse_state;
    if (mouse) {
      mouse_state.x = mouse->x, mouse_state.y = mouse->y, mouse_state.wheel = mouse->wheel;
      std::memcpy(mouse_state.buttons, mouse->buttons, sizeof mouse_state.buttons);
      // Movement and wheel are used up by this poll, whereas button states stay until a message
      // changes them.
      mouse->x = mouse->y = mouse->wheel = 0;
      if (swap_buttons) std::swap(mouse_state.buttons[0], mouse_state.buttons[1]);
    }
    if (xinput) {
      hr = PollXInput();
      // S_FALSE also passes SUCCEEDED, so the test is for S_OK: a disconnected pad has nothing to
      // merge.
      if (hr == S_OK) CombineStick();
    } else if (pad_device) {
      hr = PollDirectInput(&skip_timers);
      if (SUCCEEDED(hr)) CombineStick();
    }
  }
  if (!skip_timers) StepTimers();
  // An unplugged or denied pad can fail on each poll and would fill the log.
  if (FAILED(hr) && hr != E_ACCESSDENIED && hr != DIERR_UNPLUGGED)
    LogPrintfA("%s: %s", "DIApplication::Poll", GetHResultText(hr));
  return hr;
}

}  // namespace tovrane

// The title's pad and stick adapter: polled input state as posted key and button messages.
#include "frontend/title/title_pad.h"

#include <algorithm>
#include <cstdlib>

#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "frontend/title/title_items.h"
#include "platform/input/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/window_ansi.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::frontend {
namespace {

// The key configuration's entry of the skip key.
constexpr int kSkipKeyEntry = 6;
// Repeats run this many times faster while skipping.
constexpr double kFastRepeat = 10.0;
// The mouse's left, right, fourth and fifth buttons in the input state.
constexpr int kMouseLeft = 0, kMouseRight = 1, kMouseFourth = 3, kMouseFifth = 4;

// The input state keeps one byte per key or button, and its high bit means down.
bool Down(const BYTE state) { return (state & 0x80) != 0; }
bool PadDown(const DIApplication& in, const int button) { return Down(in.pad.joy.rgbButtons[button]); }
bool MouseDown(const DIApplication& in, const int button) { return Down(in.mouse_state.buttons[button]); }
// True in the one frame where the button is down now and was up in the previous state, so a held
// button reports a single press.
bool MousePressed(const DIApplication& in, const int button) {
  return MouseDown(in, button) && !Down(in.previous_mouse.buttons[button]);
}
bool MouseReleased(const DIApplication& in, const int button) {
  return !MouseDown(in, button) && Down(in.previous_mouse.buttons[button]);
}
bool PadConnected(const DIApplication& in) { return in.xinput != nullptr || in.pad_device != nullptr; }

void Post(const UINT message, const WPARAM wparam) { PostMessageA(ShellGlobals().MainWindow, message, wparam, 0); }

// Looks at pad buttons 0 to 7, three keys and four mouse buttons. One of them still down is enough
// to keep the title's input suppressed.
bool WatchedButtonsUp(const DIApplication& in) {
  for (int button = 0; button < 8; ++button)
    if (PadDown(in, button)) return false;
  for (const int key : {static_cast<int>(KeypadEnterVk), static_cast<int>(VK_BACK), static_cast<int>(VK_SPACE)})
    if (Down(in.keys[key])) return false;
  for (const int button : {kMouseLeft, kMouseRight, kMouseFourth, kMouseFifth})
    if (MouseDown(in, button)) return false;
  return true;
}

// One axis of the stick: a step when the timer has run out and the stick is pushed past the
// threshold; the timer then waits the first delay or the repeat interval.
int AxisStep(double& timer, bool& first, const bool connected, const std::int32_t value, const std::int32_t threshold,
             const DIApplication& in) {
  // While the timer runs the axis reports no step, whatever the stick does. A return to the centre
  // is noticed once the timer has run out, and that makes the next push count as a first one
  // again.
  if (timer != 0.0) return 0;
  int step = 0;
  if (connected && value <= -threshold) step = -1;
  else if (connected && value >= threshold) step = 1;
  if (step == 0) {
    first = true;
    return 0;
  }
  // With a delay of 0.5 s and an interval of 0.1 s, a held stick steps at once, again after about
  // 0.5 s, then about every 0.1 s, rounded up to whole frames.
  timer = first ? in.repeat_delay : in.repeat_interval;
  first = false;
  return step;
}

// Stops at exactly 0, because AxisStep takes any other value as still waiting.
void Lower(double& timer, const double seconds) {
  if (timer > 0.0) timer = std::max(0.0, timer - seconds);
}

void PostSteps(const StickSteps steps, TitlePadState& s) {
  if (steps.horizontal != 0) Post(WM_KEYDOWN, steps.horizontal < 0 ? VK_LEFT : VK_RIGHT);
  if (steps.vertical != 0) Post(WM_KEYDOWN, steps.vertical < 0 ? VK_UP : VK_DOWN);
  // The key-up goes out in the first frame without a step after a frame with one. As AxisStep
  // gives 0 between repeats, this can happen while the stick is still pushed. One message serves
  // both axes.
  if ((s.last_horizontal != 0 && steps.horizontal == 0) || (s.last_vertical != 0 && steps.vertical == 0))
    Post(WM_KEYUP, 0);
  s.last_horizontal = steps.horizontal;
  s.last_vertical = steps.vertical;
}

// A latch of pad buttons: down when it turns on (or `extra` is pressed), up when it turns off.
void PostLatch(bool& latch, const bool held, const bool extra, const WPARAM key) {
  const bool was = latch;
  latch = held;
  if ((held && !was) || extra) Post(WM_KEYDOWN, key);
  if (!held && was) Post(WM_KEYUP, key);
}

}  // namespace

TitlePadState& title_pad_state() {
  static TitlePadState state;
  return state;
}

StickSteps title_stick_repeat(const double seconds) {
  TitlePadState& s = title_pad_state();
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return {};
  const bool connected = PadConnected(*in);
  // Nine tenths of the axis range: a maximum of 1000 gives 900. The lower bound of 1 matters for a
  // very small range, where a threshold of 0 would read a centred stick as pushed.
  const std::int32_t threshold = std::max<std::int32_t>(1, in->axis_maximum * 9 / 10);
  StickSteps steps;
  // The timer is lowered after the step is taken, so the wait just set already loses this frame's
  // time.
  steps.horizontal = AxisStep(s.horizontal_timer, s.horizontal_first, connected, in->pad.stick_x, threshold, *in);
  Lower(s.horizontal_timer, seconds);
  if (Settings().WheelEnable != 0 && in->mouse_state.wheel != 0) {
    // Every frame with a wheel turn gives one step.
    steps.vertical = in->mouse_state.wheel > 0 ? -1 : 1;
    // The wheel bypasses the vertical timer, and the next stick push is treated as a new press
    // with the longer delay.
    s.vertical_first = true;
  } else {
    steps.vertical = AxisStep(s.vertical_timer, s.vertical_first, connected, in->pad.stick_y, threshold, *in);
  }
  Lower(s.vertical_timer, seconds);
  // One direction per frame: the axis pushed further wins and a tie keeps the horizontal step. The
  // dropped axis has already restarted its timer. Widening to 64 bits keeps abs defined for the
  // smallest 32-bit value.
  if (steps.horizontal != 0 && steps.vertical != 0) {
    if (std::abs(static_cast<std::int64_t>(in->pad.stick_y)) > std::abs(static_cast<std::int64_t>(in->pad.stick_x)))
      steps.horizontal = 0;
    else
      steps.vertical = 0;
  }
  return steps;
}

void title_pad_input(const double seconds) {
  TitlePadState& s = title_pad_state();
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return;
  // Messages are still posted while input is suppressed; CTitleProcess::message drops the presses.
  // The held marks are cleared each frame so that none is left over when suppression ends.
  if (s.input_suppressed) {
    if (CTitleData* data = title_data()) data->left_held = data->right_held = false;
    if (WatchedButtonsUp(*in)) s.input_suppressed = false;
  }

  // Control, the configured skip key or pad button 2 speeds up the repeats by scaling the time
  // given to the timers: a frame of 0.016 s then counts as 0.16 s.
  const bool fast = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 || in->key_pressed(GetCustomKey(kSkipKeyEntry)) ||
                    PadDown(*in, 2);
  PostSteps(title_stick_repeat(fast ? seconds * kFastRepeat : seconds), s);

  // The position parameter stays 0, because the title's message handler asks for the cursor
  // position itself.
  if (MousePressed(*in, kMouseLeft)) Post(WM_LBUTTONDOWN, 0);
  if (MouseReleased(*in, kMouseLeft)) Post(WM_LBUTTONUP, 0);
  if (MousePressed(*in, kMouseRight)) Post(WM_RBUTTONDOWN, 0);
  if (MouseReleased(*in, kMouseRight)) Post(WM_RBUTTONUP, 0);

  // Two pad buttons share each latch, so pressing the second while the first is held posts
  // nothing, and the key-up waits until both are up. The keyboard keys add a key-down without
  // touching the latch.
  PostLatch(s.decide_latch, PadDown(*in, 0) || PadDown(*in, 3), in->key_pressed(KeypadEnterVk), VK_RETURN);
  PostLatch(s.cancel_latch, PadDown(*in, 1) || PadDown(*in, 2), in->key_pressed(VK_BACK) || in->key_pressed(VK_SPACE),
            VK_ESCAPE);

  // Paging is posted on the press alone; there is no latch and no key-up for it.
  if (MousePressed(*in, kMouseFourth) || in->pad_pressed(4) || in->pad_pressed(6)) Post(WM_KEYDOWN, VK_PRIOR);
  if (MousePressed(*in, kMouseFifth) || in->pad_pressed(5) || in->pad_pressed(7)) Post(WM_KEYDOWN, VK_NEXT);
}

}  // namespace tovrane::frontend

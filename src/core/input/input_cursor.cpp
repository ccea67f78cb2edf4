// Refreshing the input cursor from the input object.
#include "core/input/input_cursor.h"

#include <algorithm>

#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"
#include "tlib/sys/clock.h"

namespace tovrane::input_info {
namespace {

// Refreshes the input cursor from the current and previous snapshots of DIApplication. One clock
// reading serves all trackers in a pass: the second stick and triggers come first, then the
// primary stick and the keys on their own, then the combined tracker from the same data, and last
// the wheel. The two private steps rely on refresh having found an input object. The mouse
// position stays apart and is read when cursor_t::update is called.
constexpr float kTriggerDeadZone = 0.1f;

// A counter that skips 0 when it wraps.
void Step(std::uint32_t& counter) {
  if (++counter == 0) counter = 1;
}

float AxisFraction(const float value, const std::int32_t minimum, const std::int32_t maximum) {
  // Each side is scaled by its own limit: with a range of -1000 to 500, -250 gives -0.25 and 250
  // gives 0.5. A limit of zero yields 0 instead of a division by zero.
  const float range = static_cast<float>(value < 0.0f ? -minimum : maximum);
  return range != 0.0f ? value / range : 0.0f;
}

// The primary stick of a unified pad state: X right, Y turned to point up.
stick_t PrimaryStick(const DIPadState& pad, const DIApplication& input) {
  const float x = static_cast<float>(pad.joy.lX);
  const float y = -static_cast<float>(pad.joy.lY);
  return {AxisFraction(x, input.axis_minimum, input.axis_maximum),
          AxisFraction(y, input.axis_minimum, input.axis_maximum)};
}

stick_t Thumb(const DIGamepadBlock& block) {
  return {static_cast<float>(block.right_x) / 32767.0f, static_cast<float>(block.right_y) / 32767.0f};
}

}  // namespace

void input_inf_t::cursor_t::update() {
  POINT point{};
  if (!GetCursorPos(&point)) return;
  ScreenToClient(ShellGlobals().MainWindow, &point);
  const D3DXVECTOR2 position(static_cast<float>(point.x) + 0.5f, static_cast<float>(point.y) + 0.5f);
  if (position == value.first) return;
  const RECT& view = ShellGlobals().ScreenRect;
  value.first = position;
  // Left and top are inside, right and bottom outside: in a view 640 wide, pixel 639 is tested as
  // 639.5 and counts, 640 as 640.5 and does not.
  value.second = view.left <= position.x && position.x < view.right && view.top <= position.y &&
                 position.y < view.bottom;
  ++owner_.cursor_revision;
}

void input_inf_t::refresh() {
  Step(refresh_count);
  const DIApplication* const input = DIApplication::Instance();
  if (input) {
    const repeat_timing_t timing{GetHighResolutionTime(), input->repeat_delay, input->repeat_interval};
    refresh_second_stick(timing);
    const stick_t stick_now = PrimaryStick(input->pad, *input);
    const stick_t stick_before = PrimaryStick(input->previous_pad, *input);
    apply_stick_rule(stick, stick_now, stick_before, timing);
    const key_directions_t keys_now = read_key_directions(input->keys);
    const key_directions_t keys_before = read_key_directions(input->previous_keys);
    apply_key_rule(keys, keys_now, keys_before, timing);
    // The source in use keeps priority, so pushing the stick while keys steer changes nothing
    // until the keys are released. From no source the stick is tried first. A failed first rule
    // releases the tracker before the other one fills it.
    if (combined.source == 1) {
      if (!apply_key_rule(combined, keys_now, keys_before, timing))
        apply_stick_rule(combined, stick_now, stick_before, timing);
    } else if (!apply_stick_rule(combined, stick_now, stick_before, timing)) {
      apply_key_rule(combined, keys_now, keys_before, timing);
    }
    refresh_wheel();
  }
  Step(update_count);
}

void input_inf_t::refresh_second_stick(const repeat_timing_t& timing) {
  const DIApplication* const input = DIApplication::Instance();
  if (!input->xinput) {
    second_stick.reset();
    trigger_state = -1;
    trigger_axis = 0.0f;
    return;
  }
  const DIXInputRecord& pad = *input->xinput;
  apply_stick_rule(second_stick, Thumb(pad.current), Thumb(pad.previous), timing);
  // Opposed triggers cancel: both fully pulled give 0, left alone at 51 gives 0.2. Inside the dead
  // zone the axis keeps its small value and only trigger_state says to ignore it.
  trigger_axis = (static_cast<float>(pad.current.left_trigger) - static_cast<float>(pad.current.right_trigger)) / 255.0f;
  if (std::fabs(trigger_axis) > kTriggerDeadZone) {
    trigger_axis = std::clamp(trigger_axis, -1.0f, 1.0f);
    trigger_state = 2;
  } else {
    trigger_state = -1;
  }
}

void input_inf_t::refresh_wheel() {
  const DIApplication* const input = DIApplication::Instance();
  const std::int32_t notch = input->wheel_notch;
  const std::int32_t delta = input->mouse_state.wheel;
  if (Settings().WheelEnable == 0 || notch <= 0 || delta == 0) return;
  wheel_total += delta;
  const std::int32_t offset = input->wheel_offset;
  // The first movement starts offset units back from its own direction. With notch 60, offset 20
  // and steps of 40, the remainder goes -20, 20, 60, 100, and the third step counts a notch
  // because 60 itself is not beyond the threshold.
  if (wheel_remainder == 0x7FFFFFFF) wheel_remainder = delta >= 0 ? -offset : offset;
  wheel_remainder += delta;
  if (wheel_remainder < -notch) {
    --wheel_notches;
    wheel_remainder = offset;
  } else if (wheel_remainder > notch) {
    ++wheel_notches;
    // Restarting here drops the excess, so one refresh counts at most one notch however large the
    // delta; wheel_total still holds the full sum.
    wheel_remainder = -offset;
  }
}

}  // namespace tovrane::input_info

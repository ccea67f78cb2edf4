// The key and stick rules of the direction trackers.
#include "core/input/direction.h"

#include <algorithm>

#include "core/input/held_keys.h"
#include "core/input/key_bindings.h"
#include "platform/input/keyboard.h"

namespace tovrane::input_info {
namespace {

// Turns key states and stick vectors into one of eight directions, one of four, and a press,
// repeat or held event. The 16 flags from read_key_directions, taken for this pass and the one
// before, feed apply_key_rule; apply_stick_rule works on two stick vectors instead. Both hand a
// held direction to Time for its event, and with nothing held they release the tracker and return
// false.
constexpr float kQuarterPi = 0.7853982f;
// Half a 45-degree sector is 22.5 degrees; the extra half degree moves each boundary back, so up
// runs from 337 degrees to just under 22.
constexpr float kTwentyThreeDegrees = 0.40142572f;
constexpr float kFortyFiveDegrees = 0.7853982f;
// One degree over half a quarter turn: up ends just under 44 degrees, so an exact 45-degree
// diagonal counts as right.
constexpr float kFortySixDegrees = 0.80285144f;
constexpr float kNinetyDegrees = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kReleased = 0.4f;  // a stick this far out or less counts as released

bool Down(const BYTE* keys, const BYTE key) { return (keys[key] & 0x80) != 0; }

bool AnyArrow(const key_directions_t& d) { return d[0] || d[2] || d[4] || d[6]; }

int HeldKeypad(const key_directions_t& d) {
  for (int i = 0; i < 8; ++i)
    if (d[8 + i]) return i;
  return -1;
}

// The timing both rules share: a fresh press, a repeat that came due, or held.
void Time(direction_t& tracker, const bool was_held, const repeat_timing_t& timing) {
  if (!was_held) {
    tracker.event = 2;
    tracker.next_repeat = timing.now + timing.first_delay;
  } else if (timing.now > tracker.next_repeat) {
    tracker.event = 1;
    // Counted from now and not from the missed due time, so a late pass gives one repeat and no
    // burst: due at 1.0 with interval 0.1 and now 1.35, the next falls after 1.45.
    tracker.next_repeat = timing.now + timing.interval;
  } else {
    tracker.event = -1;
  }
}

int ArrowDirection(const key_directions_t& d) {
  const bool up = d[0], right = d[2], down = d[4], left = d[6];
  if (up) return right ? 1 : left ? 7 : 0;
  if (down) return right ? 3 : left ? 5 : 4;
  // Reached with neither up nor down, so left is assumed when right is not held; the caller must
  // have checked that some arrow is.
  return right ? 2 : 6;
}

int ArrowFourWay(const key_directions_t& d) {
  // Vertical wins on a diagonal: up with right gives 0 here, while ArrowDirection gives 1.
  if (d[0]) return 0;
  if (d[4]) return 4;
  return d[2] ? 2 : 6;
}

}  // namespace

void direction_t::release() {
  source = -1;
  direction = -1;
  four_way = -1;
  event = 0;
  strength = 0.0f;
}

void direction_t::reset() {
  release();
  angle = NAN;
  next_repeat = INFINITY;
}

key_directions_t read_key_directions(const BYTE* const keys) {
  key_directions_t d{};
  const key_bindings_t& bindings = key_bindings();
  const std::vector<cursor_key_entry_t>& registered = menu_cursor_key_stack();
  const cursor_keys_t* const configured = registered.empty() ? nullptr : registered.back().keys;
  // A top entry with null keys falls back to the standard arrow keys, not to the entry below it.
  const cursor_keys_t arrows = configured != nullptr ? *configured : cursor_keys_t{VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT};
  const std::array<BYTE, 8> keypad = bindings.keypad.value_or(std::array<BYTE, 8>{
      VK_NUMPAD8, VK_NUMPAD9, VK_NUMPAD6, VK_NUMPAD3, VK_NUMPAD2, VK_NUMPAD1, VK_NUMPAD4, VK_NUMPAD7});
  for (int i = 0; i < 4; ++i) d[2 * i] = Down(keys, arrows[i]) ? 1 : 0;
  if (d[0] && d[4]) d[0] = d[4] = 0;
  if (d[2] && d[6]) d[2] = d[6] = 0;
  int keypad_held = 0;
  for (int i = 0; i < 8; ++i) {
    d[8 + i] = Down(keys, keypad[i]) ? 1 : 0;
    keypad_held += d[8 + i];
  }
  // Runs after the opposite arrows have cancelled, so holding left and right together does not
  // shut out the keypad.
  if (keypad_held > 1 || AnyArrow(d)) std::fill(d.begin() + 8, d.end(), 0);
  return d;
}

bool apply_key_rule(direction_t& tracker, const key_directions_t& now, const key_directions_t& before,
                    const repeat_timing_t& timing) {
  const int keypad = HeldKeypad(now);
  if (keypad < 0 && !AnyArrow(now)) {
    tracker.release();
    return false;
  }
  bool was_held;
  if (keypad >= 0) {
    tracker.direction = keypad;
    // Diagonals turn clockwise here, unlike with the arrows: up-right (1) becomes right (2), and
    // up-left (7) becomes up (0).
    tracker.four_way = (keypad == 7 || keypad == 0) ? 0 : (keypad <= 2) ? 2 : (keypad <= 4) ? 4 : 6;
    was_held = HeldKeypad(before) >= 0;
  } else {
    tracker.direction = ArrowDirection(now);
    tracker.four_way = ArrowFourWay(now);
    tracker.angle = static_cast<float>(tracker.direction) * kQuarterPi;
    // Any arrow held before is enough, so rolling from up to right continues the repeat. Each
    // branch looks only at its own group, so going from keypad to arrows is a fresh press.
    was_held = AnyArrow(before);
  }
  Time(tracker, was_held, timing);
  tracker.strength = 1.0f;
  tracker.source = 1;
  return true;
}

bool apply_stick_rule(direction_t& tracker, const stick_t now, const stick_t before, const repeat_timing_t& timing) {
  const float magnitude = std::sqrt(now.x * now.x + now.y * now.y);
  // With x passed first, zero points up and angles grow clockwise: (1, 0) gives a quarter turn,
  // which is right.
  float angle = std::atan2(now.x, now.y);
  if (magnitude <= kReleased || std::isnan(angle)) {
    tracker.release();
    return false;
  }
  angle = std::fmod(angle, kFullTurn);
  if (angle < 0.0f) angle += kFullTurn;
  tracker.angle = angle;
  tracker.strength = magnitude;
  const int eight = static_cast<int>(std::floor((angle + kTwentyThreeDegrees) / kFortyFiveDegrees));
  // The modulo folds the last sector onto up: 350 degrees gives (350 + 23) / 45, floored to 8,
  // which becomes 0.
  tracker.direction = ((eight % 8) + 8) % 8;
  const int four = static_cast<int>(std::floor((angle + kFortySixDegrees) / kNinetyDegrees));
  tracker.four_way = (((four % 4) + 4) % 4) * 2;
  const bool was_held = std::sqrt(before.x * before.x + before.y * before.y) > kReleased;
  Time(tracker, was_held, timing);
  tracker.source = 2;
  return true;
}

}  // namespace tovrane::input_info

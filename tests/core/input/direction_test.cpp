// The key and stick rules: arrows and keypad with their cancellations, the stick's direction
// edges in degrees, and the first press and repeat timing.
#include "core/input/direction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/input/held_keys.h"
#include "core/input/key_bindings.h"
#include "platform/input/keyboard.h"
#include "support/test_names.h"

namespace {

using tovrane::input_info::direction_t;
using tovrane::input_info::repeat_timing_t;

// The time now, the wait before the first repeat and the wait between repeats, in that order.
constexpr repeat_timing_t kTiming{10.0, 0.5, 0.04};

// Directions count clockwise in eighths from 0 for up, so 2 is right, 4 down and 6 left; -1 is
// none. four_way uses only the even numbers. The event is 2 for a first press, 1 for a repeat, -1
// while held and waiting, and 0 for nothing.
struct key_case_t {
  std::string name;
  std::vector<UINT> held;
  std::int32_t direction, four_way, event;
};

class KeyRule : public ::testing::TestWithParam<key_case_t> {};

TEST_P(KeyRule, GivesTheDirectionOfTheHeldKeys) {
  BYTE keys[256] = {};
  BYTE none[256] = {};
  // The high bit marks a key as down, as in the Windows keyboard state array.
  for (const UINT key : GetParam().held) keys[key] = 0x80;
  direction_t tracker;
  // The previous keys are all up, so a direction found here counts as a first press.
  const bool held = tovrane::input_info::apply_key_rule(tracker, tovrane::input_info::read_key_directions(keys),
                                                        tovrane::input_info::read_key_directions(none), kTiming);
  EXPECT_EQ(held, GetParam().event != 0);
  EXPECT_EQ(tracker.direction, GetParam().direction);
  EXPECT_EQ(tracker.four_way, GetParam().four_way);
  EXPECT_EQ(tracker.event, GetParam().event);
}

// In these cases a diagonal becomes the next four-way direction clockwise: 7 gives 0, 1 gives 2, 3
// gives 4 and 5 gives 6. Opposite arrows cancel only their own axis, while two keypad keys
// together cancel each other altogether.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRule,
    ::testing::Values(key_case_t{"up and left", {VK_UP, VK_LEFT}, 7, 0, 2},
                      key_case_t{"down and right", {VK_DOWN, VK_RIGHT}, 3, 4, 2},
                      key_case_t{"left alone", {VK_LEFT}, 6, 6, 2},
                      key_case_t{"up and down cancel", {VK_UP, VK_DOWN}, -1, -1, 0},
                      key_case_t{"up and down cancel but left stays", {VK_UP, VK_DOWN, VK_LEFT}, 6, 6, 2},
                      key_case_t{"keypad 9", {VK_NUMPAD9}, 1, 2, 2},
                      key_case_t{"keypad 1", {VK_NUMPAD1}, 5, 6, 2},
                      key_case_t{"keypad 7", {VK_NUMPAD7}, 7, 0, 2},
                      key_case_t{"two keypad keys give nothing", {VK_NUMPAD8, VK_NUMPAD9}, -1, -1, 0},
                      key_case_t{"an arrow wins over the keypad", {VK_NUMPAD9, VK_RIGHT}, 2, 2, 2},
                      key_case_t{"nothing held", {}, -1, -1, 0}),
    test_support::ByName());

struct stick_case_t {
  std::string name;
  float degrees, magnitude;
  std::int32_t direction, four_way;
};

class StickRule : public ::testing::TestWithParam<stick_case_t> {};

TEST_P(StickRule, CutsTheCircleAtTheStatedEdges) {
  const stick_case_t& c = GetParam();
  const double radians = c.degrees * M_PI / 180.0;
  // Sine goes to x and cosine to y, so 0 degrees is up and angles grow clockwise, matching the
  // direction numbers.
  const tovrane::input_info::stick_t now{static_cast<float>(std::sin(radians) * c.magnitude),
                                         static_cast<float>(std::cos(radians) * c.magnitude)};
  direction_t tracker;
  tovrane::input_info::apply_stick_rule(tracker, now, {0.0f, 0.0f}, kTiming);
  EXPECT_EQ(tracker.direction, c.direction);
  EXPECT_EQ(tracker.four_way, c.four_way);
  // A tracker without a direction has source -1; the stick reports itself as 2.
  EXPECT_EQ(tracker.source, c.direction < 0 ? -1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, StickRule,
                         ::testing::Values(stick_case_t{"21.9 degrees", 21.9f, 1.0f, 0, 0},
                                           stick_case_t{"22.1 degrees", 22.1f, 1.0f, 1, 0},
                                           stick_case_t{"336.9 degrees", 336.9f, 1.0f, 7, 0},
                                           stick_case_t{"337.1 degrees", 337.1f, 1.0f, 0, 0},
                                           stick_case_t{"43.9 degrees", 43.9f, 1.0f, 1, 0},
                                           stick_case_t{"44.1 degrees", 44.1f, 1.0f, 1, 2},
                                           stick_case_t{"180 degrees", 180.0f, 0.5f, 4, 4},
                                           stick_case_t{"magnitude 0.4 is released", 90.0f, 0.4f, -1, -1}),
                         test_support::ByName());

TEST(DirectionTiming, AFirstPressThenHeldThenARepeatWhenDue) {
  BYTE keys[256] = {};
  keys[VK_UP] = 0x80;
  const auto held = tovrane::input_info::read_key_directions(keys);
  // The temporary array is gone after this statement, so the keys must have been read by then.
  const auto none = tovrane::input_info::read_key_directions(std::array<BYTE, 256>{}.data());
  direction_t tracker;
  tovrane::input_info::apply_key_rule(tracker, held, none, {10.0, 0.5, 0.04});
  EXPECT_EQ(tracker.event, 2);
  // The first press at 10.0 sets the next repeat to 10.0 + 0.5. At 10.4 that isn't reached, so the
  // event is -1; at 10.6 it is, and the event is 1.
  EXPECT_EQ(tracker.next_repeat, 10.5);
  tovrane::input_info::apply_key_rule(tracker, held, held, {10.4, 0.5, 0.04});
  EXPECT_EQ(tracker.event, -1);
  tovrane::input_info::apply_key_rule(tracker, held, held, {10.6, 0.5, 0.04});
  EXPECT_EQ(tracker.event, 1);
  // The next repeat counts from the time of this call, 10.6 + 0.04, and not from the missed due
  // time, which would give 10.54.
  EXPECT_DOUBLE_EQ(tracker.next_repeat, 10.64);
  EXPECT_EQ(tracker.strength, 1.0f);
  EXPECT_FLOAT_EQ(tracker.angle, 0.0f);
}

TEST(DirectionBindings, TheTopOfTheMenuCursorStackReplacesTheArrows) {
  auto& stack = tovrane::input_info::menu_cursor_key_stack();
  // The order inside an entry is up, right, down, left, the same clockwise order as the
  // directions.
  const tovrane::input_info::cursor_keys_t wasd{'W', 'D', 'S', 'A'}, ijkl{'I', 'L', 'K', 'J'};
  const std::int32_t below = tovrane::input_info::push_key_entry(stack, &ijkl);
  // Pushed last, so this entry is on top and the only one that counts. The returned number is the
  // handle needed to erase it.
  const std::int32_t top = tovrane::input_info::push_key_entry(stack, &wasd);
  BYTE keys[256] = {};
  keys['D'] = 0x80;
  keys[VK_UP] = 0x80;
  keys['I'] = 0x80;
  // Read while both entries are on the stack. The erasing follows at once so that the last check,
  // on the same keys, sees an empty stack and falls back to the arrows.
  const auto directions = tovrane::input_info::read_key_directions(keys);
  EXPECT_TRUE(tovrane::input_info::erase_key_entry(stack, top));
  EXPECT_TRUE(tovrane::input_info::erase_key_entry(stack, below));
  // A handle works once; erasing it again reports false and does no harm.
  EXPECT_FALSE(tovrane::input_info::erase_key_entry(stack, below));
  EXPECT_EQ(directions[0], 0);
  EXPECT_EQ(directions[2], 1);  // 'I' is up only for the entry below
  EXPECT_EQ(tovrane::input_info::read_key_directions(keys)[0], 1);  // the arrow keys again
}

}  // namespace

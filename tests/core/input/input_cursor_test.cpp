// The input cursor read from the input object: the trigger's dead zone, wheel notches, the
// second stick only with a pad, and the input walk with its focus node.
#include "core/input/input_cursor.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "core/input/input_helpers.h"
#include "core/input/input_walk.h"
#include "core/scene/scene_fixture.h"

namespace {

using tovrane::DIApplication;

class InputCursorTest : public SceneTest {
 protected:
  DIApplication& Input() { return *DIApplication::Instance(); }
  // Makes a pad record on first use, so a test has a pad only from its first call here, and can
  // take it away again by resetting the pointer.
  tovrane::DIXInputRecord& Pad() {
    if (!Input().xinput) Input().xinput = std::make_unique<tovrane::DIXInputRecord>();
    return *Input().xinput;
  }
  tovrane::input_info::input_inf_t cursor_;
};

TEST_F(InputCursorTest, ATriggerInsideTheDeadZoneLeavesTheStateOff) {
  // 13 / 255 is 0.051, inside the dead zone. Only the state is held back by the zone; the axis
  // still shows the small value.
  Pad().current.left_trigger = 13;  // 0.051
  cursor_.refresh();
  EXPECT_EQ(cursor_.trigger_state, -1);
  EXPECT_NEAR(cursor_.trigger_axis, 13.0f / 255.0f, 1e-6);
  Pad().current.left_trigger = 0;
  Pad().current.right_trigger = 200;
  cursor_.refresh();
  EXPECT_EQ(cursor_.trigger_state, 2);
  // Both triggers share one axis, the left one positive and the right one negative: -200 / 255 is
  // about -0.784. The left trigger was set to 0 above so that it adds nothing.
  EXPECT_NEAR(cursor_.trigger_axis, -200.0f / 255.0f, 1e-6);
}

TEST_F(InputCursorTest, WithoutAPadTheSecondStickIsNone) {
  Pad().current.right_x = 32767;
  cursor_.refresh();
  EXPECT_EQ(cursor_.second_stick.direction, 2);
  // Taking the pad away must also clear what the last refresh stored, or the stick would seem to
  // stay pushed to the right.
  Input().xinput.reset();
  cursor_.refresh();
  EXPECT_EQ(cursor_.second_stick.source, -1);
  // NaN compares unequal even to itself, so it needs isnan. The infinite repeat time below is one
  // that no clock reaches.
  EXPECT_TRUE(std::isnan(cursor_.second_stick.angle));
  EXPECT_EQ(cursor_.second_stick.next_repeat, INFINITY);
  EXPECT_EQ(cursor_.trigger_axis, 0.0f);
}

TEST_F(InputCursorTest, WheelDeltasOfSixtyAndSixtyOneGiveOneNotchUp) {
  Input().wheel_notch = 120;
  Input().wheel_offset = 0;
  Input().mouse_state.wheel = 60;
  cursor_.refresh();
  // Half a notch isn't enough, but it is kept: 60 + 61 = 121 passes the 120 of one notch on the
  // next refresh. The single unit above 120 isn't carried on, so the remainder reads 0.
  EXPECT_EQ(cursor_.wheel_notches, 0);
  Input().mouse_state.wheel = 61;
  cursor_.refresh();
  EXPECT_EQ(cursor_.wheel_notches, 1);
  EXPECT_EQ(cursor_.wheel_total, 121);
  EXPECT_EQ(cursor_.wheel_remainder, 0);
}

TEST_F(InputCursorTest, WithTheWheelSwitchedOffNoNotchCounts) {
  tovrane::Settings().WheelEnable = 0;
  Input().wheel_notch = 120;
  // More than four notches' worth; with the setting off it must not even gather in the total, or
  // it would all count at once when the wheel is switched on again.
  Input().mouse_state.wheel = 500;
  cursor_.refresh();
  tovrane::Settings() = {};
  EXPECT_EQ(cursor_.wheel_notches, 0);
  EXPECT_EQ(cursor_.wheel_total, 0);
}

TEST_F(InputCursorTest, TheCountersStepAndTheArrowsReachTheCombinedTracker) {
  Input().keys[VK_RIGHT] = 0x80;
  cursor_.refresh();
  EXPECT_EQ(cursor_.refresh_count, 1u);
  EXPECT_EQ(cursor_.update_count, 1u);
  EXPECT_EQ(cursor_.combined.direction, 2);
  // Source 1 stands for the keys, so the combined tracker took its direction from them and not
  // from a stick.
  EXPECT_EQ(cursor_.combined.source, 1);
  EXPECT_EQ(cursor_.keys.event, 2);
}

// An input node that records its calls and may remove itself.
class input_recorder_t : public tovrane::inputter::node_t {
 public:
  // Keeps a reference to the caller's vector, which therefore has to outlive the node; the tests
  // declare it first.
  input_recorder_t(const std::int32_t priority, std::vector<int>& calls, int id)
      : node_t(priority), calls_(calls), id_(id) {}
  void input(const tovrane::inputter::state_t& state) override {
    calls_.push_back(id_);
    EXPECT_EQ(state.receiving_node.get(), this);
    // Comes last because the callback may drop the test's own pointer to this node.
    if (on_input) on_input();
  }
  std::function<void()> on_input;

 private:
  std::vector<int>& calls_;
  int id_;
};

TEST_F(InputCursorTest, TheFocusNodeComesFirstAndOnlyOnce) {
  std::vector<int> calls;
  tovrane::inputter::container_t list;
  const auto a = std::make_shared<input_recorder_t>(1, calls, 1);
  const auto b = std::make_shared<input_recorder_t>(2, calls, 2);
  const auto c = std::make_shared<input_recorder_t>(3, calls, 3);
  list.add(a);
  list.add(b);
  list.add(c);
  // The focus node has the last place by priority, yet is called first and is then skipped when
  // the walk gets to its place, hence 3, 1, 2.
  list.focus = c;
  tovrane::inputter::state_t state;
  tovrane::inputter::walk_inputs(list, state);
  EXPECT_EQ(calls, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(state.receiving_node, nullptr);
}

TEST_F(InputCursorTest, ANodeThatRemovesItselfIsErasedAfterTheWalk) {
  std::vector<int> calls;
  tovrane::inputter::container_t list;
  auto leaving = std::make_shared<input_recorder_t>(1, calls, 1);
  const auto staying = std::make_shared<input_recorder_t>(2, calls, 2);
  list.add(leaving);
  list.add(staying);
  // Dropping the test's pointer is all it takes to leave, so the list must not keep its nodes
  // alive itself.
  leaving->on_input = [&leaving] { leaving.reset(); };
  tovrane::inputter::state_t state;
  tovrane::inputter::walk_inputs(list, state);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // The entry stays in place while the walk is running, so the walk still reaches the next node;
  // the following walk clears it out.
  EXPECT_EQ(list.size(), 2u);  // not erased in its own walk
  tovrane::inputter::walk_inputs(list, state);
  EXPECT_EQ(list.size(), 1u);
}

TEST(InputHelpers, LeftAndRightKeysPairUp) {
  EXPECT_EQ(tovrane::input_info::twin_key(160), 161u);
  EXPECT_EQ(tovrane::input_info::twin_key(163), 162u);
  // 0x100 | 91 is 347, whose low byte is 91, the left Windows key; its twin is 92.
  EXPECT_EQ(tovrane::input_info::twin_key(0x100 | 91), 92u);  // only the low byte counts
  EXPECT_EQ(tovrane::input_info::twin_key(65), 0u);
}

TEST(InputHelpers, EraseKeyFindsByBisection) {
  // The pairs must be sorted by key for the bisection to work. Key 5 lands on the place of 9, so
  // the key found there has to be compared before anything is erased.
  std::vector<std::pair<std::uint32_t, std::int32_t>> pairs = {{1, 10}, {4, 40}, {9, 90}};
  EXPECT_TRUE(tovrane::input_info::erase_key(pairs, 4));
  EXPECT_FALSE(tovrane::input_info::erase_key(pairs, 5));
  EXPECT_EQ(pairs, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 10}, {9, 90}}));
}

}  // namespace

// The common step of the act orders on the bare rig: where an order's commands attach (at once
// in root, behind the actor container, behind its units, in a chain of its own), serial chains,
// the normalised unit fields, skipped orders, the turn end's move pace and both forms of
// `play_orders`.
#include "battle/act/order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/batch.h"
#include "battle/act/views.h"
#include "battle/logic/action_context.h"

namespace {

using act_fixture::ActRigTest;
using act_fixture::test_order_t;
using act_fixture::UNIT_ID;
namespace act = tovrane::battle::act;

// Plays small orders on the bare rig and checks in which frame the work of each one ran. Busy
// occupies a unit for some time, either in the actor container or in root, Marking makes an order
// that records its name when it runs, and Play hands the list over. FrameOf then gives 0 for work
// done inside play_orders itself, the number of the frame for later work, and -1 while the order
// still waits. The bounds follow from the busy times: 0.25 s is two frames, 0.5 s four and 1.0 s
// eight.
class ActOrderStep : public ActRigTest {
 protected:
  void Play(const std::vector<std::shared_ptr<act::order_t>>& orders) { act::play_orders(facade, orders); }
};

TEST_F(ActOrderStep, ADetachedOrderWithoutUnitsRunsInTheFrameOfPlayOrders) {
  // Nothing connects this work to the order, which names no unit and is detached; it shows that a
  // busy actor does not delay such an order.
  Busy(UNIT_ID{3}, 1.0);
  Play({Marking("free")});
  EXPECT_EQ(FrameOf("free"), 0);
}

TEST_F(ActOrderStep, AnAttachedOrderWithoutUnitsWaitsForEveryActorCommand) {
  Busy(UNIT_ID{3}, 0.5);
  Busy(UNIT_ID{0}, 0.25, true);  // root's commands do not hold it
  auto order = Marking("after actors");
  order->detached = false;
  Play({order});
  Steps(3);
  // Three frames are past the quarter second in root but short of the half second of unit 3, so
  // only the actor's work can be what holds the order.
  EXPECT_EQ(FrameOf("after actors"), -1);
  Steps(3);
  EXPECT_GE(FrameOf("after actors"), 4);
}

TEST_F(ActOrderStep, ASecondSerialOrderFollowsTheFirstsLastNodeNotTheUnitsCommands) {
  Busy(UNIT_ID{5}, 1.0);
  auto first = std::make_shared<test_order_t>(
      0, [this](test_order_t&, act::push_handle_t& last, act_fixture::ui::interface_t& iface,
                const act::push_handle_t& after) {
        // The work hands back the end of its chain through last, and the next serial order
        // attaches there. Were last left at the first mark, "second" would not wait for the
        // quarter second in between.
        last = after->push(Mark("first"))->push(iface.wait_time(0.25))->push(Mark("first done"));
      });
  first->unit = UNIT_ID{5};
  first->serial = true;  // detached: a chain of its own in root, which holds nothing of unit 5
  auto second = Marking("second", UNIT_ID{5});
  second->serial = true;
  second->detached = false;
  auto unchained = Marking("unchained", UNIT_ID{5});
  unchained->detached = false;
  Play({first, second, unchained});
  Steps(12);
  // The second order is attached and its unit is busy for eight frames, yet it runs together with
  // the end of the first chain: a stored serial node takes precedence over the unit's own work.
  EXPECT_EQ(FrameOf("second"), FrameOf("first done"));
  EXPECT_LT(FrameOf("second"), 8);
  EXPECT_GE(FrameOf("unchained"), 8);  // behind unit 5's second of work
}

TEST_F(ActOrderStep, ASerialOrderWithoutAStoredNodeTakesTheNormalChoice) {
  Busy(UNIT_ID{5}, 0.5);
  auto order = Marking("serial", UNIT_ID{5});
  order->serial = true;
  order->detached = false;
  Play({order});
  Steps(3);
  // With no earlier serial order there is no chain to join, so the order waits for the unit's half
  // second like any other attached one.
  EXPECT_EQ(FrameOf("serial"), -1);
  Steps(3);
  EXPECT_GE(FrameOf("serial"), 4);
}

TEST_F(ActOrderStep, AnOrderOfAUnitAndAListWaitsForAllAndKeepsThemNormalised) {
  Busy(UNIT_ID{7}, 0.25);
  Busy(UNIT_ID{3}, 0.75);
  auto order = Marking("both", UNIT_ID{7});
  order->units = {UNIT_ID{3}};
  order->detached = false;
  Play({order});
  // Playing moves the single unit to the end of the list and clears the field: 7 joins {3} to give
  // {3, 7}. This happens at once, before the order's work can run.
  EXPECT_EQ(order->unit, UNIT_ID{0});
  EXPECT_EQ(order->units, (std::vector<UNIT_ID>{UNIT_ID{3}, UNIT_ID{7}}));
  Steps(5);
  EXPECT_EQ(FrameOf("both"), -1);  // unit 7 was done after two frames
  Steps(3);
  EXPECT_GE(FrameOf("both"), 6);
}

TEST_F(ActOrderStep, ADetachedOrderOfAnIdleUnitGoesOnAtTheNextRootCheck) {
  Busy(UNIT_ID{2}, 1.0);  // another unit's work does not hold it
  Play({Marking("idle", UNIT_ID{9})});
  // Naming a unit costs a frame even when that unit is idle, whereas a detached order without
  // units would already have run in frame 0.
  EXPECT_EQ(FrameOf("idle"), -1);
  Step();
  EXPECT_EQ(FrameOf("idle"), 1);
}

struct lane_case_t {
  std::int32_t lane;
  bool waits_for_actor_container;
};

class ActOrderLane : public ActOrderStep, public ::testing::WithParamInterface<lane_case_t> {};

TEST_P(ActOrderLane, ADetachedOrderJoinsItsUnitInTheContainerOfItsLane) {
  // The two busy times differ so that the frame reveals the container: behind root's work the
  // order runs in frame 2 or 3, behind the actor container's not before frame 4.
  Busy(UNIT_ID{4}, 0.5);             // in the actor container
  Busy(UNIT_ID{4}, 0.25, true);      // in root
  Play({Marking("laned", UNIT_ID{4}, GetParam().lane)});
  Steps(8);
  const int frame_run = FrameOf("laned");
  EXPECT_GT(frame_run, 0);
  if (GetParam().waits_for_actor_container) {
    EXPECT_GE(frame_run, 4);
  } else {
    EXPECT_LT(frame_run, 4);
    EXPECT_GE(frame_run, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Lanes, ActOrderLane,
                         ::testing::Values(lane_case_t{0, false}, lane_case_t{1, false}, lane_case_t{2, true}),
                         [](const ::testing::TestParamInfo<lane_case_t>& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ, so the lane number is enough.
                           return "Lane" + std::to_string(info.param.lane);
                         });

TEST_F(ActOrderStep, NullOrdersAndOrdersThatAreNotReadyAddNothing) {
  auto quiet = Marking("quiet", UNIT_ID{5});
  quiet->is_ready = false;
  quiet->units = {UNIT_ID{6}};
  Play({nullptr, quiet, Marking("shown")});
  // The order after the two skipped ones still runs at once; neither a null entry nor one that is
  // not ready ends the list.
  EXPECT_EQ(marks, (std::vector<act_fixture::mark_t>{{"shown", 0}}));
  EXPECT_EQ(quiet->unit, UNIT_ID{5});  // not normalised either
  EXPECT_EQ(quiet->seen_batch, nullptr);
}

TEST_F(ActOrderStep, WorkSeesTheBatchOnlyWhileItRuns) {
  auto order = Marking("seen");
  Play({order});
  // The order's work noted the batch while it ran; the order's own pointer is null again by the
  // time Play returns.
  EXPECT_NE(order->seen_batch, nullptr);
  EXPECT_EQ(order->batch, nullptr);
}

TEST_F(ActOrderStep, AnOrderBuiltFromAViewFollowsTheViewsUnit) {
  act::unit_t view;
  view.unit = UNIT_ID{8};
  const act::on_enemy_t from_view(view, 2);
  EXPECT_EQ(from_view.unit, UNIT_ID{8});
  EXPECT_EQ(from_view.lane, 2);
  EXPECT_TRUE(from_view.units.empty());
  EXPECT_FALSE(from_view.serial);
  EXPECT_TRUE(from_view.detached);
}

TEST_F(ActOrderStep, TheTurnEndClearsTheMovePaceOnlyWhenAsked) {
  // move_pace returns a reference to shared state that outlives the orders, so the value set here
  // stays until a turn end clears it.
  act::move_pace() = 3;
  auto keeps = std::make_shared<act::turnend_t>();
  Play({keeps});
  EXPECT_EQ(act::move_pace(), 3);
  auto clears = std::make_shared<act::turnend_t>();
  clears->reset_move_pace = true;
  Play({clears});
  EXPECT_EQ(act::move_pace(), 0);
}

TEST_F(ActOrderStep, TheLogicsOrderListPlaysAsTheSameList) {
  Busy(UNIT_ID{5}, 0.5);
  tovrane::battle::logic::act_orders_t orders;
  auto attached = Marking("attached", UNIT_ID{5});
  attached->detached = false;
  // The null entry in the middle must be skipped in this form too, which leaves two marks.
  orders.entries = {Marking("free"), nullptr, attached};
  act::play_orders(facade, orders);
  Steps(6);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0], (act_fixture::mark_t{"free", 0}));
  EXPECT_EQ(marks[1].name, "attached");
  EXPECT_GE(marks[1].frame, 4);
}

}  // namespace

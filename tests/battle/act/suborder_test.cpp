// Suborders and the action's two command tracks on the bare rig: timed suborders sharing one
// wait node per moment, the `<N>` form, track B branching from track A's start, advancing both
// tracks, the action builder that pushes nothing yet and the running number of warping actions.
#include "battle/act/suborder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/action.h"
#include "battle/act/timing.h"
#include "battle/presentation/actor/warp.h"

namespace {

using act_fixture::ActRigTest;
using act_fixture::node_ptr;
using act_fixture::UNIT_ID;
namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;

// A timed suborder that marks its name on its moment's node and remembers the node.
template <std::uint32_t N>
class marking_suborder_t;

// This form has to be defined before the general one below, which builds on it for every other
// moment. It keeps references to the test's marks and frame counter, so both must outlive it.
template <>
class marking_suborder_t<0> : public act::timing_suborder_t<0> {
 public:
  marking_suborder_t(std::vector<act_fixture::mark_t>& marks, const int& frame, std::string name)
      : marks(marks), frame(frame), name(std::move(name)) {}
  // `at` is the node of the suborder's moment. Keeping it in `seen_at` lets a test check whether
  // two suborders were given the same node.
  void work(ui::interface_t& iface, node_ptr& at) override {
    seen_at = at;
    // The callback uses `this` and reads the frame only when it runs, so the suborder must stay
    // alive until its moment has passed.
    at->push(std::make_shared<ui::callback_t>(*iface.impl, [this] { marks.push_back({name, frame}); }));
  }

  std::vector<act_fixture::mark_t>& marks;
  // A reference, so that the mark carries the frame of the callback and not that of the
  // construction.
  const int& frame;
  std::string name;
  node_ptr seen_at;
};

// Changes nothing but the moment: the work is that of the form for 0, so a test can view any N as
// `marking_suborder_t<0>`.
template <std::uint32_t N>
class marking_suborder_t : public act::moment_form_t<marking_suborder_t<0>, N> {
 public:
  using act::moment_form_t<marking_suborder_t<0>, N>::moment_form_t;
};

class ActSuborders : public ActRigTest {
 protected:
  // The action's start: a node reached after `seconds`.
  node_ptr Start(const double seconds) { return facade.pre_root()->push(facade.wait_time(seconds)); }
  // Skips empty entries and lets no time pass: the suborders only hang their work on the tracks,
  // and the steps afterwards play it.
  void RunAll(act::play_context_t& ctx, std::vector<std::unique_ptr<act::suborder_t>>& list) {
    for (const auto& suborder : list)
      if (suborder) suborder->run(facade, ctx, timing);
  }

  act::timing_t timing;
};

TEST_F(ActSuborders, SuborderOfOneMomentShareItsWaitAndRunInListOrderInOneFrame) {
  timing.moment3 = 0.5;
  timing.moment4 = 0.75;
  act::play_context_t ctx(facade, Start(0.0));
  std::vector<std::unique_ptr<act::suborder_t>> list;
  list.push_back(std::make_unique<marking_suborder_t<3>>(marks, frame, "first"));
  // An empty place in the list must not disturb the order of the others.
  list.push_back(nullptr);
  list.push_back(std::make_unique<marking_suborder_t<4>>(marks, frame, "later"));
  list.push_back(std::make_unique<marking_suborder_t<3>>(marks, frame, "second"));
  RunAll(ctx, list);
  const auto& first = static_cast<marking_suborder_t<0>&>(*list[0]);
  const auto& second = static_cast<marking_suborder_t<0>&>(*list[3]);
  EXPECT_EQ(first.moment, 3u);
  // The same node, not merely the same time: both callbacks hang on one wait, which is why they
  // run in list order.
  EXPECT_EQ(first.seen_at, second.seen_at);
  EXPECT_NE(first.seen_at, static_cast<marking_suborder_t<0>&>(*list[2]).seen_at);
  // Three suborders but two moments, 0.5 and 0.75, so two waits; none of them touches track B.
  EXPECT_EQ(ctx.a.waits.size(), 2u);
  EXPECT_TRUE(ctx.b.waits.empty());
  Steps(8);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].name, "first");
  EXPECT_EQ(marks[1].name, "second");
  EXPECT_EQ(marks[0].frame, marks[1].frame);
  EXPECT_EQ(marks[2].name, "later");
  EXPECT_GT(marks[2].frame, marks[1].frame);
}

TEST_F(ActSuborders, ASuborderAtTheStartRunsInTheFrameTheStartIsReached) {
  act::play_context_t ctx(facade, Start(0.25));
  ctx.a.start->push(Mark("start"));
  marking_suborder_t<0> at_start(marks, frame, "moment 0");
  at_start.run(facade, ctx, timing);
  Steps(4);
  // `FrameOf` gives -1 for a mark that never came, so without this check two missing marks would
  // pass as equal.
  ASSERT_GT(FrameOf("start"), 0);
  EXPECT_EQ(FrameOf("moment 0"), FrameOf("start"));
}

TEST_F(ActSuborders, Moment8WaitsOneFrameAfterMoment7AndLargerMomentsWaitNothing) {
  timing.moment7 = 1.0;
  act::play_context_t ctx(facade, Start(0.0));
  marking_suborder_t<8> after7(marks, frame, "8");
  marking_suborder_t<0> beyond(marks, frame, "9");
  // Set by hand because the moment is an ordinary field; 9 lies past the last timed moment and is
  // waited as 0.
  beyond.moment = 9;
  after7.run(facade, ctx, timing);
  beyond.run(facade, ctx, timing);
  ASSERT_EQ(ctx.a.waits.size(), 2u);
  // The waits are keyed by their exact time in seconds, so the sum must be formed as here: moment
  // 7 at 1.0 plus a frame of 1/30 s.
  EXPECT_EQ(ctx.a.waits.count(1.0 + 1.0 / 30.0), 1u);
  EXPECT_EQ(ctx.a.waits.count(0.0), 1u);
  EXPECT_EQ(ctx.a.waits.at(0.0), beyond.seen_at);
}

TEST_F(ActSuborders, ANegativeTimeIsWaitedAsGivenAndEndsAtItsFirstAdvance) {
  act::play_context_t ctx(facade, Start(0.0));
  const node_ptr early = ctx.wait(ctx.a, -1.0);
  // The time is neither raised to 0 nor refused; the wait simply has nothing left when it is first
  // advanced.
  EXPECT_EQ(dynamic_cast<ui::wait_time_t&>(*early).remaining, -1.0);
  early->push(Mark("early"));
  Steps(2);
  EXPECT_GT(FrameOf("early"), 0);
  EXPECT_LE(FrameOf("early"), 2);
}

TEST_F(ActSuborders, TheValetTurnSuborderShowsNothing) {
  act::play_context_t ctx(facade, Start(0.0));
  act::show_valet_turn_t valet_turn;
  valet_turn.run(facade, ctx, timing);
  // Running it must not even create a wait, since a wait would show up in one of the two maps.
  EXPECT_TRUE(ctx.a.waits.empty());
  EXPECT_TRUE(ctx.b.waits.empty());
}

TEST_F(ActSuborders, TrackBGoesOnOnceTrackAReachesItsStart) {
  act::play_context_t ctx(facade, Start(0.5));
  ctx.b.start->push(Mark("track b"));
  // Even a wait of 0 on track B counts from B's start, so it cannot come before track A's start is
  // reached.
  ctx.wait(ctx.b, 0.0)->push(Mark("b at 0"));
  Steps(3);
  // -1 means not marked yet: three steps do not cover the 0.5 s before the start.
  EXPECT_EQ(FrameOf("track b"), -1);
  Steps(3);
  EXPECT_GE(FrameOf("track b"), 4);
  EXPECT_GE(FrameOf("b at 0"), FrameOf("track b"));
}

TEST_F(ActSuborders, AdvancingMovesBothBasesAndForgetsTheirWaits) {
  act::play_context_t ctx(facade, Start(0.0));
  // Kept because `advance` replaces both starts, and the old nodes are needed for comparison.
  const node_ptr a_start = ctx.a.start, b_start = ctx.b.start;
  const node_ptr a_wait = ctx.wait(ctx.a, 0.5);
  ctx.wait(ctx.b, 0.5);
  ctx.advance(0.3);
  // The old waits count from the old base; if they stayed in the map, a later request for 0.5
  // would get a node that is due too early.
  EXPECT_TRUE(ctx.a.waits.empty());
  EXPECT_TRUE(ctx.b.waits.empty());
  ASSERT_NE(ctx.a.start, a_start);
  EXPECT_EQ(dynamic_cast<ui::wait_time_t&>(*ctx.a.start).remaining, 0.3);
  EXPECT_EQ(dynamic_cast<ui::wait_time_t&>(*ctx.b.start).remaining, 0.3);
  EXPECT_NE(ctx.wait(ctx.a, 0.5), a_wait);  // a new wait after the new base
  EXPECT_EQ(ctx.a.start->followers().size(), 1u);
  // Forgetting a wait only removes it from the map. It still hangs on the old start and will still
  // run, next to the advance.
  EXPECT_EQ(b_start->followers().size(), 2u);  // its 0.5 s wait and the advance
}

TEST_F(ActSuborders, TheActionsRunIsTheBuildersWhichStartsTheUserAndLeavesAGate) {
  auto action = std::make_shared<act::action_t>();
  action->user.unit = UNIT_ID{5};
  act::act_batch_t batch(facade);
  // The batch shows what the run leaves for later orders: a last node for the user's unit, the
  // sequence kind and a gate.
  action->run(batch);
  EXPECT_EQ(batch.last.count(UNIT_ID{5}), 1u);
  EXPECT_EQ(batch.seq_kind, 2);
  EXPECT_NE(batch.gate, nullptr);
}

TEST(ActWarpSequence, AWarpingActionTakesTheNextNumberAndOneWithoutWarpStartsAgain) {
  // The number is shared by the whole program, so the test sets it to 0 first and again at the
  // end.
  act::warp_sequence() = 0;
  act::action_t first, second, plain, again;
  first.warp = std::make_shared<ui::warp_t>(-1, UNIT_ID{5}, nullptr);
  second.warp = std::make_shared<ui::warp_t>(-1, UNIT_ID{5}, nullptr);
  again.warp = std::make_shared<ui::warp_t>(-1, UNIT_ID{5}, nullptr);
  act::number_warp(first);
  act::number_warp(second);
  EXPECT_EQ(first.warp->context, 0);
  EXPECT_EQ(second.warp->context, 1);
  // An action without a warp takes no number and puts the count back to 0, so the next warping
  // action gets 0 again and leaves 1.
  act::number_warp(plain);
  EXPECT_EQ(act::warp_sequence(), 0);
  act::number_warp(again);
  EXPECT_EQ(again.warp->context, 0);
  EXPECT_EQ(act::warp_sequence(), 1);
  // At the largest value the count goes round to the smallest instead of overflowing.
  act::warp_sequence() = std::numeric_limits<std::int32_t>::max();
  act::number_warp(again);
  EXPECT_EQ(act::warp_sequence(), std::numeric_limits<std::int32_t>::min());
  act::warp_sequence() = 0;
}

}  // namespace

// Chains in the bare presentation rig: waits counting running time and not frozen time, waits
// on tokens and on the battle queue, one wait per moment of an act, two tracks held together,
// and the drive-idle waiter.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/chains/factories.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/chains/waits.h"
#include "presentation_rig/rig.h"

namespace {

using tovrane::Interface::interface_t;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// Each test gets a fresh rig and a facade built on it. Tests push nodes below the facade's root or
// pre-root, move time by hand with rig.step or rig.run, and read finished() between steps, so the
// exact step in which a node ends can be checked.
class ChainsTest : public ::testing::Test {
 protected:
  presentation_rig::rig_t rig;
  // This reference is initialised from rig, and members are initialised in the order they are
  // declared, so rig has to stay above it.
  interface_t& facade = rig.make_interface();

  // A callback that counts how often it ran.
  node_ptr Counter(int& count) {
    // The lambda holds the counter by reference, so the caller's int has to outlive every run of
    // the node.
    return std::make_shared<tovrane::Interface::callback_t>(*facade.impl, [&count] { ++count; });
  }
};

// The 2.0 s passed while halted add nothing to the wait. After that, three steps of 0.125 give
// 0.375 and the fourth gives exactly 0.5. These step sizes are exact in binary, so no rounding can
// shift the step in which the wait ends.
TEST_F(ChainsTest, AWaitCountsRunningStepsAndNotFrozenOnes) {
  const node_ptr wait = facade.root()->push(facade.wait_time(0.5));
  rig.halt(true);
  rig.run(2.0, 0.125);
  EXPECT_FALSE(wait->finished());
  rig.halt(false);
  rig.run(0.375, 0.125);
  EXPECT_FALSE(wait->finished());
  rig.step(0.125);
  EXPECT_TRUE(wait->finished());
}

// A push starts the node at once, but a time wait looks at its time only when it is advanced. Even
// a length of zero therefore costs one step, unlike a callback, which finishes inside the push.
TEST_F(ChainsTest, AZeroWaitEndsAtItsFirstAdvanceAndNotWhenItStarts) {
  const node_ptr wait = facade.root()->push(facade.wait_time(0.0));
  EXPECT_TRUE(wait->started());
  EXPECT_FALSE(wait->finished());
  rig.step(1.0 / 60);
  EXPECT_TRUE(wait->finished());
}

TEST_F(ChainsTest, AWatchEndsInTheFirstStepAfterItsTokenGoes) {
  auto token = std::make_shared<int>(1);
  const node_ptr wait = facade.root()->push(facade.wait_watch(token));
  rig.run(0.5);
  EXPECT_FALSE(wait->finished());
  // Dropping the last owner does not notify the node. The wait sees that the token is gone only
  // when it is next advanced, hence the check both before and after the step.
  token.reset();
  EXPECT_FALSE(wait->finished());
  rig.step(1.0 / 60);
  EXPECT_TRUE(wait->finished());
}

TEST_F(ChainsTest, WatchingSeveralEndsOnlyWhenAllAreGone) {
  auto live = std::make_shared<int>(2);
  // The temporary shared_ptr dies at the end of this statement, so its weak_ptr has already
  // expired when the wait is built. One dead entry must not end the wait while the other still
  // lives.
  std::vector<std::weak_ptr<const void>> watched{std::make_shared<int>(1), live};  // the first is gone already
  // The list is moved into the wait; the test keeps only the strong reference in live and controls
  // the end through it.
  const node_ptr wait = facade.root()->push(facade.waits_watch(std::move(watched)));
  rig.run(0.25);
  EXPECT_FALSE(wait->finished());
  live.reset();
  rig.step(1.0 / 60);
  EXPECT_TRUE(wait->finished());
}

TEST_F(ChainsTest, AQueueWaitHoldsWhileAnEntryIsQueued) {
  // The wait follows the rig's queue count: a full second of running time does not end it while
  // the count is 1, and the first step after the count is 0 does.
  rig.queue.count = 1;
  const node_ptr wait = facade.root()->push(facade.wait_adv());
  rig.run(1.0);
  EXPECT_FALSE(wait->finished());
  rig.queue.count = 0;
  rig.step(1.0 / 60);
  EXPECT_TRUE(wait->finished());
}

// The map is the memory of push_wait: a moment already in it yields the stored node and adds no
// new follower to the base. Two pushes at 0.5 leave one follower, and 0.75 adds the second.
// Callers that want to share waits must pass the same map.
TEST_F(ChainsTest, OneMomentGetsOneWait) {
  const auto base = tovrane::Interface::make_dummy();
  std::map<double, node_ptr> moments;
  const node_ptr first = tovrane::Interface::push_wait(moments, facade, *base, 0.5);
  const node_ptr second = tovrane::Interface::push_wait(moments, facade, *base, 0.5);
  EXPECT_EQ(first, second);
  EXPECT_EQ(base->followers().size(), 1u);
  tovrane::Interface::push_wait(moments, facade, *base, 0.75);
  EXPECT_EQ(base->followers().size(), 2u);
}

// NaN compares false with every number, so as a std::map key it would count as equivalent to
// whatever key it met and break the map's ordering. It has to become 0.0 before the lookup, which
// is why NaN, 0.0 and NaN again all give one node and one map entry.
TEST_F(ChainsTest, ANaNMomentIsTheMomentZeroAndItsWaitEnds) {
  // Unlike the base in the test above, this one is pushed below the root, so the wait behind it
  // really starts and can be seen to end.
  const auto base = facade.root()->push(tovrane::Interface::make_dummy());
  std::map<double, node_ptr> moments;
  const node_ptr nan_wait = tovrane::Interface::push_wait(moments, facade, *base, std::nan(""));
  EXPECT_EQ(tovrane::Interface::push_wait(moments, facade, *base, 0.0), nan_wait);
  EXPECT_EQ(tovrane::Interface::push_wait(moments, facade, *base, std::nan("")), nan_wait);
  EXPECT_EQ(moments.size(), 1u);
  rig.run(0.25, 1.0 / 60);
  EXPECT_TRUE(nan_wait->finished());
}

// Each callback of a chain starts its follower as it finishes; the chain's length must not become
// stack depth, whatever its length (a run under the default stack).
TEST_F(ChainsTest, AHundredThousandChainedCallbacksRunInOneStepWithoutDeepRecursion) {
  constexpr int chain_length = 100000;
  // The 0.01 s wait is shorter than the single step of 1/60 s below, so that one step ends it and
  // must then run the whole chain.
  const node_ptr wait = facade.root()->push(facade.wait_time(0.01));
  std::vector<int> order;
  order.reserve(chain_length);
  node_ptr last = wait;
  for (int i = 0; i < chain_length; ++i) {
    // Each callback hangs below the previous one, not beside it, so the nesting is as deep as the
    // chain is long. The index is captured by value because i changes with every turn of the loop.
    last = last->push(std::make_shared<tovrane::Interface::callback_t>(*facade.impl, [&order, i] { order.push_back(i); }));
  }
  rig.step(1.0 / 60);
  EXPECT_TRUE(last->finished());
  ASSERT_EQ(order.size(), static_cast<std::size_t>(chain_length));
  // An assertion, not an expectation, so that one wrong entry stops the loop instead of printing
  // up to 100000 failures.
  for (int i = 0; i < chain_length; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
}

// A moment that finishes as it starts still starts its followers depth first, in push order,
// before the push that started it returns.
TEST_F(ChainsTest, FollowersOfMomentsStartDepthFirstInPushOrderBeforeThePushReturns) {
  std::vector<std::string> order;
  const auto moment = [&](const std::string& name) {
    return std::make_shared<tovrane::Interface::callback_t>(*facade.impl, [&order, name] { order.push_back(name); });
  };
  const auto a = moment("a");
  const node_ptr b = a->push(moment("b"));
  b->push(moment("b1"));
  a->push(moment("c"));
  // The tree is built completely before its top is pushed, so this one call starts all four nodes.
  // Depth first means that b1 runs before its uncle c; a breadth-first start would give a, b, c,
  // b1.
  facade.root()->push(a);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "b1", "c"}));
}

TEST_F(ChainsTest, TimelineMovesBothTracksOnAndEmptiesTheirEntries) {
  node_ptr first = tovrane::Interface::make_dummy(), second = tovrane::Interface::make_dummy();
  // advance_timeline takes both track pointers by reference and moves them on to new nodes, so the
  // starting nodes are kept here to inspect what was hung below them.
  const node_ptr first_start = first, second_start = second;
  std::map<double, int> first_entries{{0.5, 1}}, second_entries{{0.25, 2}};
  // The entries at 0.5 and 0.25 both lie before the 1.0 passed here, and both maps come back
  // empty. Each track then points at the first follower of its old node, and on the first track
  // that node is a time wait.
  tovrane::Interface::advance_timeline(first_entries, second_entries, first, second, facade, 1.0);
  EXPECT_TRUE(first_entries.empty());
  EXPECT_TRUE(second_entries.empty());
  ASSERT_EQ(first_start->followers().size(), 1u);
  EXPECT_EQ(first_start->followers()[0], first);
  EXPECT_EQ(second_start->followers()[0], second);
  EXPECT_NE(dynamic_cast<tovrane::Interface::wait_time_t*>(first.get()), nullptr);
}

TEST_F(ChainsTest, ASyncedTrackGoesOnInTheStepTheOtherReachesThePoint) {
  const node_ptr track_a = facade.root()->push(facade.wait_time(2.0));
  const node_ptr track_b = facade.root()->push(tovrane::Interface::make_dummy());
  int went_on = 0;
  // The callback hangs on the node that sync_tracks returns, so it can run only once the slower
  // track has arrived. Track a needs 2.0 s: three steps of 0.5 leave the count at 0, and the
  // fourth ends the wait and runs the callback in the same step.
  tovrane::Interface::sync_tracks(facade, *track_a, *track_b)->push(Counter(went_on));
  rig.run(1.5, 0.5);
  EXPECT_EQ(went_on, 0);
  rig.step(0.5);
  EXPECT_TRUE(track_a->finished());
  EXPECT_EQ(went_on, 1);
}

TEST_F(ChainsTest, TheDriveIdleWaiterRunsOnceInTheStepTheFirstContainerEmpties) {
  const node_ptr last = facade.pre_root()->push(facade.wait_time(0.25))->push(tovrane::Interface::make_dummy());
  std::vector<bool> calls;  // whether the chain's last node had finished at each call
  // Only a weak reference is kept, so the test does not keep the waiter alive and expired() shows
  // that the facade has let go of it after the call.
  std::weak_ptr<void> waiter = facade.wait_drive([&] { calls.push_back(last->finished()); });
  rig.step(0.125);
  rig.step(0.125);  // the wait ends; its follower is driven in the next step
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(last->finished());
  rig.step(0.125);
  // One entry means one call, and its value true means that the chain's last node had already
  // finished when the function ran.
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_TRUE(waiter.expired());
  rig.run(0.5);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ChainsTest, TheDriveIdleWaiterWithoutAFunctionStillLeaves) {
  // An empty function must not keep the waiter registered: with nothing in the first container it
  // is released in the first step, and there is nothing to call.
  std::weak_ptr<void> waiter = facade.wait_drive(nullptr);
  EXPECT_FALSE(waiter.expired());
  rig.step(1.0 / 60);
  EXPECT_TRUE(waiter.expired());
}

}  // namespace

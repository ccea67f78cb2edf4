// Driver chains: followers start when their node finishes, joins wait for every tail, a
// predicate selects whole chains, and the list reports emptiness once.
#include "core/driver/drive_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tovrane::driver::node_t;

// A driven node that counts its drives and finishes when told.
class probe_t : public node_t, public tovrane::driver::has_on_drive_t {
 public:
  explicit probe_t(std::string name) : name(std::move(name)) {}
  void on_start() override { ++starts; }
  void on_finish() override { ++finishes; }
  void on_drive() override { ++drives; }

  std::string name;
  int starts = 0, finishes = 0, drives = 0;
};

class DriverChainTest : public ::testing::Test {
 protected:
  std::shared_ptr<probe_t> Probe(const std::string& name) { return std::make_shared<probe_t>(name); }

  tovrane::advancer::container_t advance_list_;
  tovrane::driver::container_t handle_{advance_list_, 0};
};

TEST_F(DriverChainTest, AFollowerStartsWhenItsNodeFinishesAndIsDrivenFromTheNextAdvance) {
  const auto a = Probe("a"), b = Probe("b");
  handle_.push(a);
  a->push(b);
  EXPECT_EQ(a->starts, 1);
  EXPECT_EQ(b->starts, 0);
  handle_.drive_now(0.1);
  EXPECT_EQ(a->drives, 1);
  a->lock_and_finish();
  EXPECT_EQ(b->starts, 1);  // in the same call
  EXPECT_EQ(b->drives, 0);
  EXPECT_EQ(a->finishes, 1);
  handle_.drive_now(0.1);
  EXPECT_EQ(b->drives, 1);
  EXPECT_EQ(a->drives, 1);  // no longer a listener
}

TEST_F(DriverChainTest, AFollowerOfADummyIsDrivenAtOnce) {
  const std::shared_ptr<node_t> dummy = handle_.push(nullptr);
  const auto b = Probe("b");
  dummy->push(b);
  handle_.drive_now(0.1);  // the dummy finishes at its drive and drives its follower now
  EXPECT_TRUE(dummy->finished());
  EXPECT_EQ(b->starts, 1);
  EXPECT_EQ(b->drives, 1);
}

TEST_F(DriverChainTest, APushAfterAFinishedNodeStartsAtOnce) {
  const auto a = Probe("a"), c = Probe("c");
  handle_.push(a);
  a->finish(false);
  a->push(c);
  EXPECT_EQ(c->starts, 1);
  EXPECT_TRUE(a->followers().empty());
}

TEST_F(DriverChainTest, AJoinWaitsForBothChainsAndTheirEnd) {
  auto a = Probe("a"), b = Probe("b");
  handle_.push(a);
  handle_.push(b);
  const std::shared_ptr<node_t> join = handle_.join_tails();
  const auto after = Probe("after");
  join->push(after);
  a->finish(false);
  EXPECT_TRUE(join->started());
  EXPECT_FALSE(join->finished());
  b->finish(false);
  handle_.drive_now(0.1);
  EXPECT_FALSE(join->finished());  // the tails still exist
  a.reset();
  b.reset();
  handle_.drive_now(0.1);
  EXPECT_TRUE(join->finished());
  EXPECT_EQ(after->starts, 1);
}

TEST_F(DriverChainTest, AJoinOnAnIdleListIsADummyThatFinishesAtTheNextAdvance) {
  const std::shared_ptr<node_t> join = handle_.join_tails();
  ASSERT_NE(std::dynamic_pointer_cast<tovrane::driver::dummy_t>(join), nullptr);
  EXPECT_TRUE(join->started());
  EXPECT_FALSE(join->finished());
  handle_.drive_now(0.1);
  EXPECT_TRUE(join->finished());
}

TEST_F(DriverChainTest, APredicateOnAChainsFirstNodeSelectsEveryTailOfThatChain) {
  const auto first = Probe("first"), left = Probe("left"), right = Probe("right"), other = Probe("other");
  handle_.push(first);
  first->push(left);
  first->push(right);
  handle_.push(other);
  std::shared_ptr<tovrane::driver::stopper_t> stopper;
  handle_.push_after_tails_if(stopper, [&first](const node_t& node) { return &node == first.get(); });
  ASSERT_NE(stopper, nullptr);
  EXPECT_EQ(stopper->watched.size(), 2u);
  EXPECT_EQ(left->followers().size(), 1u);
  EXPECT_EQ(right->followers().size(), 1u);
  EXPECT_TRUE(other->followers().empty());
}

TEST_F(DriverChainTest, FinishingTwiceOnlyStartsNewFollowers) {
  const auto a = Probe("a"), late = Probe("late");
  handle_.push(a);
  a->finish(false);
  a->finish(false);
  EXPECT_EQ(a->finishes, 1);
  a->push(late);  // started at once: a has finished
  a->finish(false);
  EXPECT_EQ(late->starts, 1);
  EXPECT_EQ(a->finishes, 1);
}

TEST_F(DriverChainTest, OnEmptyRunsOnceAfterTheLastNodeFinishes) {
  int empties = 0;
  handle_.on_empty = [&empties] { ++empties; };
  const auto a = Probe("a"), b = Probe("b");
  handle_.push(a);
  a->push(b);
  a->finish(false);
  handle_.drive_now(0.1);
  EXPECT_EQ(empties, 0);
  b->finish(false);
  EXPECT_FALSE(handle_.drive_now(0.1));
  EXPECT_FALSE(handle_.drive_now(0.1));
  EXPECT_EQ(empties, 1);
}

TEST_F(DriverChainTest, AStopperWatchingAnObjectHoldsItsFollowersBackUntilItIsGone) {
  auto watched = std::make_shared<int>(1);
  const auto stopper = tovrane::driver::make_shared_stopper(watched);
  const auto after = Probe("after");
  stopper->push(after);
  handle_.push(stopper);
  handle_.drive_now(0.1);
  EXPECT_EQ(after->starts, 0);
  watched.reset();
  handle_.drive_now(0.1);
  EXPECT_EQ(after->starts, 1);
  EXPECT_EQ(after->drives, 1);  // the stopper finishes by itself and drives its follower now
}

TEST(DriveList, StartingIntoADyingListFails) {
  tovrane::driver::detail::container_t loose(0, nullptr);  // not owned by a shared pointer
  EXPECT_THROW(loose.start(nullptr), std::bad_weak_ptr);
}

}  // namespace

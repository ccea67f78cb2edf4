// Driver chains: followers start when their node finishes, joins wait for every tail, a
// predicate selects whole chains, the list reports emptiness once (not to a handle that has
// gone), and chains of any length finish and go without deep recursion.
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
  // The counters let a test tell apart being started, driven and finished, which can happen in
  // different calls.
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

  // Declared before the handle because the handle is built on it, and members are destroyed in
  // reverse order, so it also outlives the handle.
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
  // Finishing from outside a drive starts the follower but does not drive it; that waits for the
  // next advance.
  a->lock_and_finish();
  EXPECT_EQ(b->starts, 1);  // in the same call
  EXPECT_EQ(b->drives, 0);
  EXPECT_EQ(a->finishes, 1);
  handle_.drive_now(0.1);
  EXPECT_EQ(b->drives, 1);
  EXPECT_EQ(a->drives, 1);  // no longer a listener
}

TEST_F(DriverChainTest, AFollowerOfADummyIsDrivenAtOnce) {
  // Pushing null makes the list create a dummy node and return it, which gives a chain something
  // to hang on.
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
  // As a has already finished, c is started right away and is not stored among a's followers,
  // where nothing would start it any more.
  a->push(c);
  EXPECT_EQ(c->starts, 1);
  EXPECT_TRUE(a->followers().empty());
}

TEST_F(DriverChainTest, AJoinWaitsForBothChainsAndTheirEnd) {
  auto a = Probe("a"), b = Probe("b");
  handle_.push(a);
  handle_.push(b);
  // Taken while a and b are both running, so the join has two tails to wait for.
  const std::shared_ptr<node_t> join = handle_.join_tails();
  const auto after = Probe("after");
  join->push(after);
  a->finish(false);
  // Started is not the same as finished: with a done, the join is under way but still has b to
  // wait for.
  EXPECT_TRUE(join->started());
  EXPECT_FALSE(join->finished());
  b->finish(false);
  handle_.drive_now(0.1);
  EXPECT_FALSE(join->finished());  // the tails still exist
  // The join waits for the tails to be destroyed, not just finished. The test's own pointers are
  // the last ones, so dropping them lets the next advance finish the join and start its follower.
  a.reset();
  b.reset();
  handle_.drive_now(0.1);
  EXPECT_TRUE(join->finished());
  EXPECT_EQ(after->starts, 1);
}

TEST_F(DriverChainTest, AJoinOnAnIdleListIsADummyThatFinishesAtTheNextAdvance) {
  const std::shared_ptr<node_t> join = handle_.join_tails();
  // With nothing running there is no tail to watch, so a dummy stands in for the join and later
  // nodes can be pushed after it in the same way.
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
  // The predicate matches the first node, which is not a tail itself; the match selects the whole
  // chain, so both of its branches get the stopper as a follower. The stopper is handed back
  // through the first argument.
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
  // The second finish call did not run on_finish again.
  EXPECT_EQ(a->finishes, 1);
  a->push(late);  // started at once: a has finished
  // A third call must not start the late follower again either, so its count stays at 1.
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
  // Finishing a has started b, so the list was not empty when it advanced and nothing is reported
  // yet.
  EXPECT_EQ(empties, 0);
  b->finish(false);
  // drive_now returns whether anything is still running. The first of these two calls reports the
  // empty list and the second stays silent.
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
  // The stopper does not keep the object alive, so this ends it and the next advance lets the
  // follower go.
  watched.reset();
  handle_.drive_now(0.1);
  EXPECT_EQ(after->starts, 1);
  EXPECT_EQ(after->drives, 1);  // the stopper finishes by itself and drives its follower now
}

TEST(DriveList, StartingIntoADyingListFails) {
  tovrane::driver::detail::container_t loose(0, nullptr);  // not owned by a shared pointer
  // start needs a shared pointer to its own list, which an object on the stack cannot supply, so
  // the standard exception for that case comes out.
  EXPECT_THROW(loose.start(nullptr), std::bad_weak_ptr);
}

// The owner of a presentation command's drive list: its last node ends the command.
struct command_t {
  explicit command_t(tovrane::advancer::container_t& advance_list) : handle(advance_list, 0) {}
  tovrane::driver::container_t handle;
};

// Destroys the command, and with it the handle of the list that is driving this node, from within
// the drive.
class ending_node_t : public node_t, public tovrane::driver::has_on_drive_t {
 public:
  explicit ending_node_t(std::unique_ptr<command_t>& command) : command_(command) {}
  void on_drive() override {
    // From here the handle is gone while the list is still in the middle of its advance; finishing
    // afterwards has to work without it.
    command_.reset();
    finish(true);
  }

 private:
  // Refers to the test's own pointer, so that resetting it here ends the command and leaves null
  // for the test to see.
  std::unique_ptr<command_t>& command_;
};

TEST(DriveList, ALastNodeMayEndTheCommandOwningItsHandle) {
  tovrane::advancer::container_t advance_list;
  auto command = std::make_unique<command_t>(advance_list);
  int empties = 0;
  command->handle.on_empty = [&empties] { ++empties; };
  command->handle.push(std::make_shared<ending_node_t>(command));
  // An extra owner keeps the list alive once the command is gone. The list is also advanced
  // directly, because the handle would be destroyed in the middle of its own drive_now.
  const std::shared_ptr<tovrane::driver::detail::container_t> list = command->handle.list().shared_from_this();
  list->advance(tovrane::advancer::state_t{});
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(empties, 0);  // no handle is left to tell
  EXPECT_FALSE(list->has_running());
}

// Long enough that one nested call per node would be likely to overflow an ordinary stack.
constexpr int kLongChain = 100000;

TEST_F(DriverChainTest, ALongChainOfDummiesFinishesInOneDrive) {
  const std::shared_ptr<node_t> first = handle_.push(nullptr);
  std::shared_ptr<node_t> last = first;
  // push returns the node just added, so each dummy becomes the follower of the one before it.
  for (int i = 0; i < kLongChain; ++i) last = last->push(nullptr);
  const auto after = Probe("after");
  last->push(after);
  int empties = 0;
  handle_.on_empty = [&empties] { ++empties; };
  EXPECT_TRUE(handle_.drive_now(0.1));
  EXPECT_TRUE(last->finished());
  // All the dummies finish and the node behind them is driven within the same single advance.
  EXPECT_EQ(after->drives, 1);
  after->finish(false);
  EXPECT_FALSE(handle_.drive_now(0.1));
  EXPECT_EQ(empties, 1);
}

// Finishes as soon as it starts, as a moment command does.
class instant_t : public node_t {
 public:
  explicit instant_t(std::vector<int>* log = nullptr, int mark = 0) : log_(log), mark_(mark) {}
  void on_start() override {
    if (log_) log_->push_back(mark_);
    // Finishing inside on_start means that starting one node at once calls for starting the next,
    // which would nest without end if done by plain recursion.
    finish(false);
  }

 private:
  std::vector<int>* log_;
  int mark_;
};

TEST_F(DriverChainTest, ALongChainOfNodesFinishingAsTheyStartTakesNoStackPerNode) {
  std::vector<int> log;
  const auto first = Probe("first");
  handle_.push(first);
  std::shared_ptr<node_t> last = first;
  for (int i = 0; i < kLongChain; ++i) last = last->push(std::make_shared<instant_t>(&log, i));
  const auto after = Probe("after");
  last->push(after);
  first->lock_and_finish();
  EXPECT_TRUE(last->finished());
  EXPECT_EQ(after->starts, 1) << "started within the finish";
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kLongChain));
  // The marks were written from 0 upwards, so 99999 at the end, together with the full count,
  // shows that the last node ran last.
  EXPECT_EQ(log.back(), kLongChain - 1);
  // Pushed straight into the list, such a chain also runs before the push returns.
  auto head = std::make_shared<instant_t>();
  last = head;
  for (int i = 0; i < kLongChain; ++i) last = last->push(std::make_shared<instant_t>());
  // Here the chain is complete before it enters the list, and starting its head runs it through to
  // the end.
  handle_.push(head);
  EXPECT_TRUE(last->finished());
}

TEST(DriverChain, ALongUnstartedChainGoesWithoutDeepRecursion) {
  auto first = std::make_shared<tovrane::driver::dummy_t>();
  std::shared_ptr<node_t> last = first;
  for (int i = 0; i < kLongChain; ++i) last = last->push(nullptr);
  // Watches the far end without owning it. Once both pointers are dropped, only the chain holds
  // its nodes, and releasing the first must take the last one with it.
  const std::weak_ptr<node_t> watch = last;
  last.reset();
  first.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_F(DriverChainTest, FollowersStartInOrderAndAreDrivenDepthFirst) {
  std::vector<std::string> drives;
  class named_t : public node_t, public tovrane::driver::has_on_drive_t {
   public:
    named_t(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void on_drive() override {
      log_.push_back(name_);
      // Finishing with true drives the followers within the same advance, which is why d comes
      // directly after b and before b's sibling c.
      finish(true);
    }

   private:
    std::string name_;
    std::vector<std::string>& log_;
  };
  const std::shared_ptr<node_t> root = handle_.push(nullptr);
  const auto b = root->push(std::make_shared<named_t>("b", drives));
  root->push(std::make_shared<named_t>("c", drives));
  b->push(std::make_shared<named_t>("d", drives));
  handle_.drive_now(0.1);
  EXPECT_EQ(drives, (std::vector<std::string>{"b", "d", "c"}));
}

}  // namespace

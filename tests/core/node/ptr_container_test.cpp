// Node lists: order by priority (and depth for draw lists) with ties in insertion order,
// sorting only after a change, and the erasing and skipping rules of walks.
#include "core/node/ptr_container.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/node/advancer.h"
#include "core/node/draw_node.h"

namespace {

using tovrane::advancer::state_t;

// An advance node that records its calls and may run a hook once, inside its next call.
class recording_node_t : public tovrane::advancer::node_t {
 public:
  recording_node_t(std::string name, const std::int32_t priority, std::vector<std::string>& calls)
      : node_t(priority), name_(std::move(name)), calls_(calls) {}
  void advance(const state_t&) override {
    calls_.push_back(name_);
    if (!hook) return;
    const std::function<void()> run = std::move(hook);
    hook = nullptr;
    run();
  }
  // A change of the field alone, which no list hears of.
  void change_priority_quietly(const std::int32_t priority) { priority_ = priority; }

  std::function<void()> hook;

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

class draw_recorder_t : public tovrane::draw::node_t {
 public:
  draw_recorder_t(std::string name, const tovrane::draw::priority_id priority, const float depth,
                  std::vector<std::string>& calls)
      : node_t(priority, depth), name_(std::move(name)), calls_(calls) {}
  void draw(const tovrane::draw::state_t&) override { calls_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

class AdvanceListTest : public ::testing::Test {
 protected:
  std::shared_ptr<recording_node_t> Add(const std::string& name, const std::int32_t priority) {
    auto node = std::make_shared<recording_node_t>(name, priority, calls_);
    list_.add(node);
    return node;
  }
  std::vector<std::string> Frame() {
    calls_.clear();
    list_.advance(state_t{});
    return calls_;
  }

  tovrane::advancer::container_t list_;
  std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

TEST_F(AdvanceListTest, EqualPrioritiesKeepTheirInsertionOrderAcrossResorts) {
  const auto a = Add("a", 5), b = Add("b", 5), c = Add("c", 1), d = Add("d", 5);
  EXPECT_EQ(Frame(), (Calls{"c", "a", "b", "d"}));
  for (int round = 0; round < 3; ++round) {
    const auto e = Add("e", 5);  // moves the counter, so the list sorts again
    EXPECT_EQ(Frame(), (Calls{"c", "a", "b", "d", "e"}));
  }
}

TEST_F(AdvanceListTest, AFrameWithoutChangesNeverSorts) {
  const auto a = Add("a", 2), b = Add("b", 1);
  EXPECT_EQ(Frame(), (Calls{"b", "a"}));
  a->change_priority_quietly(0);
  EXPECT_EQ(Frame(), (Calls{"b", "a"}));
  const auto c = Add("c", 3);
  EXPECT_EQ(Frame(), (Calls{"a", "b", "c"}));
}

TEST_F(AdvanceListTest, ANodeThatDiesInItsCallIsErasedByTheNextOutermostWalk) {
  auto doomed = Add("doomed", 1);
  const auto after = Add("after", 2);
  std::weak_ptr<recording_node_t> watch = doomed;
  doomed->hook = [&doomed] { doomed.reset(); };  // the last owner lets go during the call
  EXPECT_EQ(Frame(), (Calls{"doomed", "after"}));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(list_.size(), 2u);  // not erased in the walk that was calling it
  EXPECT_EQ(Frame(), (Calls{"after"}));
  EXPECT_EQ(list_.size(), 1u);
}

TEST_F(AdvanceListTest, ANestedWalkSkipsExpiredEntriesAndKeepsThem) {
  const auto outer = Add("outer", 0);
  auto victim = Add("victim", 1);
  const auto last = Add("last", 2);
  std::vector<std::size_t> sizes_inside;
  outer->hook = [&] {
    victim.reset();
    list_.advance(state_t{});  // nested: skips the victim
    sizes_inside.push_back(list_.size());
  };
  EXPECT_EQ(Frame(), (Calls{"outer", "outer", "last", "last"}));
  EXPECT_EQ(sizes_inside, (std::vector<std::size_t>{3}));
  EXPECT_EQ(list_.size(), 2u);  // the outermost walk erased it on its way
}

TEST_F(AdvanceListTest, AnAddDuringAWalkNeitherPurgesNorSorts) {
  auto expired_front = Add("gone", 0);
  const auto caller = Add("caller", 5);
  expired_front.reset();
  std::shared_ptr<recording_node_t> added;
  caller->hook = [&] {
    added = std::make_shared<recording_node_t>("added", 1, calls_);
    list_.add(added);
    EXPECT_EQ(list_.size(), 3u);  // the expired front entry is still there
  };
  // Reached in the same pass, after the caller although its priority is lower: no sort.
  EXPECT_EQ(Frame(), (Calls{"caller", "added"}));
  EXPECT_EQ(Frame(), (Calls{"added", "caller"}));  // sorted at the next frame's start
}

TEST_F(AdvanceListTest, AnIdleAddPurgesExpiredEntriesAtBothEndsOnly) {
  auto front = Add("front", 0);
  const auto keep = Add("keep", 1);
  auto middle = Add("middle", 2);
  const auto keep2 = Add("keep2", 3);
  auto back = Add("back", 4);
  front.reset();
  middle.reset();
  back.reset();
  list_.add(nullptr);  // a null node adds nothing but still purges
  EXPECT_EQ(list_.size(), 3u);
}

TEST_F(AdvanceListTest, ANullNodeMovesNoCounter) {
  const std::int32_t before = tovrane::advancer::kind_t::change_count;
  EXPECT_EQ(list_.add(nullptr), nullptr);
  EXPECT_EQ(tovrane::advancer::kind_t::change_count, before);
}

TEST_F(AdvanceListTest, ClearingAListUnderWalkResetsItsReferences) {
  const auto first = Add("first", 0);
  const auto second = Add("second", 1);
  first->hook = [&] { list_.clear(); };
  EXPECT_EQ(Frame(), (Calls{"first"}));
  EXPECT_EQ(list_.size(), 1u);  // the walk erased the entries it reached after the call
  EXPECT_EQ(Frame(), Calls{});
  EXPECT_TRUE(list_.empty());
}

TEST(DrawList, EqualPrioritiesDrawTheDeeperNodeFirst) {
  std::vector<std::string> calls;
  tovrane::draw::container_t list;
  const auto shallow = std::make_shared<draw_recorder_t>("5/1.0", 5, 1.0f, calls);
  const auto deep = std::make_shared<draw_recorder_t>("5/2.0", 5, 2.0f, calls);
  const auto low = std::make_shared<draw_recorder_t>("3", 3, 1.0f, calls);
  list.add(shallow);
  list.add(deep);
  list.add(low);
  list.sort_if_changed();
  list.for_each([](tovrane::draw::node_t& node) { node.draw(tovrane::draw::state_t{}); });
  EXPECT_EQ(calls, (Calls{"3", "5/2.0", "5/1.0"}));
}

TEST(DrawList, OnlyARealPriorityOrDepthChangeMovesTheDrawCounter) {
  std::vector<std::string> calls;
  draw_recorder_t node("n", 4, 1.0f, calls);
  const std::int32_t before = tovrane::draw::kind_t::change_count;
  node.set_priority(1.0f, 4);
  EXPECT_EQ(tovrane::draw::kind_t::change_count, before);
  node.set_priority(2.0f, 4);
  EXPECT_EQ(tovrane::draw::kind_t::change_count, before + 1);
  node.set_priority(2.0f, 7);
  EXPECT_EQ(tovrane::draw::kind_t::change_count, before + 2);
  EXPECT_EQ(node.priority(), 7);
  EXPECT_EQ(node.depth(), 2.0f);
}

TEST(DrawList, ANaNDepthSetAgainIsNoChange) {
  std::vector<std::string> calls;
  draw_recorder_t node("n", 4, 1.0f, calls);
  node.set_priority(std::numeric_limits<float>::quiet_NaN(), 4);
  const std::int32_t before = tovrane::draw::kind_t::change_count;
  for (int frame = 0; frame < 3; ++frame) node.set_priority(std::numeric_limits<float>::quiet_NaN(), 4);
  EXPECT_EQ(tovrane::draw::kind_t::change_count, before);
  node.set_priority(1.0f, 4);
  EXPECT_EQ(tovrane::draw::kind_t::change_count, before + 1);
}

TEST(DrawList, ExpiredEntriesSortLast) {
  std::vector<std::string> calls;
  tovrane::draw::container_t list;
  auto gone = std::make_shared<draw_recorder_t>("gone", 0, 1.0f, calls);
  const auto kept = std::make_shared<draw_recorder_t>("kept", 9, 1.0f, calls);
  list.add(gone);
  list.add(kept);
  gone.reset();
  list.sort();
  std::vector<bool> alive;
  list.for_each([&](tovrane::draw::node_t&) { alive.push_back(true); });
  EXPECT_EQ(alive.size(), 1u);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace

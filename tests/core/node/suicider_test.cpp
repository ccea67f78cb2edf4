// Self-removing nodes and their holder lists.
#include "core/node/suicider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tovrane::suicider::holder_list_t;

// A holder list owns its nodes, and each node keeps a link back to its list. adopt sets both
// sides, while suicide and detach undo them. Listening nodes write to a common log when told of
// their end and when destroyed, so the log shows the order of the two. A test declares the log
// before the list, because nodes still held at the end write to it as the list is destroyed.
struct events_t {
  std::vector<std::string> lines;
};

class listening_node_t : public tovrane::suicider::node_t, public tovrane::suicider::has_on_suicide {
 public:
  listening_node_t(std::string name, events_t& events) : name_(std::move(name)), events_(events) {}
  ~listening_node_t() override { events_.lines.push_back(name_ + " destroyed"); }
  // The flag is true when release_all empties the list and false when the node called suicide.
  void on_suicide(const bool owner_gone) override {
    events_.lines.push_back(name_ + (owner_gone ? " owner gone" : " ended itself"));
  }

 private:
  std::string name_;
  events_t& events_;
};

class plain_node_t : public tovrane::suicider::node_t {};

TEST(Suicider, ANodeWithoutAHolderListCannotEndItself) {
  events_t events;
  const auto node = std::make_shared<listening_node_t>("a", events);
  // Without a list there is no reference to give up, so the listener is not called either.
  EXPECT_FALSE(node->suicide());
  EXPECT_TRUE(events.lines.empty());
}

TEST(Suicider, SuicideLeavesTheListCallsTheListenerAndDropsTheReference) {
  events_t events;
  holder_list_t list;
  std::weak_ptr<listening_node_t> watch;
  {
    const auto a = std::make_shared<listening_node_t>("a", events);
    const auto b = std::make_shared<listening_node_t>("b", events);
    tovrane::suicider::adopt(list, a);
    tovrane::suicider::adopt(list, b);
    watch = a;
  }
  ASSERT_EQ(list.size(), 2u);
  // The temporary from lock() keeps the node alive while suicide runs. It is destroyed at the end
  // of this statement, so its last line is logged before the next check.
  EXPECT_TRUE(watch.lock()->suicide());
  EXPECT_EQ(events.lines, (std::vector<std::string>{"a ended itself", "a destroyed"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(list[0]->holder_list(), &list);
}

TEST(Suicider, ASecondSuicideAnswersFalse) {
  events_t events;
  holder_list_t list;
  const auto a = std::make_shared<listening_node_t>("a", events);  // the test keeps its own reference
  tovrane::suicider::adopt(list, a);
  EXPECT_TRUE(a->suicide());
  EXPECT_EQ(a->holder_list(), nullptr);
  EXPECT_FALSE(a->suicide());
  // No "a destroyed" appears because the test still owns the node, and the refused second call
  // told the listener nothing.
  EXPECT_EQ(events.lines, (std::vector<std::string>{"a ended itself"}));
}

TEST(Suicider, ReleaseAllGoesFromTheNewestToTheOldestTellingEachItsOwnerIsGone) {
  events_t events;
  holder_list_t list;
  for (const char* name : {"a", "b", "c"}) {
    tovrane::suicider::adopt(list, std::make_shared<listening_node_t>(name, events));
  }
  tovrane::suicider::adopt(list, std::make_shared<plain_node_t>());  // no listener: released quietly
  tovrane::suicider::release_all(list);
  EXPECT_TRUE(list.empty());
  // Each node is destroyed before the next one is told, so the lines come in pairs and not as
  // three notices followed by three destructions.
  EXPECT_EQ(events.lines, (std::vector<std::string>{"c owner gone", "c destroyed", "b owner gone", "b destroyed",
                                                    "a owner gone", "a destroyed"}));
}

TEST(Suicider, AdoptingMovesANodeBetweenListsAndIgnoresItsOwnList) {
  holder_list_t first, second;
  const auto node = std::make_shared<plain_node_t>();
  tovrane::suicider::adopt(first, node);
  // Adopting into the same list again must not add a second entry.
  tovrane::suicider::adopt(first, node);
  EXPECT_EQ(first.size(), 1u);
  tovrane::suicider::adopt(second, node);
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(node->holder_list(), &second);
}

TEST(Suicider, DetachSearchesFromTheBackAndKeepsTheOthersInOrder) {
  holder_list_t list;
  std::vector<std::shared_ptr<plain_node_t>> nodes;
  for (int i = 0; i < 4; ++i) {
    nodes.push_back(std::make_shared<plain_node_t>());
    tovrane::suicider::adopt(list, nodes.back());
  }
  // The list's reference is handed to the caller, so a detached node survives even without another
  // owner.
  const std::shared_ptr<tovrane::suicider::node_t> taken = nodes[1]->detach();
  EXPECT_EQ(taken, nodes[1]);
  ASSERT_EQ(list.size(), 3u);
  // The gap closes by shifting, leaving 0, 2, 3; moving the last entry into it would give 0, 3, 2.
  EXPECT_EQ(list[0], nodes[0]);
  EXPECT_EQ(list[1], nodes[2]);
  EXPECT_EQ(list[2], nodes[3]);
  EXPECT_EQ(nodes[1]->holder_list(), nullptr);
}

}  // namespace

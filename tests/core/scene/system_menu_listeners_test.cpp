// The top-level menus' listener list: order, removal and changes of the list during a notice.
#include "core/scene/system_menu_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tovrane::add_toplevel_listener;
using tovrane::notify_toplevel_listeners;
using tovrane::remove_toplevel_listener;

// Every call as "name:opened:final".
std::vector<std::string>& ListenerCalls() {
  static std::vector<std::string> calls;
  return calls;
}

struct listener_t {
  std::string name;
  void (*during)(listener_t&) = nullptr;  // runs inside the listener's call
};

void Record(const bool opened, const bool final, void* const user) {
  auto& self = *static_cast<listener_t*>(user);
  ListenerCalls().push_back(self.name + ":" + (opened ? "1" : "0") + ":" + (final ? "1" : "0"));
  if (self.during) self.during(self);
}

class ToplevelListenersTest : public ::testing::Test {
 protected:
  void SetUp() override { ListenerCalls().clear(); }
  void TearDown() override {
    for (listener_t* l : {&a_, &b_, &c_, &d_})
      while (remove_toplevel_listener(Record, l)) {
      }
    ListenerCalls().clear();
  }

  listener_t a_{"a"}, b_{"b"}, c_{"c"}, d_{"d"};
};

TEST_F(ToplevelListenersTest, OpenedWalksFrontToBackAndClosedBackToFront) {
  add_toplevel_listener(Record, &a_);
  add_toplevel_listener(Record, &b_);
  notify_toplevel_listeners(true, false);
  notify_toplevel_listeners(false, true);
  EXPECT_EQ(ListenerCalls(), (std::vector<std::string>{"a:1:0", "b:1:0", "b:0:1", "a:0:1"}));
}

TEST_F(ToplevelListenersTest, RemovalTakesTheFirstEqualPairOnly) {
  add_toplevel_listener(Record, &a_);
  add_toplevel_listener(Record, &a_);
  EXPECT_TRUE(remove_toplevel_listener(Record, &a_));
  EXPECT_FALSE(remove_toplevel_listener(Record, &b_));
  notify_toplevel_listeners(true, false);
  EXPECT_EQ(ListenerCalls(), (std::vector<std::string>{"a:1:0"}));
}

TEST_F(ToplevelListenersTest, ListenersAddedOrRemovedDuringANoticeLeaveEveryListenerCalledOnce) {
  static listener_t *later, *gone;
  later = &d_;
  gone = &c_;
  a_.during = [](listener_t& self) {
    add_toplevel_listener(Record, later);  // called by this notice, after the others
    self.during = nullptr;
  };
  b_.during = [](listener_t& self) {
    remove_toplevel_listener(Record, &self);  // itself, while it runs
    self.during = nullptr;
  };
  add_toplevel_listener(Record, &a_);
  add_toplevel_listener(Record, &b_);
  add_toplevel_listener(Record, &c_);
  notify_toplevel_listeners(true, false);
  EXPECT_EQ(ListenerCalls(), (std::vector<std::string>{"a:1:0", "b:1:0", "c:1:0", "d:1:0"}));

  ListenerCalls().clear();
  d_.during = [](listener_t& self) {
    remove_toplevel_listener(Record, gone);  // not yet called: never called
    self.during = nullptr;
  };
  notify_toplevel_listeners(false, false);
  // The list is now a, c, d; closed walks it from the back, and d removes c before its turn.
  EXPECT_EQ(ListenerCalls(), (std::vector<std::string>{"d:0:0", "a:0:0"}));
}

}  // namespace

// The suborders on the presentation rig: a test action whose start is reached at once, with the
// moments 1 = 0.2, 3 = 0.6, 4 = 0.8, 5 = 0.9, 6 = 1.0 and 7 = 1.2 s, and the orders fixture's
// recorders and clock of exact 1/64 s steps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders_fixture.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/timing.h"

namespace suborders_fixture {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using orders_fixture::kFrame;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

class SubordersTest : public orders_fixture::OrdersTest {
 protected:
  void SetUp() override {
    OrdersTest::SetUp();
    timing.moment1 = 0.2;
    timing.moment3 = 0.6;
    timing.moment4 = 0.8;
    timing.moment5 = 0.9;
    timing.moment6 = 1.0;
    timing.moment7 = 1.2;
  }
  void TearDown() override {
    ctx_.reset();
    OrdersTest::TearDown();
  }

  // The action's context, made on first use with its start in the actor container.
  act::play_context_t& Ctx() {
    if (!ctx_) ctx_ = std::make_unique<act::play_context_t>(Iface(), Iface().pre_root()->push(Iface().wait_time(0.0)));
    return *ctx_;
  }
  void Run(act::suborder_t& suborder) { suborder.run(Iface(), Ctx(), timing); }

  // The wait node of track A for `seconds`, or null when no suborder asked for it.
  node_ptr WaitA(double seconds) {
    const auto found = Ctx().a.waits.find(seconds);
    return found == Ctx().a.waits.end() ? nullptr : found->second;
  }
  node_ptr WaitB(double seconds) {
    const auto found = Ctx().b.waits.find(seconds);
    return found == Ctx().b.waits.end() ? nullptr : found->second;
  }
  // The commands pushed on a node side by side.
  static std::size_t Followers(const node_ptr& node) { return node ? node->followers().size() : 0u; }

  bool Called(const std::string& line) const {
    return std::find(cockpit_calls.calls.begin(), cockpit_calls.calls.end(), line) != cockpit_calls.calls.end();
  }
  // The clock when the cockpit is first asked for `line` (stepping until then), or -1.
  double CallTime(const std::string& line, double limit = 3.0) {
    return When([&] { return Called(line); }, limit);
  }

  act::timing_t timing;

 private:
  std::unique_ptr<act::play_context_t> ctx_;
};

}  // namespace suborders_fixture

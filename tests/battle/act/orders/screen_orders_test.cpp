// The screen-state orders on the rig: objects let go at the order's point (after a wait), the
// marker refresh that later orders wait for, and overlays switched each at its own point.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/orders/orders_fixture.h"

namespace screen_orders_test {

namespace act = tovrane::battle::act;
using orders_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

// Each test lets work through by time: `Busy` holds a unit's chain for a known time, and the test
// then reads the rig's clock when the effect shows. Orders called through `work` directly skip
// that wait.
class ScreenOrders : public orders_fixture::OrdersTest {
 protected:
  // Matches a whole recorded line, so "show_alert 1" and "show_alert 0" stay apart.
  bool Called(const std::string& line) const {
    return std::find(cockpit_calls.calls.begin(), cockpit_calls.calls.end(), line) != cockpit_calls.calls.end();
  }
  // A discard of two fresh objects for unit 2's serial chain; `kept` watches them.
  template <class Discard>
  std::shared_ptr<Discard> TwoObjects(std::vector<std::weak_ptr<void>>& kept) {
    // After this the order holds the only strong references to the objects; `kept` is weak, so it
    // shows the release without delaying it.
    auto order = Serial(std::make_shared<Discard>(0), 2);
    order->objects = {std::make_shared<int>(1), std::make_shared<int>(2)};
    kept = {order->objects[0], order->objects[1]};
    return order;
  }
  static bool AllGone(const std::vector<std::weak_ptr<void>>& kept) {
    return std::all_of(kept.begin(), kept.end(), [](const std::weak_ptr<void>& object) { return object.expired(); });
  }
};

TEST_F(ScreenOrders, AnEmptyDiscardIsNotRunAndTwoObjectsGoWhenTheChainReachesTheOrder) {
  act::discard_t empty(0);
  EXPECT_FALSE(empty.ready());
  Busy(2, 0.25);
  std::vector<std::weak_ptr<void>> kept;
  auto order = TwoObjects<act::discard_t>(kept);
  EXPECT_TRUE(order->ready());
  Play({order, SerialMark(2, "next")});
  EXPECT_EQ(order->objects.size(), 2u) << "the order keeps its own";
  // The test's own pointer has to go as well: while it lives, `order->objects` keeps both objects
  // alive and `AllGone` stays false.
  order.reset();  // the logic drops its order list
  EXPECT_FALSE(AllGone(kept));
  // `When` gives -1 if nothing is released within its limit, which the next check then rejects.
  const double released = When([&] { return AllGone(kept); });
  EXPECT_NEAR(released, 0.25, kFrame);
  // The clock moves in whole frames, so a tolerance of half a frame means the very same step.
  EXPECT_NEAR(MarkTime("next"), released, kFrame / 2) << "blocking";
}

TEST_F(ScreenOrders, AWaitedDiscardReleasesItsWaitAfterItsPointAndHoldsTheNextOrder) {
  Busy(2, 0.25);
  std::vector<std::weak_ptr<void>> kept;
  auto order = TwoObjects<act::waited_discard_t>(kept);
  order->wait = 0.5;
  Play({order, SerialMark(2, "next")});
  order.reset();
  // The busy time and the order's wait add up: 0.25 + 0.5 = 0.75. The objects must still be held
  // at 0.25, when the chain reaches the order.
  EXPECT_NEAR(When([&] { return AllGone(kept); }), 0.75, 2 * kFrame);
  EXPECT_NEAR(MarkTime("next"), 0.75, 2 * kFrame);
}

TEST_F(ScreenOrders, AMarkerRefreshWithoutModeLeavesTheModeAndTheNextSerialOrderWaitsForIt) {
  Impl().mode = 4;
  auto refresh = Serial(std::make_shared<act::upd_marker_t>(0), 2);
  act::push_handle_t last;
  const act::push_handle_t after = Iface().root();
  refresh->work(last, Iface(), after);
  // `work` reports through `last` the node that later serial orders attach behind; a value other
  // than `after` means that they wait for the refresh.
  EXPECT_NE(last, after) << "blocking";
  EXPECT_EQ(Impl().mode, 4u);
  auto with_mode = Serial(std::make_shared<act::upd_marker_t>(0), 2);
  with_mode->set_mode = true;
  with_mode->mode = 5;
  with_mode->work(last, Iface(), after);
  EXPECT_EQ(Impl().mode, 5u);
}

TEST_F(ScreenOrders, TheAlertGoesOnAndOffEachAtItsOwnPoint) {
  SetUpDrawers();
  Busy(2, 0.25);
  // The two orders belong to different units, so each waits for its own: 0.25 s for unit 2 and 0.5
  // s for unit 3.
  Busy(3, 0.5);
  auto on = Serial(std::make_shared<act::show_alert_t>(0), 2);
  on->on = true;
  auto off = Serial(std::make_shared<act::show_alert_t>(0), 3);
  Play({on, off});
  EXPECT_NEAR(When([&] { return Called("show_alert 1"); }), 0.25, kFrame);
  // The clock stands at the moment the alert went on, so this shows that the second order did not
  // run along with the first.
  EXPECT_FALSE(Called("show_alert 0"));
  EXPECT_NEAR(When([&] { return Called("show_alert 0"); }), 0.5, kFrame);
}

TEST_F(ScreenOrders, TheTimeStopsMusicGivesWayToTheFloorsAndTheDarknessIsRequested) {
  SetUpDrawers();
  act::restore_time_t restore(0);
  act::show_dark_t dark(0);
  dark.level = 0.5f;
  dark.mode = 3;
  act::push_handle_t last;
  restore.work(last, Iface(), Iface().root());
  dark.work(last, Iface(), Iface().root());
  EXPECT_TRUE(Called("stop_music"));
  // Only the start of the line is compared; the values that follow it are not checked here.
  EXPECT_TRUE(std::any_of(cockpit_calls.calls.begin(), cockpit_calls.calls.end(),
                          [](const std::string& call) { return call.rfind("darkness make", 0) == 0; }));
}

}  // namespace screen_orders_test

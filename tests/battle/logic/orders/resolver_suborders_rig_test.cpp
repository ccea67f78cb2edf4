// What the resolver's suborders and the discard sink do when played on the presentation rig: a
// show request for a fallen unit, an unfilled cost display, an erasure at moment 3, and a figure
// kept until its discard order has played.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/suborders/suborders_fixture.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/unit/unit_fixture.h"

namespace resolver_suborders_rig_test {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using suborders_fixture::kFrame;
using suborders_fixture::UNIT_ID;

class ResolverSuborders : public suborders_fixture::SubordersTest {
 protected:
  // A battle unit of the id outside any battle: only its id and its life matter here.
  static std::shared_ptr<unit::unit_t> BareUnit(std::int32_t id) {
    unit::creation_record_t record;
    record.id = id;
    return std::make_shared<unit_test::TestUnit>(record);
  }
};

TEST_F(ResolverSuborders, AShowRequestForAUnitThatFellBeforeItsMomentShowsNothing) {
  Walker(2);
  Walker(3, 5, 5);
  act::action_t action;
  std::shared_ptr<unit::unit_t> fallen = BareUnit(2);
  const std::shared_ptr<unit::unit_t> standing = BareUnit(3);
  logic::figure_list_t figures = logic::make_figure_list(UNIT_ID{2}, fallen);
  logic::make_show_hide_so(action, std::move(figures), true, true, -2);
  logic::make_show_hide_so(action, logic::make_figure_list(UNIT_ID{3}, standing), true, true, -2);
  fallen.reset();
  Run(*action.suborders[0]);
  EXPECT_EQ(Followers(WaitA(0.6)), 0u) << "the fallen unit's figure is not shown";
  Run(*action.suborders[1]);
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
}

TEST_F(ResolverSuborders, AnUnfilledCostDisplayShowsNothing) {
  const auto consumed = logic::make_show_consumed(UNIT_ID{2});
  Run(*consumed);
  ASSERT_EQ(Ctx().a.waits.size(), 1u) << "no voice wait either";
  EXPECT_EQ(Followers(WaitA(0.2)), 0u);
}

TEST_F(ResolverSuborders, TheResolversErasureComesAtMomentThreeAtOnce) {
  Walker(2);
  act::action_t action;
  logic::add_erase_actor(action, UNIT_ID{2});
  Run(*action.suborders[0]);
  EXPECT_NEAR(When([&] { return !HasActor(2); }), 0.6, 2 * kFrame);
}

TEST_F(ResolverSuborders, TheDiscardSinkKeepsTheFigureUntilItsOrderHasPlayed) {
  const std::shared_ptr<unit::unit_t> fallen = BareUnit(2);
  logic::order_list orders;
  const logic::discard_sink_t sink = logic::make_discard_sink(orders, *fallen);
  auto figure = std::make_shared<int>(7);
  const std::weak_ptr<int> watch = figure;
  sink(*fallen, nullptr, nullptr, std::move(figure));
  ASSERT_EQ(orders.size(), 1u);
  const auto* discard = dynamic_cast<const act::discard_t*>(orders[0].get());
  ASSERT_NE(discard, nullptr);
  EXPECT_EQ(discard->unit, UNIT_ID{2});
  EXPECT_EQ(discard->objects.size(), 1u);
  Steps(0.5);
  EXPECT_FALSE(watch.expired()) << "kept while the order waits to be played";
  Play(orders);
  orders.clear();
  EXPECT_GE(When([&] { return watch.expired(); }), 0.0) << "let go once played";
}

}  // namespace resolver_suborders_rig_test

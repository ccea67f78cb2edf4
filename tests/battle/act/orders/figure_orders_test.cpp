// The figure and gauge orders on the rig: when the cockpit's figures, the footers and the pop-ups
// change, which orders hold up the serial orders after them, and the level staging's timetable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders_fixture.h"
#include "battle/act/timing.h"
#include "battle/presentation/actor/actor.h"

namespace figure_orders_test {

using orders_fixture::EffectOf;
using orders_fixture::kFrame;
using orders_fixture::OrdersTest;
using orders_fixture::UNIT_ID;
namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;

// Plays orders that change HP, levels and the other figures on the fixture's rig, then reads the
// outcome from the cockpit's drawers, the footer on a figure and the effects asked for. A test
// fills in its orders by hand, hands them to Play or calls their work, and lets time go by with
// Steps or looks for the moment of a change with When. A mark queued as the next serial order of
// the same unit tells when that order was reached, which separates a blocking order from a
// free-running one. Times are compared within a frame, since changes are seen at frame steps.
class FigureOrders : public OrdersTest {
 protected:
  // A blow of `change` on the party member (unit 2), from `before` of 500 HP.
  std::shared_ptr<act::change_hp_t> PlayerBlow(double before, double change, double delay) {
    // The order queues on unit 2's serial chain, so it runs behind a Busy(2, ...) and ahead of a
    // SerialMark(2, ...) played in the same test.
    auto order = Serial(std::make_shared<act::change_hp_t>(0), 2);
    order->figure = UNIT_ID{2};
    order->hp.before = before;
    // The result stops at zero while change keeps the full amount: 500 with -120 gives 380, but 50
    // with -120 gives 0 and still carries -120.
    order->hp.after = std::max(0.0, before + change);
    order->hp.max = 500.0;
    order->hp.change = change;
    order->cell = {3, 3, 4, 4};
    // Sends the change to the party member's drawer; a test about another kind of unit has to
    // clear it.
    order->player_figures = true;
    order->pop = true;
    order->delay = delay;
    return order;
  }
  // The whole line has to match, arguments included. The answer does not tell when or how often
  // the line was recorded.
  bool Log(const std::string& line) const {
    return std::find(cockpit_calls.calls.begin(), cockpit_calls.calls.end(), line) != cockpit_calls.calls.end();
  }
};

// The busy time ends at 0.25 s and the mark runs then; the delay counts from the same point, so
// the figures change at 1.25 s.
TEST_F(FigureOrders, ADelayedHpChangeShowsEverythingAfterItsDelayWhileTheNextSerialOrderGoesOn) {
  SetUpDrawers();
  const auto walker = Walker(2);
  Busy(2, 0.25);
  Play({PlayerBlow(500.0, -120.0, 1.0), SerialMark(2, "next")});
  const double reached = When([&] { return MarkTime("next") >= 0.0; });
  EXPECT_NEAR(reached, 0.25, kFrame);
  // Read when the mark has already run: the old 500 shows that the chain went past the blow before
  // the blow was shown.
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 500);
  const double shown = When([&] { return Cockpit().pc_drawer->hp.target == 380; });
  EXPECT_NEAR(shown - reached, 1.0, kFrame);
  // 380 of 500 is 76 percent.
  EXPECT_EQ(FooterPercent(walker), 76) << "the footer changes in the same frame";
  ASSERT_EQ(EffectCount(ui::effect_number_down), 1);
  // The number pops without its sign: a change of -120 asks for the loss effect with 120.
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 120);
}

// pop is still set here, so it is the zero change that keeps the number away, and neither the loss
// nor the gain effect may appear.
TEST_F(FigureOrders, AShownChangeOfZeroPopsNothingAndStillUpdatesTheFooter) {
  SetUpDrawers();
  const auto walker = Walker(2);
  Play({PlayerBlow(500.0, 0.0, 0.0)});
  Steps(0.25);
  EXPECT_EQ(FooterPercent(walker), 100);
  EXPECT_EQ(EffectCount(ui::effect_number_down) + EffectCount(ui::effect_number_up), 0);
}

TEST_F(FigureOrders, AnAllysHpChangeMovesItsGaugeNotThePartyMembersFigures) {
  SetUpDrawers();
  Walker(4);
  // The order needs a gauge to move, so the ally's panel is added first and given an eighth of a
  // second before it is looked up by its key.
  Run(Iface().add_valet_cockpit(4, UNIT_ID{4}, 3, 80.0, 80.0, 0, false));
  Steps(0.125);
  const auto panel = Cockpit().find_valet_by_key(4);
  ASSERT_TRUE(panel);
  // PlayerBlow fills in the party member's settings, so unit, figure, maximum and both target
  // flags are changed here. 80 less 30 leaves 50 on the gauge, while the party drawer must stay at
  // 500.
  auto order = PlayerBlow(80.0, -30.0, 0.0);
  order->unit = order->figure = UNIT_ID{4};
  order->player_figures = false;
  order->ally_gauge = true;
  order->hp.max = 80.0;
  Play({order});
  Steps(0.125);
  EXPECT_EQ(panel->hp.target, 50);
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 500);
}

TEST_F(FigureOrders, APlayersLevelChangeShowsLevelFiguresPopUpAndFooterAtItsNodeAndHoldsTheNextOrder) {
  SetUpDrawers();
  const auto walker = Walker(2);
  Busy(2, 0.25);
  auto order = Serial(std::make_shared<act::change_lv_t>(0), 2);
  order->figure = UNIT_ID{2};
  order->level = 9;
  order->hp_after = 420.0;
  order->hp_max = 525.0;
  order->level_pops = 1;
  order->cell = {3, 3, 4, 4};
  order->player_figures = true;
  order->pop_flag = true;
  order->footer_tag = 1;
  auto hold = std::make_shared<int>(0);
  const std::weak_ptr<int> held = hold;
  // Moved, not copied: a second owner left in the test would keep the object alive and held could
  // not expire.
  order->hold = std::move(hold);
  Play({order, SerialMark(2, "next")});
  EXPECT_TRUE(held.expired()) << "outside the staging the held object goes at once";
  EXPECT_FALSE(order->hold);
  Steps(0.125);
  // Halfway through the busy time the old level must still show, or the order would have run ahead
  // of its node.
  EXPECT_EQ(Cockpit().pc_drawer->level, 7);
  const double shown = When([&] { return Cockpit().pc_drawer->level == 9; });
  EXPECT_NEAR(shown, 0.25, kFrame);
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 420);
  EXPECT_EQ(Cockpit().pc_drawer->maximum, 525);
  EXPECT_EQ(EffectCount(ui::effect_levelup), 1);
  EXPECT_EQ(rig_->sounds.plays.back().name, u"se076");
  // 420 of 525 is 80 percent.
  EXPECT_EQ(FooterPercent(walker), 80);
  EXPECT_EQ(MarkTime("next"), shown) << "blocking on the figures, which end in the same frame";
}

// With a regard_unit and no player figures the order is staged. Traced from the start: the camera
// is let go at 0.25 s, footer, log line and effect 81 come at 0.75 s, and the held object goes and
// the next order starts at 1.5 s.
TEST_F(FigureOrders, TheLevelStagingTurnsToTheUnitAndShowsFooterLogEffectAndReleaseOnItsTimetable) {
  const auto walker = Walker(2);
  Walker(5, 6, 6);
  // The camera has to follow a unit beforehand; an empty regard counts as expired, and the wait
  // for its release would end at once.
  Impl().regard_unit(UNIT_ID{5});
  Busy(2, 0.25);
  auto order = Serial(std::make_shared<act::change_lv_t>(0), 2);
  order->figure = UNIT_ID{2};
  order->level = 3;
  order->hp_after = 30.0;
  order->hp_max = 60.0;
  order->cell = {3, 3, 4, 4};
  order->regard_unit = UNIT_ID{5};
  order->log_text = 1;
  order->log_arg = 2;
  order->log_words = tovrane::to_basic_string_t(u"grew");
  auto hold = std::make_shared<int>(0);
  const std::weak_ptr<int> held = hold;
  order->hold = std::move(hold);
  Play({order, SerialMark(2, "next")});
  ASSERT_FALSE(held.expired());
  const double camera = When([&] { return Impl().regard.expired(); });
  EXPECT_NEAR(camera, 0.25, kFrame);
  const double footer = When([&] { return FooterPercent(walker) == 50; });
  EXPECT_NEAR(footer - camera, 0.5, kFrame);
  // The line joins log_text, log_arg and log_words in that order.
  EXPECT_TRUE(Log("log 1 2 grew"));
  EXPECT_EQ(EffectCount(EffectOf(81)), 1) << "in the frame of the log line";
  const double released = When([&] { return held.expired(); });
  EXPECT_NEAR(released - footer, 0.75, kFrame);
  EXPECT_EQ(MarkTime("next"), released);
  EXPECT_EQ(Impl().regard.lock(), Impl().find_actor(UNIT_ID{5})) << "the camera follows the unit again";
}

TEST_F(FigureOrders, TheStagingOfAMarkedUnitPlaysEffect82AndMinusOneLeavesTheCameraFree) {
  // Written before unit 6 is added. This value in its look is what marks the unit, and naming it
  // as regard_unit then brings effect 82 in place of 81.
  WriteLooks({actor_fixture::LookRecord(6, 'S', 1).Set(129, std::uint8_t{0x04})});
  Walker(2);
  ASSERT_TRUE(Add(6, 6, 6, 6));
  Impl().regard_unit(UNIT_ID{2});
  auto order = std::make_shared<act::change_lv_t>(0);
  order->figure = UNIT_ID{2};
  order->cell = {3, 3, 4, 4};
  // Minus one still asks for the staging, as effect 81 shows, but names no unit to follow, so the
  // regard is still empty at the end.
  order->regard_unit = UNIT_ID{-1};
  Play({order});
  // The staging takes 0.5 s to the footer and 0.75 s more to its release, so 1.5 s covers it
  // whole.
  Steps(1.5);
  EXPECT_EQ(EffectCount(EffectOf(81)), 1);
  EXPECT_TRUE(Impl().regard.expired());
  auto marked = std::make_shared<act::change_lv_t>(0);
  marked->figure = UNIT_ID{2};
  marked->cell = {3, 3, 4, 4};
  marked->regard_unit = UNIT_ID{6};
  Play({marked});
  Steps(1.5);
  EXPECT_EQ(EffectCount(EffectOf(82)), 1);
}

TEST_F(FigureOrders, ALevelChangeWithoutFiguresOrStagingOnlyUpdatesTheFooterAndIsFreeRunning) {
  const auto walker = Walker(2);
  auto order = std::make_shared<act::change_lv_t>(0);
  order->figure = UNIT_ID{2};
  order->hp_after = 15.0;
  order->hp_max = 60.0;
  act::push_handle_t last;
  const act::push_handle_t after = Iface().root();
  // Called directly so that the node handed back can be compared. No time is stepped before the
  // checks, so the footer has to change within this call: 15 of 60 is 25 percent.
  order->work(last, Iface(), after);
  EXPECT_EQ(last, after);
  EXPECT_EQ(FooterPercent(walker), 25);
}

// Orders whose commands run on their own: `work` answers `after`.
TEST_F(FigureOrders, FreeRunningOrdersLeaveTheirNodeAsTheirEnd) {
  Walker(2);
  std::vector<std::shared_ptr<act::toppable_t>> orders{
      std::make_shared<act::change_valet_turn_t>(0), std::make_shared<act::change_tp_t>(0),
      std::make_shared<act::change_dp_t>(0),         std::make_shared<act::footer_t>(0),
      std::make_shared<act::flash_unit_t>(0),        std::make_shared<act::actor_condition_t>(0),
      std::make_shared<act::change_aura_t>(0),       std::make_shared<act::change_face_t>(0),
      std::make_shared<act::set_passive_t>(0),       std::make_shared<act::pop_hp_t>(0),
      std::make_shared<act::change_hp_t>(0)};
  for (const auto& order : orders) {
    // Through the reference typeid gives the order's own class at run time; on the shared_ptr it
    // would name the pointer type in the failure message.
    const act::toppable_t& shown = *order;
    act::push_handle_t last;
    // A fresh node for each order, still waiting while work runs, so later orders are not compared
    // on a node that has ended.
    const act::push_handle_t after = Iface().pre_root()->push(Iface().wait_time(0.5));
    order->work(last, Iface(), after);
    EXPECT_EQ(last, after) << typeid(shown).name();
  }
}

TEST_F(FigureOrders, TheSingleCommandOrdersReachTheirTargets) {
  SetUpDrawers();
  const auto walker = Walker(2);
  auto tp = std::make_shared<act::change_tp_t>(0);
  tp->figure = UNIT_ID{2};
  tp->tp = 70;
  tp->tp_max = 100;
  auto dp = std::make_shared<act::change_dp_t>(0);
  dp->dp = 42;
  auto footer = std::make_shared<act::footer_t>(0);
  footer->figure = UNIT_ID{2};
  footer->value = tovrane::to_basic_string_t(u"asleep");
  auto flash = std::make_shared<act::flash_unit_t>(0);
  flash->figure = UNIT_ID{2};
  auto conditions = std::make_shared<act::actor_condition_t>(0);
  conditions->figure = UNIT_ID{2};
  // Given as 5, 3 and expected back as 3, 5: the overlay keeps its ids sorted.
  conditions->ids = {5, 3};
  auto passive = std::make_shared<act::set_passive_t>(0);
  passive->figure = UNIT_ID{2};
  passive->code = 3;
  passive->on = true;
  Play({tp, dp, footer, flash, conditions, passive});
  Steps(0.125);
  EXPECT_EQ(Cockpit().tp_drawer->tp.target, 70);
  EXPECT_EQ(Cockpit().dp_value, 42);
  // An assertion that stops the test, because the next line reads through both pointers.
  ASSERT_TRUE(walker->footer_overlay && walker->footer_overlay->text);
  EXPECT_EQ(std::u16string(walker->footer_overlay->text->text.c_str()), u"asleep");
  EXPECT_EQ(EffectCount(EffectOf(25)), 1);
  ASSERT_TRUE(walker->conditions_overlay);
  EXPECT_EQ(walker->conditions_overlay->ids, (std::vector<std::int32_t>{3, 5}));
  ASSERT_TRUE(walker->motion_requests);
  EXPECT_EQ(walker->motion_requests->count(3), 1u);
}

TEST_F(FigureOrders, AnHpPopUpComesAfterItsDelayInItsStyle) {
  Walker(2);
  auto order = std::make_shared<act::pop_hp_t>(0);
  order->figure = UNIT_ID{2};
  // Before 80, after 50, maximum 100 and change -30; the pop-up shows 30 in the loss style.
  order->hp = {80.0, 50.0, 100.0, -30.0, false};
  order->cell = {3, 3, 4, 4};
  order->damage = true;
  order->delay = 0.5;
  Play({order});
  const double popped = When([&] { return !Requests().empty(); });
  EXPECT_NEAR(popped, 0.5, kFrame);
  EXPECT_EQ(Requests().back().request.id, ui::effect_number_down);
  EXPECT_EQ(Requests().back().request.ValueAsInt(), 30);
}

TEST_F(FigureOrders, TheFooterSuborderSetsTheTextAtMomentSeven) {
  const auto walker = Walker(2);
  act::footer_so footer;
  footer.figure = UNIT_ID{2};
  footer.value = tovrane::to_basic_string_t(u"charmed");
  // A node without a command, so the suborder's moments count from now.
  act::play_context_t ctx(Iface(), Iface().pre_root()->push(nullptr));
  act::timing_t timing;
  // Set apart from moment 7 so that a text shown at the wrong moment would come 0.25 s early and
  // fail.
  timing.moment3 = 0.25;
  timing.moment7 = 0.5;
  footer.run(Iface(), ctx, timing);
  const double shown = When([&] { return walker->footer_overlay && walker->footer_overlay->text; });
  EXPECT_NEAR(shown, 0.5, kFrame);
  EXPECT_EQ(std::u16string(walker->footer_overlay->text->text.c_str()), u"charmed");
}

}  // namespace figure_orders_test

// The makers of log, unit-change and unit-state orders and the flash walks over a small battle:
// the player, two allies on the registry and an enemy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/logic/orders/flash_walks.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/system/running_battle.h"
#include "battle/unit/lower.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"
#include "support/tagged_document.h"
#include "battle/logic/registry/registry_fixture.h"
#include "battle/logic/support/order_dump.h"

namespace order_makers_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace gameid = tovrane::gameid;
using tovrane::wstring_t;

// Builds a small battle in a fixture, calls the order makers on it and reads the fields of what
// they make. A maker may return its order, write it into a shared_order slot, or append to an
// order list or an action, and the tests follow each of these routes. The running battle is shared
// state: it must point at the fixture's system before a line is built, because the lines take
// their sequence number from it, and it is cleared again afterwards together with the global hooks
// and the loaded text. The second half runs the makers together and compares their text dump with
// a stored reference and with a second run.
wstring_t OrderText(const char16_t* text) { return wstring_t(text); }
// Gives the number of handles that share the text's block, which tells a copy from a move: a copy
// adds one, a move adds none. An empty handle is answered with 0 before its block is touched.
std::int32_t Refs(const wstring_t& text) { return text.empty() ? 0 : text.block()->refcount.load(); }
gameid::UNIT_ID IdOf(const tovrane::battle::unit::unit_t& unit) { return static_cast<gameid::UNIT_ID>(unit.id); }

// The battle texts of the order tests: line texts (category 2) that are their tags, and the
// names (category 1) of the party fixture's hero, ally and enemy.
enum : std::int32_t { kGainsLine = 901, kFallsLine = 902, kTurnLine = 903, kMissingLine = 904 };
// The outer key is the category and the inner key is the text's id as a decimal string.
// kMissingLine gets no entry, which the test of a missing line depends on. The dump fixture writes
// these same bytes, so a changed name or line here also changes the stored reference dump.
std::string OrderLineTextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  text.Key(std::to_string(kGainsLine)).String("<unit> gains <num>");
  text.Key(std::to_string(kFallsLine)).String("<unit> falls");
  text.Key(std::to_string(kTurnLine)).String("Turn <num>");
  text.Close();
  return text.Bytes();
}

// Each test gets its own fixture object, so it may let a unit fall, give it a status or empty the
// system's lists without touching the next test. What does outlive a test is global (running
// battle, hooks, loaded text) and is put back in TearDown.
class OrderMakersTest : public registry_test::RegistryTest {
 protected:
  // The base goes first because the file writers, the unit makers and the system used below come
  // from it. The text and the status table are written before any unit is made.
  void SetUp() override {
    RegistryTest::SetUp();
    WriteLoose("data/btText.dat", OrderLineTextBytes());
    // Drops text that an earlier test may have loaded, so that the next lookup reads the file just
    // written.
    tovrane::invalidate_bt_text();
    std::vector<test_support::FldRecord> conditions;
    // Both statuses that the tests hand out need a row in the table. Only field 0, the id, is set,
    // so the rows say nothing else about the status.
    for (const std::int32_t id : {static_cast<std::int32_t>(registry_test::kReady), logic::hidden_hold_status}) {
      conditions.push_back(test_support::FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    player = MakePlayer();
    ally_a = MakeAlly(1);
    ally_b = MakeAlly(2);
    enemy = MakeEnemy(1);
    // A fixed counter gives known numbers in the orders: 7 comes back as first 7 and second 0.
    system.order_sequence = 7;
    // The makers get the sequence from the running battle and not from an argument, so this has to
    // be done before a test builds a line.
    tovrane::battle::set_running_battle(&system);
  }
  // The running battle points into this fixture and the hooks hold lambdas that capture locals of
  // a test by reference. Either one left in place would be used after its target is gone, so both
  // are reset before the base is torn down.
  void TearDown() override {
    tovrane::battle::set_running_battle(nullptr);
    logic::hp_fall_steps() = {};
    logic::unit_change_reporters() = {};
    tovrane::invalidate_bt_text();
    RegistryTest::TearDown();
  }

  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;
  // Made with 1 and 2, which places ally_a before ally_b in the key order that the walk tests
  // expect.
  std::shared_ptr<tovrane::battle::unit::valet_unit_t> ally_a;
  std::shared_ptr<tovrane::battle::unit::valet_unit_t> ally_b;
  std::shared_ptr<tovrane::battle::unit::enemy_unit_t> enemy;
};

// One maker's result beside the values expected in it. The field units is the length of the
// order's unit list, and weak_set says whether the order's subject still refers to a living
// object.
struct LogRow {
  std::string maker;
  std::shared_ptr<act::log_t> order;
  gameid::UNIT_ID unit;
  std::size_t units;
  bool detached;
  double delay;
  bool weak_set;
};

// The rows show how an order is addressed: either unit names one unit and units is empty, or units
// lists them and unit is UNIT_NONE, and no row has both. The shared log picks between the two
// forms by whether its second unit is null.
TEST_F(OrderMakersTest, EveryLogMakerFillsTheFieldsOfItsRow) {
  const wstring_t text = OrderText(u"line");
  // Must live until the loop has run. The order refers to it weakly, so letting it go earlier
  // would make the subject of the make_list_log row expire.
  auto hold = std::make_shared<int>(1);
  const gameid::UNIT_ID p = IdOf(*player);
  const std::vector<LogRow> rows = {
      {"make_log_order", logic::make_log_order(text), gameid::UNIT_NONE, 0, false, 0.0, false},
      {"make_log_order_for", logic::make_log_order_for(*player, text), p, 0, false, 0.0, false},
      {"make_log_order_ex", logic::make_log_order_ex(text), gameid::UNIT_NONE, 0, true, 0.0, false},
      {"make_log_order_list", logic::make_log_order_list({p, IdOf(*enemy)}, text), gameid::UNIT_NONE, 2, false, 0.0,
       false},
      {"make_unit_log", logic::make_unit_log(*player, text), p, 0, true, 0.0, false},
      {"make_unit_log delayed", logic::make_unit_log(*player, text, 0.5), p, 0, true, 0.5, false},
      {"make_list_log", logic::make_list_log({p}, text, hold), gameid::UNIT_NONE, 1, false, 0.0, true},
      {"make_log_order_c", logic::make_log_order_c({p, IdOf(*enemy)}, text, 1.5), gameid::UNIT_NONE, 2, false, 1.5,
       false},
      {"make_shared_log alone", logic::make_shared_log(*player, nullptr, text), p, 0, true, 0.0, false},
      {"make_shared_log both", logic::make_shared_log(*player, enemy, text), gameid::UNIT_NONE, 2, false, 0.0, false},
  };
  for (const LogRow& row : rows) {
    // Names the row in each failure message, since the checks below are the same lines for every
    // maker.
    SCOPED_TRACE(row.maker);
    EXPECT_EQ(row.order->unit, row.unit);
    EXPECT_EQ(row.order->units.size(), row.units);
    EXPECT_FALSE(row.order->serial);
    EXPECT_EQ(row.order->detached, row.detached);
    EXPECT_EQ(row.order->lane, 0);
    EXPECT_EQ(row.order->delay, row.delay);
    // A weak reference that was never set also counts as expired, so this one check covers the
    // rows with a subject and those without.
    EXPECT_EQ(!row.order->subject.expired(), row.weak_set);
    // The sequence is stored as two halves. 7 fits into the low one, which leaves 0 in the high
    // one.
    EXPECT_EQ(row.order->first, 7);
    EXPECT_EQ(row.order->second, 0);
    EXPECT_EQ(row.order->text.block(), text.block());  // copied: the same shared text
  }
  // The table compares only the length of the list. Here the order counts too: the first
  // argument's unit stands before the second's.
  const auto both = logic::make_shared_log(*player, enemy, text);
  EXPECT_EQ(both->units, (std::vector<gameid::UNIT_ID>{p, IdOf(*enemy)}));
}

// A line takes the sequence when it is built and splits it into a low and a high 32-bit half.
// 0x100000003 therefore gives 3 and 1, both in a log order and in the style of a show line.
TEST_F(OrderMakersTest, ALineKeepsTheSequenceOfItsBuilding) {
  system.order_sequence = 0x100000003ULL;
  const auto order = logic::make_log_order(OrderText(u"a"));
  act::action_t action;
  logic::make_show_log8_b(action, OrderText(u"b"));
  // The counter now ends in 4. A line that looked at it later, instead of keeping its own numbers,
  // would show 4 below.
  ++system.order_sequence;
  EXPECT_EQ(order->first, 3);
  EXPECT_EQ(order->second, 1);
  // The cast is a check as well: it gives null unless the maker built the class for moment 8. The
  // call to at throws if nothing was appended, instead of reading past the end.
  const auto* line = dynamic_cast<act::show_log_t<8>*>(action.suborders.at(0).get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->style[0], 3);
  EXPECT_EQ(line->style[1], 1);
  // Without a running battle the sequence is 0, and a log order can still be built; its first half
  // is then 0.
  tovrane::battle::set_running_battle(nullptr);
  EXPECT_EQ(logic::current_sequence(), 0u);
  EXPECT_EQ(logic::make_log_order(OrderText(u"c"))->first, 0);
}

// Checks that a maker returned the very suborder it appended, that its class and its moment are
// both N, and that actor and keep are unset. The action is passed by reference, so it is looked at
// after the maker has run. It must hold at least one suborder, because back on an empty vector is
// undefined. A failed ASSERT leaves only this helper, and the calling test goes on.
template <std::uint32_t N>
void ExpectLine(const act::suborder_t* made, const act::action_t& action) {
  const act::suborder_t* last = action.suborders.back().get();
  const auto* line = dynamic_cast<const act::show_log_t<N>*>(made);
  ASSERT_NE(line, nullptr) << N;
  EXPECT_EQ(line->moment, N);
  EXPECT_EQ(made, last);
  EXPECT_TRUE(line->actor.expired());
  EXPECT_EQ(line->keep, nullptr);
}

TEST_F(OrderMakersTest, ShowLogMakersGiveTheirMomentAndCopyOrMoveTheText) {
  act::action_t action;
  wstring_t text = OrderText(u"t");
  // Copying makers raise the count by one and leave the caller's text.
  ExpectLine<3>(logic::make_show_log3_a(action, text), action);
  // The caller's handle and the line's make 2.
  EXPECT_EQ(Refs(text), 2);
  ExpectLine<4>(logic::make_show_log4(action, text), action);
  ExpectLine<8>(logic::make_show_log8_b(action, text), action);
  // Three lines were made by copying so far, which together with the caller's handle gives 4.
  EXPECT_EQ(Refs(text), 4);
  // This maker returns its line without appending it. The line still shares the text, so the count
  // rises to 5 while the action keeps its three suborders.
  const auto six = logic::make_show_log6_b(text);
  EXPECT_EQ(six->moment, 6u);
  EXPECT_EQ(Refs(text), 5);
  // Moving makers leave the caller's handle empty.
  wstring_t moved = OrderText(u"m");
  ExpectLine<0>(logic::add_show_log0(action, std::move(moved)), action);
  EXPECT_TRUE(moved.empty());
  // The handle was emptied by the move, so it needs a new text before each further maker.
  moved = OrderText(u"m");
  ExpectLine<3>(logic::make_show_log3_b(action, std::move(moved)), action);
  EXPECT_TRUE(moved.empty());
  moved = OrderText(u"m");
  ExpectLine<4>(logic::add_show_log(action, std::move(moved)), action);
  EXPECT_TRUE(moved.empty());
  moved = OrderText(u"m");
  ExpectLine<5>(logic::make_show_log5(action, std::move(moved)), action);
  moved = OrderText(u"m");
  ExpectLine<6>(logic::make_show_log6_a(action, std::move(moved)), action);
  moved = OrderText(u"m");
  // Shares the block before the move, so that the count can still be read afterwards, when moved
  // itself is empty.
  const wstring_t kept = moved;
  ExpectLine<8>(logic::make_show_log8_a(action, std::move(moved)), action);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(Refs(kept), 2);  // the line and `kept`: no copy was made
  // Three lines from the copying makers and six from the moving ones. The line from
  // make_show_log6_b is not among them.
  EXPECT_EQ(action.suborders.size(), 9u);
  wstring_t alone = OrderText(u"z");
  const auto zero = logic::make_show_log0(std::move(alone));
  EXPECT_EQ(zero->moment, 0u);
  EXPECT_EQ(action.suborders.size(), 9u);  // not appended
}

// A null second unit gives an order for one unit, with its id in unit and an empty list. With a
// second unit, unit is UNIT_NONE and the list holds both ids. The two forms can also differ in
// detached and delay, which the checks below pin down maker by maker.
TEST_F(OrderMakersTest, UnitChangeMakersAddressOneOrBothUnits) {
  const gameid::UNIT_ID p = IdOf(*player);
  const gameid::UNIT_ID e = IdOf(*enemy);
  const auto alone = logic::make_change_valet_turn(*player, nullptr, gameid::RACE_ID{20}, 3, 4);
  EXPECT_EQ(alone->unit, p);
  EXPECT_TRUE(alone->units.empty());
  EXPECT_TRUE(alone->detached);
  // The race becomes the id, and the two numbers 3 and 4 go to counts[1] and counts[2]. counts[0]
  // stays 0.
  EXPECT_EQ(alone->id, 20);
  EXPECT_EQ(alone->counts[0], 0);
  EXPECT_EQ(alone->counts[1], 3);
  EXPECT_EQ(alone->counts[2], 4);
  const auto both = logic::make_change_valet_turn(*player, enemy, gameid::RACE_ID{20}, 3, 4);
  EXPECT_EQ(both->unit, gameid::UNIT_NONE);
  EXPECT_EQ(both->units, (std::vector<gameid::UNIT_ID>{p, e}));
  EXPECT_FALSE(both->detached);

  // Alone, this order waits 1.0 and is not detached, unlike the one-unit form of the turn change
  // above. With a second unit the delay is 0.0.
  const auto od_alone = logic::push_singly_od(*player, nullptr, 0x159, e, enemy->area());
  EXPECT_EQ(od_alone->delay, 1.0);
  EXPECT_FALSE(od_alone->detached);
  EXPECT_EQ(od_alone->unit, p);
  const auto od_both = logic::push_singly_od(*player, enemy, 0x159, e, enemy->area());
  EXPECT_EQ(od_both->delay, 0.0);
  EXPECT_EQ(od_both->units.size(), 2u);
  EXPECT_EQ(od_both->figure, e);
  // The maker gets one area and uses it for both ends of the effect.
  EXPECT_EQ(od_both->origin, od_both->target);

  logic::level_change_figures_t figures;
  figures.level = 5;
  figures.hp = 10.0;
  figures.max_hp = 100.0;
  // The flag is worked out by the caller and handed in with the figures. 10 of 100 lies under the
  // tested bound of 20, so it is true here.
  figures.low_hp = logic::is_low_hp(10.0, 100.0);
  figures.result.kind = 2;
  // The one addressed and the one the figures are about are separate arguments. The order goes to
  // the enemy, while figure and regard_unit both name the player.
  const auto lv = logic::make_change_lv_a(*enemy, nullptr, *player, figures);
  EXPECT_EQ(lv->figure, p);
  EXPECT_EQ(lv->regard_unit, lv->figure);
  EXPECT_EQ(lv->unit, IdOf(*enemy));
  EXPECT_TRUE(lv->detached);
  EXPECT_EQ(lv->level_pops, 2);
  EXPECT_EQ(lv->footer_tag, 1);
  // The figures are about the player, so player_figures is set and ally_gauge is not. The HP
  // change of an ally further down gives the opposite pair.
  EXPECT_TRUE(lv->player_figures);
  EXPECT_FALSE(lv->ally_gauge);
  EXPECT_TRUE(lv->log_words.empty());
  EXPECT_EQ(lv->hold, nullptr);

  const auto flash = logic::make_flash_unit_so(e, enemy->area());
  EXPECT_EQ(flash->effect_id, 25);
  EXPECT_EQ(flash->figure, e);
  // The order form takes the id alone and addresses no unit through unit, whereas the suborder
  // form above also needs the area.
  const auto flash_order = logic::make_flash_unit(e);
  EXPECT_EQ(flash_order->unit, gameid::UNIT_NONE);
  EXPECT_FALSE(flash_order->serial);
  EXPECT_FALSE(flash_order->detached);
}

// 20 of 100 still counts as low and 21 does not, so the bound itself is included. In the last case
// the maximum of 0 is raised to 1, which makes 1.0 a full share and not a low one.
TEST_F(OrderMakersTest, LowHpTestUsesTheConfiguredShare) {
  EXPECT_TRUE(logic::is_low_hp(0.5, 100.0));
  EXPECT_TRUE(logic::is_low_hp(20.0, 100.0));
  EXPECT_FALSE(logic::is_low_hp(21.0, 100.0));
  EXPECT_FALSE(logic::is_low_hp(1.0, 0.0));  // the maximum counts as at least 1
}

// Both forms, the one for an order list and the one for an action, look for the status first.
// Without it they return false and leave the hooks uncalled, so the shared counter stays at 0.
TEST_F(OrderMakersTest, AUnitWithoutTheHeldStatusReportsNothing) {
  int reports = 0;
  logic::unit_change_reporters().to_orders = [&reports](logic::order_list&, const logic::unit_change_report_t&) {
    ++reports;
  };
  logic::unit_change_reporters().to_action = [&reports](act::action_t&, const logic::unit_change_report_t&) {
    ++reports;
  };
  logic::order_list orders;
  act::action_t action;
  EXPECT_FALSE(logic::report_status_24000007(orders, *enemy));
  EXPECT_FALSE(logic::report_status_24000007_ex(action, *enemy));
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(orders.empty());
}

// Reporting also removes the status, which is why a second call finds nothing, returns false and
// leaves the number of reports at 1.
TEST_F(OrderMakersTest, TheHeldStatusIsTakenOffAndReportedOnce) {
  Give(*enemy, logic::hidden_hold_status);
  // Without the status the rest would prove nothing, so the test stops here if it was not taken
  // on.
  ASSERT_TRUE(enemy->has_condition(logic::hidden_hold_status));
  std::vector<std::set<std::int32_t>> reported;
  logic::unit_change_reporters().to_orders = [&](logic::order_list&, const logic::unit_change_report_t& report) {
    reported.push_back(report.ids);
    // Compares addresses: the report has to refer to the enemy itself and not to a copy.
    EXPECT_EQ(&report.unit, enemy.get());
    // The removal is already done when the hook runs, and its result travels in the report.
    EXPECT_TRUE(report.removed.changed);
  };
  logic::order_list orders;
  EXPECT_TRUE(logic::report_status_24000007(orders, *enemy));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], (std::set<std::int32_t>{logic::hidden_hold_status}));
  EXPECT_FALSE(enemy->has_condition(logic::hidden_hold_status));
  EXPECT_FALSE(logic::report_status_24000007(orders, *enemy));
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(OrderMakersTest, StateBuildersGiveTheOneUnitFormWithoutASecondUnit) {
  // One slot serves all the builders below. Each call puts a new order in it and lets go of the
  // one before, so a pointer cast from an earlier order must not be used after the next call.
  logic::shared_order out;
  const std::shared_ptr<tovrane::battle::unit::unit_t> none;
  logic::push_footer(out, *player, none, 4, OrderText(u"f"));
  auto* footer = dynamic_cast<act::footer_t*>(out.get());
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->unit, IdOf(*player));
  EXPECT_TRUE(footer->detached);
  logic::push_actor_condition_ex(out, *player, none, IdOf(*enemy), {1, 2}, {});
  auto* condition = dynamic_cast<act::actor_condition_t*>(out.get());
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(condition->unit, IdOf(*player));
  EXPECT_EQ(condition->figure, IdOf(*enemy));
  EXPECT_EQ(condition->ids, (std::vector<std::int32_t>{1, 2}));
  // The unit shown (figure) does not depend on who is addressed: with a second unit, unit becomes
  // UNIT_NONE and the list holds two ids. Empty status lists are accepted.
  logic::push_actor_condition_ex(out, *player, enemy, IdOf(*enemy), {}, {});
  // The cast is repeated because the slot now holds a different object.
  condition = dynamic_cast<act::actor_condition_t*>(out.get());
  EXPECT_EQ(condition->unit, gameid::UNIT_NONE);
  EXPECT_EQ(condition->units.size(), 2u);
  EXPECT_FALSE(condition->detached);

  // Three units take part: the player and the enemy are addressed, and the figures are about
  // ally_a. The flag at the end of the figures comes back as tag 1. As the subject is an ally,
  // ally_gauge is set and player_figures is not.
  logic::push_change_hp(out, *player, enemy, *ally_a, logic::make_hp_change_figures(1, 2, 3, 4, true), true, 0.25);
  auto* hp = dynamic_cast<act::change_hp_t*>(out.get());
  ASSERT_NE(hp, nullptr);
  EXPECT_EQ(hp->figure, IdOf(*ally_a));
  EXPECT_EQ(hp->hp.tag, 1);
  EXPECT_FALSE(hp->hp.show_requested);
  EXPECT_FALSE(hp->player_figures);
  EXPECT_TRUE(hp->ally_gauge);
  EXPECT_EQ(hp->delay, 0.25);
  // A pop carries a change alone, so the figures made from 9.0 start at 0.0 and have 9.0 as their
  // change.
  logic::push_pop_hp(out, *player, none, *enemy, logic::make_hp_pop_figures(9.0), true, 0.5);
  auto* pop = dynamic_cast<act::pop_hp_t*>(out.get());
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->hp.before, 0.0);
  EXPECT_EQ(pop->hp.change, 9.0);
  EXPECT_TRUE(pop->damage);

  // Differs from the 7 of SetUp, so the 11 found in log_text below is the counter at the time of
  // building. That field holds this number and not the text that was passed.
  system.order_sequence = 11;
  auto hold = std::make_shared<int>(3);
  const auto lv = logic::make_change_lv(*player, *enemy, {}, 6, OrderText(u"lv"), hold);
  EXPECT_EQ(lv->figure, lv->regard_unit);
  EXPECT_EQ(lv->figure, IdOf(*enemy));
  EXPECT_EQ(lv->camera_mode, 6);
  EXPECT_EQ(lv->log_text, 11);
  EXPECT_EQ(lv->hold, hold);
}

TEST_F(OrderMakersTest, ConditionRefreshOfABattleWithoutUnitsAppendsNothing) {
  // The allies stay in the registry, so an empty result also shows that this refresh walks the
  // units and not the allies.
  system.units.clear();
  logic::order_list orders;
  logic::push_actor_condition(system, orders);
  EXPECT_TRUE(orders.empty());
}

// Each order is about one unit, named in figure, while unit stays UNIT_NONE. The order of the list
// is that of the units' keys.
TEST_F(OrderMakersTest, ConditionRefreshShowsEveryUnitInKeyOrder) {
  logic::order_list orders;
  logic::push_actor_condition(system, orders);
  ASSERT_EQ(orders.size(), system.units.size());
  // Moves in step with the orders. The sizes were asserted equal just above, so it cannot run past
  // the end.
  auto key = system.units.begin();
  for (const auto& order : orders) {
    const auto* condition = dynamic_cast<const act::actor_condition_t*>(order.get());
    ASSERT_NE(condition, nullptr);
    // The postfix step reads the current key and then moves on, so this has to run exactly once
    // per order.
    EXPECT_EQ(condition->figure, static_cast<gameid::UNIT_ID>((key++)->first));
    EXPECT_EQ(condition->unit, gameid::UNIT_NONE);
    EXPECT_TRUE(condition->detached);
    EXPECT_FALSE(condition->serial);
  }
}

// Only the end is cut: "a b " keeps the space inside it. Tabs and the wide space U+3000 count as
// space too. If nothing is left, the handle becomes empty instead of holding a text of length 0.
// No battle is needed, so this test has no fixture.
TEST(OrderMakersTrim, TrailingWideSpaceGoes) {
  const struct {
    const char16_t* in;
    const char16_t* out;  // null: the text becomes null
  } rows[] = {{u"ab  \t", u"ab"}, {u"a b ", u"a b"}, {u"   ", nullptr}, {u"", nullptr}, {u"x\u3000", u"x"}};
  for (const auto& row : rows) {
    wstring_t text(row.in);
    logic::trim_trailing_space(text);
    if (row.out == nullptr) {
      EXPECT_TRUE(text.empty());
    } else {
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(std::u16string(text.c_str()), std::u16string(row.out));
      // Checked apart from the characters, because reading through c_str stops at the first zero
      // and would not show a length that was left too long.
      EXPECT_EQ(text.length(), static_cast<int>(std::u16string(row.out).size()));
    }
  }
  // A handle that never had a text must be accepted and stay empty.
  wstring_t null_text;
  logic::trim_trailing_space(null_text);
  EXPECT_TRUE(null_text.empty());
}

// The list gets one entry even for a null object: nullptr gives a list of size 1 with a null in
// it, not an empty list. Code that reads the first entry must be ready for that null.
TEST_F(OrderMakersTest, WaitedDiscardHoldsExactlyOneObject) {
  const auto empty_one = logic::make_waited_discard(*player, 0.5, nullptr);
  ASSERT_EQ(empty_one->objects.size(), 1u);
  EXPECT_EQ(empty_one->objects[0], nullptr);
  EXPECT_EQ(empty_one->wait, 0.5);
  auto held = std::make_shared<int>(1);
  const auto one = logic::make_waited_discard(*player, 0.0, held);
  ASSERT_EQ(one->objects.size(), 1u);
  EXPECT_EQ(one->objects[0], held);
  EXPECT_EQ(one->unit, IdOf(*player));
}

TEST_F(OrderMakersTest, FlashWalkMakesOneOrderPerExistingUnitInKeyOrder) {
  // Adds an entry to the registry whose unit no longer exists. The walks have to pass over it,
  // which is why two orders are expected and not three.
  RegisterGone(3);
  logic::order_list orders;
  logic::push_flash_unit(system, orders);
  ASSERT_EQ(orders.size(), 2u);
  // The cast to a reference throws if the order is of another class, so a wrong class fails the
  // test without a null check.
  EXPECT_EQ(dynamic_cast<act::flash_unit_t&>(*orders[0]).figure, IdOf(*ally_a));
  EXPECT_EQ(dynamic_cast<act::flash_unit_t&>(*orders[1]).figure, IdOf(*ally_b));
  act::action_t action;
  logic::add_flash_unit_sos(system, action);
  ASSERT_EQ(action.suborders.size(), 2u);
  EXPECT_EQ(dynamic_cast<act::flash_unit_so&>(*action.suborders[1]).figure, IdOf(*ally_b));
}

TEST_F(OrderMakersTest, WalksVisitLivingUnitsAndKeepTheDepthWhenABodyThrows) {
  // With ally_b fallen, the walk over living races reports one race.
  ally_b->fallen = true;
  std::vector<gameid::RACE_ID> races;
  logic::visit_living_races(system, [&races](gameid::RACE_ID race) { races.push_back(race); });
  EXPECT_EQ(races.size(), 1u);
  int seen = 0;
  logic::visit_passive_sums(system, [&seen](tovrane::battle::unit::unit_t&) { ++seen; });
  EXPECT_EQ(seen, 2);
  // A walk has to put the depth back even when its body throws. If it did so only on a normal end,
  // the value read after the exception would differ from this one.
  const std::int32_t depth = system.ally_walk_depth();
  EXPECT_THROW(logic::visit_passive_sums(system, [](tovrane::battle::unit::unit_t&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(system.ally_walk_depth(), depth);
}

// The expected list is worked out with is_ready_ally instead of being written down. The test thus
// shows that the collecting walk agrees with that check, keeps ally_a ahead of ally_b and hands
// out the units' own shared pointers.
TEST_F(OrderMakersTest, FlaggedLivingUnitsAreCollectedByTheirOwnReference) {
  Give(*ally_a, registry_test::kReady);
  std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> expected;
  for (const auto& ally : {ally_a, ally_b}) {
    if (logic::is_ready_ally(*ally)) expected.push_back(ally);
  }
  // Two empty lists would also compare equal, so at least one ally has to pass the check.
  ASSERT_FALSE(expected.empty());
  std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> units;
  logic::collect_flagged_living_units(system, units);
  // Comparing shared pointers compares addresses, so a copy of a unit would not match.
  EXPECT_EQ(units, expected);
  EXPECT_TRUE(logic::any_flagged_living_unit(system));
}

// The three hooks write into one list, which records both that they ran and in which order: the
// animation, then the hiding, then the fall with its two numbers 0 and 1.
TEST_F(OrderMakersTest, AnHpRecordReportsAFallThroughItsSteps) {
  std::vector<std::string> calls;
  logic::hp_fall_steps().dead_anime = [&calls](tovrane::battle::unit::unit_t&, logic::order_list&,
                                               const logic::hp_record_t&,
                                               const std::shared_ptr<tovrane::battle::unit::unit_t>&) {
    calls.push_back("anime");
    return true;
  };
  logic::hp_fall_steps().npc_hide = [&calls](logic::order_list&, tovrane::battle::unit::unit_t&) {
    calls.push_back("hide");
  };
  logic::hp_fall_steps().dead_to_hide_all = [&calls](logic::order_list&, const logic::hp_record_t&,
                                                     const std::shared_ptr<tovrane::battle::unit::unit_t>&,
                                                     std::int32_t a, std::int32_t b) {
    calls.push_back("fall " + std::to_string(a) + " " + std::to_string(b));
  };
  logic::order_list orders;
  // A record with default values is no fall: the call returns false before it reaches any hook.
  EXPECT_FALSE(logic::apply_hp_record(orders, *enemy, nullptr, {}));
  EXPECT_TRUE(calls.empty());
  logic::hp_record_t record;
  // The one difference from the record above, and enough for the call to run the steps and return
  // true.
  record.delta = -5;
  EXPECT_TRUE(logic::apply_hp_record(orders, *enemy, nullptr, record));
  EXPECT_EQ(calls, (std::vector<std::string>{"anime", "hide", "fall 0 1"}));
}

TEST_F(OrderMakersTest, AnHpRecordOfAUnitNobodyOwnsIsNotAFall) {
  int calls = 0;
  logic::hp_fall_steps().dead_anime = [&calls](tovrane::battle::unit::unit_t&, logic::order_list&,
                                               const logic::hp_record_t&,
                                               const std::shared_ptr<tovrane::battle::unit::unit_t>&) {
    ++calls;
    return true;
  };
  // A local object that no shared pointer owns, so no shared reference to it can be had.
  unit_test::TestUnit loose(Record(unit_test::kEnemy, 0x100));
  logic::order_list orders;
  logic::hp_record_t record;
  // Makes the record differ from the default one, which is turned down for a different reason in
  // the test before.
  record.pops = {3};
  EXPECT_FALSE(logic::apply_hp_record(orders, loose, nullptr, record));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(orders.empty());
}

// The line as the table's text with the unit's name and the number put in by hand.
std::u16string FilledLine(const char16_t* line, const tovrane::battle::unit::unit_t& unit, const int* number) {
  tovrane::bt_message_t message{line, 0};
  tovrane::battle::unit::append_unit_name(message, unit);
  // A null number stands for a line without a number tag, which is then left as it is.
  if (number != nullptr) message.replace_num_tag(*number);
  return message.text;
}
// An empty handle becomes an empty string, because a string must not be built from a null pointer.
// A missing line and a line without characters look alike after this, so the test of a missing
// line asks the handle itself.
std::u16string LineWide(const wstring_t& text) { return text.empty() ? std::u16string() : std::u16string(text.c_str()); }

// Without a callback, a composed line is the table's text with its tags still in it. A callback
// gets the line to fill before it is returned, as with the 7 below. The unit makers fill the name,
// and where asked the number, on their own.
TEST_F(OrderMakersTest, ALineTextIsTheTableTextWithItsTagsFilled) {
  EXPECT_EQ(LineWide(logic::compose_bt_line(kGainsLine)), u"<unit> gains <num>");
  EXPECT_EQ(LineWide(logic::compose_bt_line(kTurnLine, [](tovrane::bt_message_t& line) { line.replace_num_tag(7); })),
            u"Turn 7");
  EXPECT_TRUE(logic::compose_bt_line(kMissingLine).empty());

  const std::u16string falls = LineWide(logic::compose_unit_line(kFallsLine, *enemy));
  EXPECT_EQ(falls, FilledLine(u"<unit> falls", *enemy, nullptr));
  // The comparison above uses the same helper for the name as the maker may use, so an error in it
  // could hide on both sides. These two searches check the name and the missing tag on the text
  // alone.
  EXPECT_NE(falls.find(u"Ogre"), std::u16string::npos) << std::string(falls.begin(), falls.end());
  EXPECT_EQ(falls.find(u"<unit>"), std::u16string::npos);
  // A party unit's name takes the party colour, an enemy's the unit colour.
  EXPECT_EQ(LineWide(logic::compose_unit_line(kFallsLine, *ally_a)).rfind(tovrane::bt_colour_party_unit, 0), 0u);
  // A backward search from position 0 can match only at the very start, so a result of 0 means
  // that the text opens with this colour.
  EXPECT_EQ(falls.rfind(tovrane::bt_colour_unit, 0), 0u);

  const int twelve = 12;
  const std::u16string gains = LineWide(logic::compose_unit_number_line(kGainsLine, *player, twelve));
  EXPECT_EQ(gains, FilledLine(u"<unit> gains <num>", *player, &twelve));
  EXPECT_NE(gains.find(u"Hero"), std::u16string::npos);
  EXPECT_NE(gains.find(u" gains 12"), std::u16string::npos);
  // The colour marks are written with square brackets, so an angle bracket could only come from a
  // tag that was not filled.
  EXPECT_EQ(gains.find(u'<'), std::u16string::npos);
  const int minus = -3;
  EXPECT_EQ(LineWide(logic::compose_unit_number_line(kGainsLine, *enemy, minus)),
            FilledLine(u"<unit> gains <num>", *enemy, &minus));
  // A unit name on a text without the unit tag leaves the text as it is.
  EXPECT_EQ(LineWide(logic::compose_unit_line(kTurnLine, *enemy)), u"Turn <num>");
}

// The sound is shared by copying, which raises its count by one, while the speech list is taken
// over and leaves the caller's list empty.
TEST_F(OrderMakersTest, SoundAndSpeechOrderTakesTheSoundAndMovesTheSpeech) {
  const tovrane::u8string_t sound(u8"sc016");
  // Only the difference from this value is checked, so the test does not depend on how many
  // handles a new string starts with.
  const std::int32_t before = sound.block()->refcount.load();
  logic::shared_order out;
  std::vector<tovrane::sound::voice_t> speech{{1, 2, 3}, {4, 5, 6}};
  logic::push_se_speak(out, *player, nullptr, std::move(speech), sound);
  auto* one = dynamic_cast<act::se_speak_t*>(out.get());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->unit, IdOf(*player));
  EXPECT_TRUE(one->units.empty());
  EXPECT_TRUE(one->detached);
  EXPECT_EQ(one->sound, sound);
  EXPECT_EQ(sound.block()->refcount.load(), before + 1);
  ASSERT_EQ(one->voices.size(), 2u);
  // The voices keep their order, and the fields follow the braces: of {4, 5, 6} the first number
  // is the id and the third the speaker.
  EXPECT_EQ(one->voices[1].id, 4u);
  EXPECT_EQ(one->voices[1].speaker, 6u);
  EXPECT_TRUE(speech.empty());  // NOLINT(bugprone-use-after-move): the maker moved it

  // Replaces the order in the slot, which destroys the first one along with its copy of the sound.
  // The pointer one is dangling from here on. No speech and no sound are both allowed.
  logic::push_se_speak(out, *player, enemy, {}, tovrane::u8string_t());
  EXPECT_EQ(sound.block()->refcount.load(), before);  // the first order is gone
  auto* both = dynamic_cast<act::se_speak_t*>(out.get());
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->unit, gameid::UNIT_NONE);
  EXPECT_EQ(both->units, (std::vector<gameid::UNIT_ID>{IdOf(*player), IdOf(*enemy)}));
  EXPECT_FALSE(both->detached);
  EXPECT_TRUE(both->sound.empty());
  EXPECT_TRUE(both->voices.empty());
}

TEST_F(OrderMakersTest, FlashSubordersFollowTheActionsOwnInKeyOrder) {
  act::action_t action;
  // A suborder that is already there shows that the flashes are appended: it keeps index 0 and
  // they take 1 and 2.
  logic::make_show_log4(action, OrderText(u"first"));
  logic::add_flash_unit_sos(system, action);
  ASSERT_EQ(action.suborders.size(), 3u);
  EXPECT_NE(dynamic_cast<act::show_log_t<4>*>(action.suborders[0].get()), nullptr);
  const std::shared_ptr<tovrane::battle::unit::unit_t> expected[] = {ally_a, ally_b};
  for (std::size_t i = 0; i < 2; ++i) {
    auto* flash = dynamic_cast<act::flash_unit_so*>(action.suborders[i + 1].get());
    ASSERT_NE(flash, nullptr) << i;
    EXPECT_EQ(flash->effect_id, 25);
    EXPECT_EQ(flash->figure, IdOf(*expected[i]));
    // A flash stays in place: it starts and ends at the unit's own area, with an offset of 0.
    EXPECT_EQ(flash->origin, expected[i]->area());
    EXPECT_EQ(flash->target, expected[i]->area());
    EXPECT_EQ(flash->offset, 0.0);
    EXPECT_FALSE(flash->late);
  }
  // No live unit: nothing more.
  system.allies.clear();
  logic::add_flash_unit_sos(system, action);
  EXPECT_EQ(action.suborders.size(), 3u);
}

}  // namespace order_makers_test

// Every maker over the same small battle, dumped twice: the dumps are byte-identical, and each
// line names the class the maker makes.
namespace order_dump_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
using tovrane::wstring_t;

// Makes no units in SetUp, unlike the fixture above, because each dump builds its battle anew.
class OrderDumpTest : public registry_test::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    WriteLoose("data/btText.dat", order_makers_test::OrderLineTextBytes());
    tovrane::invalidate_bt_text();
  }
  // The running battle is set inside DumpEveryMaker and stays set between the two dumps, so it is
  // cleared here, before the base goes away.
  void TearDown() override {
    tovrane::battle::set_running_battle(nullptr);
    tovrane::invalidate_bt_text();
    RegistryTest::TearDown();
  }

  // A fresh battle (player, two allies, an enemy) and every maker over it.
  std::string DumpEveryMaker() {
    // The second dump must give its units the same ids as the first. For that, the units and
    // allies of the last run are dropped and the counter that ids are drawn from starts at 0
    // again.
    system.units.clear();
    system.allies.clear();
    system.shared_counter = 0;
    auto player = MakePlayer();
    auto ally_a = MakeAlly(1);
    auto ally_b = MakeAlly(2);
    auto enemy = MakeEnemy(1);
    // The lines store this number, so it has to be the same for each dump.
    system.order_sequence = 5;
    tovrane::battle::set_running_battle(&system);
    // The lines come from the text table with their tags filled.
    const wstring_t text = logic::compose_unit_number_line(order_makers_test::kGainsLine, *player, 12);
    const wstring_t fall = logic::compose_unit_line(order_makers_test::kFallsLine, *enemy);
    const wstring_t turn =
        logic::compose_bt_line(order_makers_test::kTurnLine, [](tovrane::bt_message_t& line) { line.replace_num_tag(3); });
    const auto id = [](const tovrane::battle::unit::unit_t& unit) { return static_cast<tovrane::gameid::UNIT_ID>(unit.id); };

    logic::order_list orders;
    orders.push_back(logic::make_log_order(text));
    orders.push_back(logic::make_log_order_for(*player, text));
    orders.push_back(logic::make_log_order_ex(turn));
    orders.push_back(logic::make_log_order_list({id(*player), id(*enemy)}, text));
    orders.push_back(logic::make_unit_log(*player, text, 0.5));
    // Any shared pointer can serve as the held object. The field test passes a number, and here it
    // is the player.
    orders.push_back(logic::make_list_log({id(*enemy)}, text, player));
    orders.push_back(logic::make_log_order_c({id(*ally_a)}, text, 1.25));
    orders.push_back(logic::make_shared_log(*player, nullptr, text));
    orders.push_back(logic::make_shared_log(*player, enemy, fall));
    orders.push_back(logic::make_change_valet_turn(*ally_a, nullptr, tovrane::gameid::RACE_ID{20}, 2, 3));
    // 30 of 80 is 37.5 percent, above the low share, so the fourth value is false in this set of
    // figures.
    logic::level_change_figures_t figures{4, 30.0, 80.0, logic::is_low_hp(30.0, 80.0), true, {1, 2, 3}};
    orders.push_back(logic::make_change_lv_a(*player, ally_b, *ally_a, figures));
    orders.push_back(logic::push_singly_od(*player, nullptr, 0x159, id(*enemy), enemy->area()));
    orders.push_back(logic::push_singly_od(*player, enemy, 0x159, id(*enemy), enemy->area()));
    // A slot that is used again and again. Each order is pushed into the list before the next call
    // overwrites the slot, so the list's own reference keeps it alive.
    logic::shared_order out;
    logic::push_footer(out, *player, nullptr, 2, text);
    orders.push_back(out);
    orders.push_back(logic::make_actor_condition(*enemy, id(*enemy), {3, 1}, {}));
    logic::push_actor_condition_ex(out, *player, enemy, id(*player), {7}, {});
    orders.push_back(out);
    logic::push_change_hp(out, *player, nullptr, *enemy,
                          logic::make_hp_change_figures(enemy->hp_raw(), enemy->hp_raw(), enemy->max_hp(), 0.0,
                                                        enemy->is_dying()),
                          true, 0.25);
    orders.push_back(out);
    logic::push_pop_hp(out, *player, enemy, *enemy, logic::make_hp_pop_figures(12.0), false, 0.0);
    orders.push_back(out);
    logic::push_se_speak(out, *player, nullptr, {{1, 2, 3}}, tovrane::u8string_t(u8"sc016"));
    orders.push_back(out);
    orders.push_back(logic::make_change_lv(*player, *enemy, figures, 1, text, nullptr));
    orders.push_back(logic::make_waited_discard(*player, 0.5, nullptr));
    // The walks look at the whole system and append one order per unit they visit, so the number
    // of lines in the dump depends on the units made above.
    logic::push_flash_unit(system, orders);
    logic::push_actor_condition(system, orders);

    act::action_t action;
    // Moving makers get a new handle made from the text, so that text itself stays usable further
    // down. Copying makers get it directly.
    logic::add_show_log0(action, wstring_t(text));
    logic::make_show_log3_a(action, text);
    logic::make_show_log3_b(action, wstring_t(text));
    logic::make_show_log4(action, fall);
    logic::add_show_log(action, wstring_t(text));
    logic::make_show_log5(action, wstring_t(turn));
    logic::make_show_log6_a(action, wstring_t(text));
    logic::make_show_log8_b(action, text);
    logic::make_show_log8_a(action, wstring_t(text));
    logic::push_footer_so(action, id(*player), fall);
    logic::add_flash_unit_sos(system, action);
    // The dump is written while the units are still alive. They are locals of this method, and
    // weak references to them would have expired after it returns. The line of dashes parts the
    // orders from the suborders.
    return order_dump::dump_orders(orders) + "--\n" + order_dump::dump_suborders(action);
  }
};

// The first dump is compared with the stored reference, which catches a change in any maker's
// fields. The second dump must equal the first, which catches values that depend on addresses or
// on what an earlier run left behind.
TEST_F(OrderDumpTest, TheSameBattleDumpsTheSameTwice) {
  const std::string first = DumpEveryMaker();
  const std::string golden_path = std::string(ZERIN_TEST_DATA) + "/battle/logic/orders/makers.txt";
  // With the variable set to exactly 1, the reference is rewritten before it is read, so the
  // comparison below then passes by itself. The new file has to be looked over by hand.
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened for reading. Binary mode keeps the line ends as they are for the
    // comparison by bytes.
    std::ofstream(golden_path, std::ios::binary) << first;
  }
  std::ifstream golden(golden_path, std::ios::binary);
  ASSERT_TRUE(golden.good()) << golden_path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), first);
  const std::string second = DumpEveryMaker();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.find("unknown"), std::string::npos) << first;
  // Every line went through the text table: no tag is left unfilled.
  EXPECT_EQ(first.find("<unit>"), std::string::npos) << first;
  EXPECT_EQ(first.find("<num>"), std::string::npos) << first;
  // Shows the filled lines as they stand in the dump: the name lies between its colour mark and an
  // empty mark, and the number follows as plain digits.
  for (const char* line : {"\"[80ffff]Hero[] gains 12\"", "\"[ff8000]Ogre[] falls\"", "\"Turn 3\""}) {
    EXPECT_NE(first.find(line), std::string::npos) << line;
  }
  for (const char* name : {"log_t", "change_valet_turn_t", "change_lv_t", "singly_od", "footer_t", "actor_condition_t",
                           "change_hp_t", "pop_hp_t", "se_speak_t", "waited_discard_t", "flash_unit_t",
                           "show_log_t<0>", "show_log_t<3>", "show_log_t<4>", "show_log_t<5>", "show_log_t<6>",
                           "show_log_t<8>", "footer_so", "flash_unit_so"}) {
    // The line break in front and the space behind make the name match as a whole at the start of
    // a line. Without them, log_t would also be found inside show_log_t<0>.
    EXPECT_NE(first.find(std::string("\n") + name + " "), std::string::npos) << name;
  }
}

}  // namespace order_dump_test

// The reports of a defeat in their three forms: the lines of the gains and their zero test, the
// DP and valet-turn reports, the level, the dropped item's holder and the darkness, each form
// dumped over one fixture defeat.
#include "battle/logic/falls/defeat_sinks.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/falls/falls_fixture.h"
#include "battle/logic/support/effect_order_dump.h"
#include "battle/logic/support/floor_effect_dump.h"
#include "battle/system/running_battle.h"
#include "battle/logic/falls/dp_gauge.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/lower.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace defeat_sinks_test {

namespace logic = tovrane::battle::logic;
namespace battle = tovrane::battle;
namespace act = tovrane::battle::act;

// The gain lines take their numbers from the constants of the code under test, while the line for
// a lost level is number 4. kEnemy is also passed as a race id below, so both the race and the
// unit read "Imp" and only the colour tells them apart: [80ffff] for the race, [ff8000] for the
// unit.
std::string DefeatTextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kEnemy)).String("Imp");
  text.Close();
  text.Key("2").OpenObject();
  text.Key(std::to_string(logic::gain_text)).String("<unit> gains <num>");
  text.Key(std::to_string(logic::player_gain_text)).String("you beat <unit>: <num>");
  text.Key(std::to_string(logic::race_gain_text)).String("race <unit> +<num>");
  text.Key(std::to_string(logic::unit_gain_text)).String("<unit> youriki <num>");
  text.Key("4").String("<unit> fell a level");
  text.Close();
  return text.Bytes();
}

// The shared dumper with the two suborders only these reports make.
std::string DumpDefeatSuborders(const act::action_t& action) {
  std::string out;
  for (const auto& suborder : action.suborders) {
    // The valet turn is written out here, and the held discard is tried next through a function
    // that fills the line and returns whether it knew the type. The floor dumper takes the rest,
    // the log lines among them.
    std::string line;
    if (const auto* turn = dynamic_cast<const act::show_valet_turn_t*>(suborder.get())) {
      line = order_dump::line_t("show_valet_turn_t").num(turn->id).num(turn->counts[0]).num(turn->counts[1])
                 .num(turn->counts[2]).str();
    } else if (!order_dump::dump_held_until<7>(*suborder, line)) {
      line = order_dump::dump_floor_suborder(*suborder);
    }
    out += line;
  }
  return out;
}

class DefeatSinksTest : public falls_test::FallsTest {
 protected:
  void SetUp() override {
    // The base has to build the system before it is changed and made the running battle here. As
    // in any test with its own texts, the file is written before the cache is invalidated.
    FallsTest::SetUp();
    WriteLoose("data/btText.dat", DefeatTextBytes());
    tovrane::invalidate_bt_text();
    system.order_sequence = 4;
    battle::set_running_battle(&system);
  }
  void TearDown() override {
    // The running battle is a global pointer to the fixture's system. It is cleared before the
    // base takes the fixture down, so that it does not point to a battle that is gone.
    battle::set_running_battle(nullptr);
    tovrane::invalidate_bt_text();
    FallsTest::TearDown();
  }

  // The reports of one defeat, each gain once with a value and once with 0.
  static void Report(const logic::defeat_sinks& sinks, battle::unit::unit_t& player, battle::unit::unit_t& enemy) {
    sinks.report_gain(player, enemy, 12);
    sinks.report_gain(player, enemy, 0);
    sinks.report_race_gain(static_cast<tovrane::gameid::RACE_ID>(unit_test::kEnemy), enemy, 3);
    sinks.report_race_gain(static_cast<tovrane::gameid::RACE_ID>(unit_test::kEnemy), enemy, 0);
    sinks.report_unit_gain(enemy, 5);
    sinks.report_unit_gain(enemy, 0);
    // The change report form leaves this function empty, and an empty one must not be called. The
    // other two forms get one call with 0 and one with 2, and only the second leaves a trace.
    if (sinks.report_valet_turn) {
      sinks.report_valet_turn(static_cast<tovrane::gameid::RACE_ID>(unit_test::kAlly), 0, 9);
      sinks.report_valet_turn(static_cast<tovrane::gameid::RACE_ID>(unit_test::kAlly), 2, 9);
    }
  }

  act::action_t act_order;
};

TEST_F(DefeatSinksTest, OrderListFormSkipsZerosAndAddressesTheUnits) {
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1);
  // One list is filled without a co-actor and one with the player. Alone, the orders carry the
  // enemy's id and an empty list; with the player the id is 0 and the list names enemy and player
  // in that order.
  logic::order_list alone;
  Report(logic::make_order_defeat_sinks(alone, *enemy, nullptr, false), *player, *enemy);
  logic::order_list both;
  Report(logic::make_order_defeat_sinks(both, *enemy, player, false), *player, *enemy);
  const std::string p = std::to_string(player->id);
  const std::string e = std::to_string(enemy->id);
  // Eight calls leave four orders: each gain and the valet turn appear once, and the calls with 0
  // add nothing.
  EXPECT_EQ(order_dump::dump_floor_orders(alone),
            "log_t " + e + " [] 0 1 0 4 0 \"[80ffff]Hero[] gains 12\" empty 0\n"
            "log_t " + e + " [] 0 1 0 4 0 \"race [80ffff]Imp[] +3\" empty 0\n"
            "log_t " + e + " [] 0 1 0 4 0 \"[ff8000]Imp[] youriki 5\" empty 0\n"
            "change_valet_turn_t " + e + " [] 0 1 0 20 0 2 9\n");
  EXPECT_EQ(order_dump::dump_floor_orders(both),
            "log_t 0 [" + e + "," + p + "] 0 0 0 4 0 \"[80ffff]Hero[] gains 12\" empty 0\n"
            "log_t 0 [" + e + "," + p + "] 0 0 0 4 0 \"race [80ffff]Imp[] +3\" empty 0\n"
            "log_t 0 [" + e + "," + p + "] 0 0 0 4 0 \"[ff8000]Imp[] youriki 5\" empty 0\n"
            "change_valet_turn_t 0 [" + e + "," + p + "] 0 0 0 20 0 2 9\n");
}

TEST_F(DefeatSinksTest, OrderListDpNeedsAPlayer) {
  auto enemy = MakeEnemy(1);
  logic::order_list orders;
  // Without a player there is no gauge to change, so the report leaves the list empty instead of
  // failing.
  logic::make_order_defeat_sinks(orders, *enemy, nullptr, false).report_dp(40);
  EXPECT_TRUE(orders.empty());
  // With a player the gain goes through the DP orders (with the co-actor).
  tovrane::data::deviltry_table_t table;
  table.max_dp = 100;
  table.bands = {{100, 1.0f}};
  tovrane::data::test::set_deviltry_table(&table);
  auto player = MakePlayer();
  battle::unit::set_player_gauge(10.0f);
  logic::make_order_defeat_sinks(orders, *enemy, player, false).report_dp(40);
  logic::order_list direct;
  // push_change_dp takes the player type and not the general unit, so the shared pointer's object
  // is cast and checked before use.
  auto* const hero = dynamic_cast<battle::unit::player_unit_t*>(player.get());
  ASSERT_NE(hero, nullptr);
  // Set to 10 again because the first report may have moved the gauge. Both runs must start from
  // the same value for their orders to be equal.
  battle::unit::set_player_gauge(10.0f);
  logic::push_change_dp(*hero, direct, 40.0f, player);
  const std::string dump = order_dump::dump_floor_orders(orders);
  EXPECT_EQ(dump, order_dump::dump_floor_orders(direct));
  // Two empty dumps would be equal as well, so this makes sure that a DP order was really written.
  EXPECT_NE(dump.find("change_dp_t"), std::string::npos) << dump;
}

TEST_F(DefeatSinksTest, ActionFormSkipsZerosAndShowsTheValetTurn) {
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1);
  // The action form skips zeros like the order form, but its suborders belong to one action and so
  // carry no addressing. The valet turn becomes a suborder of its own with the counts 0, 2 and 9.
  Report(logic::make_action_defeat_sinks(act_order, *enemy, nullptr), *player, *enemy);
  EXPECT_EQ(DumpDefeatSuborders(act_order),
            "show_log_t<8> 8 4 0 \"[80ffff]Hero[] gains 12\" empty empty\n"
            "show_log_t<8> 8 4 0 \"race [80ffff]Imp[] +3\" empty empty\n"
            "show_log_t<8> 8 4 0 \"[ff8000]Imp[] youriki 5\" empty empty\n"
            "show_valet_turn_t 20 0 2 9\n");
}

TEST_F(DefeatSinksTest, ChangeReportFormWritesZerosAndNamesTheBeatenUnitForThePlayer) {
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1);
  // This form handles gains and levels only. The functions it leaves empty are checked one by one,
  // because code that uses any of the forms has to test them before the call, as Report does.
  const logic::defeat_sinks sinks = logic::change_report_sink(act_order);
  EXPECT_FALSE(sinks.report_dp);
  EXPECT_FALSE(sinks.report_valet_turn);
  EXPECT_FALSE(sinks.report_drop);
  EXPECT_FALSE(sinks.report_conditions);
  EXPECT_FALSE(sinks.report_dark);
  Report(sinks, *player, *enemy);
  // The roles are exchanged, so now the enemy gains. The line that names the beaten unit is only
  // for the player; any other unit gets the plain gain line with its own name.
  sinks.report_gain(*enemy, *player, 7);
  // Seven lines: a value and a zero for each of the three gains, then the enemy's gain of 7. The
  // valet turns are missing because Report skipped them.
  EXPECT_EQ(DumpDefeatSuborders(act_order),
            "show_log_t<8> 8 4 0 \"you beat [ff8000]Imp[]: 12\" empty empty\n"
            "show_log_t<8> 8 4 0 \"you beat [ff8000]Imp[]: 0\" empty empty\n"
            "show_log_t<8> 8 4 0 \"race [80ffff]Imp[] +3\" empty empty\n"
            "show_log_t<8> 8 4 0 \"race [80ffff]Imp[] +0\" empty empty\n"
            "show_log_t<8> 8 4 0 \"[ff8000]Imp[] youriki 5\" empty empty\n"
            "show_log_t<8> 8 4 0 \"[ff8000]Imp[] youriki 0\" empty empty\n"
            "show_log_t<8> 8 4 0 \"[ff8000]Imp[] gains 7\" empty empty\n");
}

TEST_F(DefeatSinksTest, DroppedItemHolderLivesUntilTheDiscardPlays) {
  auto enemy = MakeEnemy(1);
  auto holder = std::make_shared<int>(1);
  // A weak pointer does not keep the object alive, so it shows when the last real owner lets go.
  const std::weak_ptr<int> watched = holder;
  logic::order_list orders;
  logic::make_order_defeat_sinks(orders, *enemy, nullptr, false).report_drop(*enemy, nullptr, nullptr, holder);
  // After this the order is the only owner left. If the sink had not kept a share, the object
  // would be destroyed here, before the discard plays.
  holder.reset();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(order_dump::dump_floor_orders(orders), "discard_t " + std::to_string(enemy->id) + " [] 0 1 0 1 set\n");
  // Removing the order releases the holder, so nothing else kept a hidden share.
  orders.clear();
  EXPECT_TRUE(watched.expired());

  auto moved = std::make_shared<int>(2);
  const std::weak_ptr<int> watched_moved = moved;
  // Here the caller gives up its only share by moving it, so the suborder must have taken it over
  // for the object to survive the call.
  logic::make_action_defeat_sinks(act_order, *enemy, nullptr).report_drop(*enemy, nullptr, nullptr, std::move(moved));
  EXPECT_FALSE(watched_moved.expired());
  EXPECT_EQ(DumpDefeatSuborders(act_order), "discard_object_t<7> 7 set\n");
  act_order.suborders.clear();
  EXPECT_TRUE(watched_moved.expired());
}

TEST_F(DefeatSinksTest, LevelConditionAndDarkReportsUseTheFallDisplays) {
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1);
  const tovrane::info::level_result_t down{-1, 3, 3};
  logic::order_list via_sink;
  // Filled by direct calls to the display functions with the same arguments. Equal dumps show that
  // the sinks pass on their arguments unchanged and in the same order, whatever those displays
  // write.
  logic::order_list direct;
  const logic::defeat_sinks orders_form = logic::make_order_defeat_sinks(via_sink, *enemy, nullptr, false);
  orders_form.report_level(*player, *enemy, down, 3, false);
  logic::push_level_up_orders(direct, *player, *enemy, down, nullptr, 3, false);
  // The beaten unit comes first here and the unit whose conditions are reported second, the
  // reverse of report_level. The direct call accordingly takes the player.
  orders_form.report_conditions(*enemy, *player, {}, {}, {});
  logic::push_condition_log(direct, *player, {}, {}, {});
  orders_form.report_dark();  // no darkness changed: nothing
  // Guards the comparison below, which two empty lists would also pass.
  EXPECT_FALSE(via_sink.empty());
  EXPECT_EQ(order_dump::dump_floor_orders(via_sink), order_dump::dump_floor_orders(direct));

  act::action_t expected;
  const logic::defeat_sinks action_form = logic::make_action_defeat_sinks(act_order, *enemy, nullptr);
  action_form.report_level(*player, *enemy, down, 3, false);
  logic::push_level_up(expected, *player, down, 3, false, nullptr);
  action_form.report_conditions(*enemy, *player, {}, {}, {});
  logic::push_condition_lines(expected, *player, {}, {}, {});
  // Nothing is added to the expected action for this call, so a suborder written here without a
  // change of darkness would make the dumps differ.
  action_form.report_dark();
  // The change report form shares the level display with the action form, so the same display is
  // expected a second time in the same action.
  logic::change_report_sink(act_order).report_level(*player, *enemy, down, 3, false);
  logic::push_level_up(expected, *player, down, 3, false, nullptr);
  EXPECT_FALSE(act_order.suborders.empty());
  EXPECT_EQ(DumpDefeatSuborders(act_order), DumpDefeatSuborders(expected));
}

}  // namespace defeat_sinks_test

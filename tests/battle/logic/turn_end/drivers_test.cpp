// The turn-end drivers of the player, a companion and an enemy: results, first turn ends, hunger
// with its voice lines, starvation, the recovery stop, the time stop and a companion's
// regeneration.
#include "battle/logic/turn_end/drivers.h"

#include "battle/act/order.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/turn_end/enemy_specials.h"
#include "battle/logic/turn_end/turn_end_fixture.h"
#include "battle/system/floor_keys.h"
#include "battle/unit/player_unit.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"

namespace drivers_test {
using namespace turn_end_test;

namespace {

namespace act = tovrane::battle::act;
namespace data = tovrane::data;

// Sets up the drivers' tests on a walled room of 8 by 3 cells, with fixed rates so that HP changes
// can be checked as exact numbers.
class Drivers : public TurnEndTest {
 protected:
  // The base set-up comes first because the floor is built in its system. A failed ASSERT here
  // ends the set-up, and the test body is then not run.
  void SetUp() override {
    TurnEndTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "##########",
    }));
    // The watched TP sits in a global object that outlives the fixture, so it is cleared both here
    // and in TearDown.
    data::global_object().tp_watch = 0;
    system.hunger_counter = 0;
    // Whole HP per 1000 of the fractional counter: natural recovery gives (200 - level) x 0.5 x the
    // maximum HP, starvation 0.05 x the maximum HP x 1000 x its factor.
    Config({{3, 50}, {4, 60}, {115, 1000}});
  }
  // Some tests store a latest result, which makes the drivers stop early. It is cleared here so
  // that it cannot reach the next test.
  void TearDown() override {
    data::reset_latest_result();
    data::global_object().tp_watch = 0;
    TurnEndTest::TearDown();
  }

  // The voice lines of the speak orders, in order.
  std::vector<std::uint32_t> Voices() const {
    // One speak order may carry several lines, so the ids of all of them go into one flat list in
    // order.
    std::vector<std::uint32_t> lines;
    for (const auto& order : orders) {
      if (const auto* speak = dynamic_cast<const act::speak_t*>(order.get())) {
        for (const auto& voice : *speak->speech) lines.push_back(voice.id);
      }
    }
    return lines;
  }
  // The cast also matches types derived from Order, so those are counted too.
  template <class Order>
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& order : orders) n += dynamic_cast<const Order*>(order.get()) != nullptr ? 1 : 0;
    return n;
  }
  void SetTp(std::int32_t tp) { PlayerStatus().tp = tp; }
  // The orders with the speak orders' voices and the enemy notices, which the report dumper leaves
  // unnamed.
  std::string DriverOrders() const {
    std::string out;
    for (const auto& order : orders) {
      if (const auto* speak = dynamic_cast<const act::speak_t*>(order.get())) {
        order_dump::line_t line = order_dump::base("speak_t", *speak);
        for (const auto& voice : *speak->speech) line.num(voice.id).num(voice.variant).num(voice.speaker);
        out += line.str();
      } else if (const auto* notice = dynamic_cast<const act::on_enemy_t*>(order.get())) {
        out += order_dump::base("on_enemy_t", *notice).str();
      } else {
        out += order_dump::dump_report_order(*order);
      }
    }
    return out;
  }
  void SetPlayerHp(double hp) { player->set_hp(hp, false); }
};

// A stored result cuts every driver short: the player and both forms of the companion's turn end
// make no order, and the enemy makes just its notice.
TEST_F(Drivers, AfterAResultOnlyTheEnemyNoticeIsMade) {
  data::lazy_change(data::game_tables().latest_result).result = 3;
  logic::player_turn_end(*player, orders, nullptr);
  logic::valet_turn_end(*ally, orders, nullptr, true);
  logic::valet_turn_end(*ally, orders, nullptr, false);
  EXPECT_TRUE(orders.empty());
  auto foe = Npc(unit_test::kEnemy, 50.0, 0x100, {2, 2});
  // kHurt takes 10 HP in an ordinary enemy turn end, so the unchanged 50 below shows that the HP
  // step was not reached.
  Give(*foe, kHurt, 3.0);
  logic::enemy_turn_end(*foe, orders, nullptr);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_NE(dynamic_cast<const act::on_enemy_t*>(orders[0].get()), nullptr);
  EXPECT_EQ(foe->hp_raw(), 50.0);
}

// The first call only marks the turn end as seen. The second adds 20 + 10 to the hunger and
// recovers HP. In the third the TP of 6 is above the watched value, which sets the hunger to 0.
TEST_F(Drivers, TheFirstPlayerTurnEndRunsNoHungerOrRecovery) {
  SetTp(5);
  SetPlayerHp(50.0);
  logic::player_turn_end(*player, orders, nullptr);
  EXPECT_EQ(system.hunger_counter, 0);
  EXPECT_EQ(player->hp_raw(), 50.0);
  EXPECT_TRUE(logic::get_unit_log(*player).turn_end_seen);
  orders.clear();
  data::global_object().tp_watch = 5;  // the TP did not rise
  logic::player_turn_end(*player, orders, nullptr);
  EXPECT_EQ(system.hunger_counter, 20 + 10) << "the base amount and the companion's";
  EXPECT_GT(player->hp_raw(), 50.0) << "natural recovery";
  orders.clear();
  SetTp(6);  // a rise ends the hunger
  logic::player_turn_end(*player, orders, nullptr);
  EXPECT_EQ(system.hunger_counter, 0);
}

// The voice depends on the TP arrived at: 11 to 10 and 21 to 20 give the hungry line, 1 to 0 the
// starving line, and 10 to 9 and 2 to 1 none.
TEST_F(Drivers, HungerLowersTheTpWithVoiceLinesAtTheThresholds) {
  struct case_t {
    std::int32_t tp;
    std::vector<std::uint32_t> voices;
  };
  for (const case_t& c : {case_t{11, {logic::tp_hungry_voice}}, case_t{10, {}}, case_t{21, {logic::tp_hungry_voice}},
                          case_t{1, {logic::tp_starving_voice}}, case_t{2, {}}}) {
    // Count and Voices read the whole list, so the orders of the previous case must go first.
    orders.clear();
    SetTp(c.tp);
    // One step adds 30 here, and 190 + 30 = 220 is enough to take one TP and set the counter back
    // to 0.
    system.hunger_counter = 190;
    logic::hunger_step(*player, orders, nullptr);
    EXPECT_EQ(PlayerStatus().tp, c.tp - 1) << c.tp;
    EXPECT_EQ(system.hunger_counter, 0) << c.tp;
    EXPECT_EQ(Count<act::change_tp_t>(), 1u) << c.tp;
    EXPECT_EQ(Voices(), c.voices) << c.tp;
  }
  orders.clear();
  // 100 + 30 = 130 is not enough, so the counter just grows and no order is made.
  system.hunger_counter = 100;
  logic::hunger_step(*player, orders, nullptr);
  EXPECT_EQ(system.hunger_counter, 130);
  EXPECT_TRUE(orders.empty());
}

// With 100 maximum HP a turn costs 0.05 x 100 x 1.0 = 5, or 15 with the factor 3.0: 50 falls to 45
// or 35. Any natural recovery on top would show in these exact values.
TEST_F(Drivers, WithoutTpThePlayerStarvesAndDoesNotRecover) {
  struct case_t {
    bool final_floor;
    double hp_after;
  };
  // Starvation: 0.05 x 100 x factor per turn; factor 1.0, or 3.0 on a special final floor.
  for (const case_t& c : {case_t{false, 45.0}, case_t{true, 35.0}}) {
    orders.clear();
    system.floor_mode.layout_key = c.final_floor ? battle::last_flag : 0;
    SetTp(0);
    SetPlayerHp(50.0);
    // A fraction left by the previous case could add up to a whole HP and shift the exact result.
    player->hp_fraction = 0;
    // Without this mark the call would count as the first turn end, which runs neither hunger nor
    // recovery.
    logic::get_unit_log(*player).turn_end_seen = true;
    data::global_object().tp_watch = 0;
    logic::player_turn_end(*player, orders, nullptr);
    EXPECT_EQ(player->hp_raw(), c.hp_after) << c.final_floor;
    EXPECT_EQ(system.hunger_counter, 0);
  }
}

// With 100 maximum HP and a level from 1 to 20, natural recovery is between 9000 and 9950
// thousandths, so 9 whole HP. Alone it is dropped and the HP stays 50; together with 10 damage it
// still counts, giving 49.
TEST_F(Drivers, TheRecoveryStopDropsAGainButKeepsDamage) {
  SetTp(5);
  logic::get_unit_log(*player).turn_end_seen = true;
  data::global_object().tp_watch = 50;
  Flags().set_mirrored(1);
  SetPlayerHp(50.0);
  logic::player_turn_end(*player, orders, nullptr);
  EXPECT_EQ(player->hp_raw(), 50.0);

  // The damage stays; the recovery only lessens it.
  orders.clear();
  player->hp_fraction = 0;
  Give(*player, kHurt, 3.0);
  logic::player_turn_end(*player, orders, nullptr);
  EXPECT_EQ(player->hp_raw(), 50.0 - 10.0 + 9.0);
}

// The pending value -1 becomes 1 within this turn end, and the stop already holds in the same
// call: the HP does not rise.
TEST_F(Drivers, APendingRecoveryStopTurnsOnAndEndsTheHunger) {
  SetTp(5);
  logic::get_unit_log(*player).turn_end_seen = true;
  Flags().set_mirrored(-1);
  system.hunger_counter = 150;
  SetPlayerHp(50.0);
  logic::player_turn_end(*player, orders, nullptr);
  EXPECT_EQ(Flags().mirrored(), 1);
  EXPECT_EQ(system.hunger_counter, 0);
  EXPECT_EQ(player->hp_raw(), 50.0);
}

// The stopped enemy holds both a damaging and a dormancy-giving condition, so one call shows that
// HP, ageing and the dormancy step are all left out.
TEST_F(Drivers, WhileTimeStandsStillAnEnemyKeepsItsConditionsAndHp) {
  Flags().time_stop = std::make_unique<battle::time_stop_state_t>(battle::time_stop_state_t{3});
  auto foe = Npc(unit_test::kEnemy, 50.0, 0x100, {2, 2});
  Give(*foe, kHurt, 3.0);
  Give(*foe, kDormancy, 3.0);
  logic::enemy_turn_end(*foe, orders, nullptr);
  EXPECT_EQ(foe->hp_raw(), 50.0);
  EXPECT_EQ(TurnsOf(*foe, kHurt), 3.0);
  EXPECT_FALSE(foe->has_condition(logic::dormant_condition));

  Flags().time_stop.reset();
  orders.clear();
  // A new enemy serves as the counter-check with time running: the same kHurt now takes 10 HP and
  // loses turns.
  auto other = Npc(unit_test::kEnemy, 50.0, 0x100, {4, 2});
  Give(*other, kHurt, 3.0);
  logic::enemy_turn_end(*other, orders, nullptr);
  EXPECT_EQ(other->hp_raw(), 40.0);
  EXPECT_LT(TurnsOf(*other, kHurt), 3.0);
}

// Both calls are full turn ends past the first one, so the party's TP is what decides: at 0
// nothing is gained, at 5 the companion gains 7.
TEST_F(Drivers, ACompanionRegeneratesOnlyWhileThePartyHasTp) {
  logic::get_ai(*ally).turn_end_seen = true;
  ally->set_hp(40.0, false);
  SetTp(0);
  logic::valet_turn_end(*ally, orders, nullptr, true);
  EXPECT_EQ(ally->hp_raw(), 40.0);
  SetTp(5);
  ally->hp_fraction = 0;
  logic::valet_turn_end(*ally, orders, nullptr, true);
  EXPECT_EQ(ally->hp_raw(), 40.0 + 7.0);
}

// With the last argument false, kHurt takes its 10 HP but keeps its 3 turns, and the turn end is
// not marked as seen, so a later full one would still be the companion's first.
TEST_F(Drivers, TheShortCompanionTurnEndRunsOnlyTheHpChanges) {
  Give(*ally, kHurt, 3.0);
  ally->set_hp(40.0, false);
  logic::valet_turn_end(*ally, orders, nullptr, false);
  EXPECT_EQ(ally->hp_raw(), 30.0);
  EXPECT_EQ(TurnsOf(*ally, kHurt), 3.0);
  EXPECT_FALSE(logic::get_ai(*ally).turn_end_seen);
}

// With a source given, the orders carry unit 0 and the ids of the player and the source in
// brackets. Without one, as in the last test here, they carry the player's own id and empty
// brackets.
TEST_F(Drivers, TheHungerOrdersOfTheTpFallingToTen) {
  SetTp(11);
  system.hunger_counter = 190;
  logic::hunger_step(*player, orders, ally);
  EXPECT_EQ(DriverOrders(),
            "change_tp_t 0 [536870912,536870913] 0 0 0 536870912 10 50 0\n"
            "speak_t 0 [536870912,536870913] 0 0 0 33 0 536870912\n");
}

// The literal ids rest on the order in which the units are made: player, companion, then this
// enemy. The enemy comes first in the brackets, before the source.
TEST_F(Drivers, TheEnemyNoticeAfterAResult) {
  data::lazy_change(data::game_tables().latest_result).result = 3;
  auto foe = Npc(unit_test::kEnemy, 50.0, 0x100, {2, 2});
  logic::enemy_turn_end(*foe, orders, player);
  EXPECT_EQ(DriverOrders(), "on_enemy_t 0 [536870914,536870912] 0 0 0\n");
}

TEST_F(Drivers, ASecondPlayerTurnEndWithDamageAndHunger) {
  SetTp(11);
  // The watched TP must not be below the current 11. Otherwise the turn end would see a rise and
  // end the hunger, and no TP or voice order would follow.
  data::global_object().tp_watch = 50;
  logic::get_unit_log(*player).turn_end_seen = true;
  // 190 + 30 takes one TP, so 11 falls to 10, the value that has a voice line.
  system.hunger_counter = 190;
  SetPlayerHp(50.0);
  Give(*player, kHurt, 3.0);
  logic::player_turn_end(*player, orders, nullptr);
  // The damage line, the hunger's TP and voice, then one change of -10 + 9 (natural recovery)
  // with the damage's pop-up.
  EXPECT_EQ(DriverOrders(),
            "log_t 536870912 [] 0 1 0 0 0 \"[80ffff]Hero[] HP-10\" empty 0\n"
            "change_tp_t 536870912 [] 0 1 0 536870912 10 50 0\n"
            "speak_t 536870912 [] 0 1 0 33 0 536870912\n"
            "change_hp_t 536870912 [] 0 1 0 536870912 50 49 100 -1 0 0 (3,4,4,5) 1 0 0 0\n"
            "pop_hp_t 536870912 [] 0 1 0 536870912 0 -10 -10 -10 0 (3,4,4,5) 1 0\n");
}

}  // namespace
}  // namespace drivers_test

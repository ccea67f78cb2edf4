// An enemy's turn-end specials: where dormancy may start, waking next to the party, and the
// boss's level-up with its order and wait token.
#include "battle/logic/turn_end/enemy_specials.h"

#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/turn_end/turn_end_fixture.h"
#include "battle/system/main.h"

namespace enemy_specials_test {

using namespace turn_end_test;

namespace {

// Sets up a room of 8 by 5 cells whose single exit is the passage cell (9,5).
class EnemySpecials : public TurnEndTest {
 protected:
  void SetUp() override {
    TurnEndTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111.",
        "##########",
    }));
    // The party waits in the passage, out of every enemy's view.
    player->has_area_t::area = {9, 5, 10, 6};
    ally->has_area_t::area = {9, 5, 10, 6};
  }
  // The condition given here is the one that can make an enemy dormant, not the dormant condition
  // itself. Its turns are the 32-bit maximum, so it does not run out during a test.
  std::shared_ptr<effect_test::HpUnit> Sleeper(tovrane::horizontal_t<int> at) {
    auto foe = Npc(unit_test::kEnemy, 50.0, 0x100, at);
    Give(*foe, kDormancy, 2147483647.0);
    return foe;
  }
};

// The first enemy meets every requirement. Each later one differs from it in a single point, its
// cell, an object or a further condition, so each refusal has one cause.
TEST_F(EnemySpecials, AChanceOfOneGoesDormantInsideTheRoomOnly) {
  auto foe = Sleeper({2, 2});
  // The return value tells whether the enemy is dormant after the call, so it is also true for one
  // that simply stays dormant.
  EXPECT_TRUE(logic::enemy_dormancy(*foe, orders, nullptr));
  EXPECT_TRUE(foe->has_condition(logic::dormant_condition));
  // The new condition is the last entry, and it is given for the maximum number of turns.
  EXPECT_EQ(foe->copy_conditions().back().turns, 2147483647.0);
  EXPECT_FALSE(orders.empty()) << "the new condition is reported";

  // The cell (8,4) touches the exit at (9,5) only by its corner, and that is near enough to
  // refuse.
  auto by_exit = Sleeper({8, 4});
  EXPECT_FALSE(logic::enemy_dormancy(*by_exit, orders, nullptr)) << "one cell from the room's exit";
  auto in_corridor = Sleeper({9, 5});
  EXPECT_FALSE(logic::enemy_dormancy(*in_corridor, orders, nullptr)) << "outside every room";
  auto on_object = Sleeper({4, 2});
  FloorObject(effect_test::kStone, {4, 2});
  EXPECT_FALSE(logic::enemy_dormancy(*on_object, orders, nullptr)) << "a floor object in its area";
  auto waking = Sleeper({2, 4});
  Give(*waking, kWaking, 3.0);
  EXPECT_FALSE(logic::enemy_dormancy(*waking, orders, nullptr)) << "a condition that removes the held one";
  EXPECT_FALSE(by_exit->has_condition(logic::dormant_condition));
}

// The dormant condition is given directly here, so the calls test staying and waking, not falling
// dormant.
TEST_F(EnemySpecials, ADormantEnemyWakesNextToThePlayer) {
  auto foe = Sleeper({2, 2});
  Give(*foe, logic::dormant_condition, 2147483647.0);
  EXPECT_TRUE(logic::enemy_dormancy(*foe, orders, nullptr)) << "nobody near: it stays dormant";
  // Areas exclude their right and bottom edges, so this is the one cell (3,3), diagonal to the
  // enemy at (2,2). A diagonal neighbour is enough to wake it.
  player->has_area_t::area = {3, 3, 4, 4};
  system.units[player->id] = player;
  system.cache_player(player);
  EXPECT_FALSE(logic::enemy_dormancy(*foe, orders, nullptr));
  EXPECT_FALSE(foe->has_condition(logic::dormant_condition));
}

TEST_F(EnemySpecials, TheBossLevelsUpOnceWithItsOrderAndWaitToken) {
  auto boss = Npc(unit_test::kEnemy, 50.0, 0x200, {3, 3});
  boss->stored_level = 4;
  Give(*boss, kBossUp, 3.0);
  Give(*boss, kBossPair, 3.0);
  // The wait token is entered in the watch list of main, so the system needs one before the level
  // change.
  auto main = std::make_shared<battle::main_t>(&system);
  system.main = main;
  logic::boss_level_change(*boss, orders, nullptr);
  EXPECT_EQ(boss->stored_level, 5);
  EXPECT_FALSE(boss->has_condition(kBossUp));
  EXPECT_FALSE(boss->has_condition(kBossPair)) << "taken with the level-up condition";
  ASSERT_EQ(main->watch_list.size(), 1u);
  // The watch list does not own the token. It lives through the order, so this must be checked
  // before orders.clear() below.
  EXPECT_FALSE(main->watch_list[0].expired()) << "the order holds the token";
  const std::string id = std::to_string(boss->id);
  const std::string dump = order_dump::dump_report_orders(orders);
  // Only the first dumped line is compared, up to and including its line break, so orders that
  // follow it do not matter. It shows level 5 and HP 50 of 100.
  EXPECT_EQ(dump.substr(0, dump.find('\n') + 1),
            "change_lv_t " + id + " [] 0 1 0 " + id + " 5 50 100 1 (3,3,4,4) 0 0 0 1 " +
                std::to_string(player->id) + " " + id +
                " 0 0 \"Rage! [ff8000]Ogre[] grows.\" set\n");
  orders.clear();
  // The first call used up kBossUp, so a repeat neither raises the level nor makes an order.
  logic::boss_level_change(*boss, orders, nullptr);
  EXPECT_EQ(boss->stored_level, 5);
  EXPECT_TRUE(orders.empty());
}

// kBossBlock stops the level-up without using up either condition, and kBossPair without kBossUp
// does nothing and stays. Level 1 is the one the enemy started with.
TEST_F(EnemySpecials, TheBlockOrALoneCompanionConditionLeavesTheBossAlone) {
  auto blocked = Npc(unit_test::kEnemy, 50.0, 0x200, {3, 3});
  Give(*blocked, kBossUp, 3.0);
  Give(*blocked, kBossBlock, 3.0);
  logic::boss_level_change(*blocked, orders, nullptr);
  EXPECT_EQ(blocked->stored_level, 1);
  EXPECT_TRUE(blocked->has_condition(kBossUp));
  EXPECT_TRUE(blocked->has_condition(kBossBlock));
  auto paired = Npc(unit_test::kEnemy, 50.0, 0x200, {5, 3});
  Give(*paired, kBossPair, 3.0);
  logic::boss_level_change(*paired, orders, nullptr);
  EXPECT_TRUE(paired->has_condition(kBossPair));
  EXPECT_TRUE(orders.empty());
}

}  // namespace

}  // namespace enemy_specials_test

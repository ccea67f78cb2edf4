// The DP gauge: gains scaled by the bands and held under the maximum, the arts a gain makes
// affordable, the turn decay while a DP-bound unit is on the floor, and the DP orders in both
// forms against their reference dump.
#include <gtest/gtest.h>

#include <string>

#include "battle/logic/falls/falls_fixture.h"
#include "battle/logic/support/order_dump.h"
#include "battle/system/running_battle.h"
#include "battle/unit/player_unit.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace dp_gauge_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using test_support::FldRecord;

// The ids serve as record ids in the skill and art tables and, for the first one, as the key of
// its name in the text data; the number in each name is the DP cost SetUp gives it.
enum : std::int32_t { kArtAt20 = 0x10000101, kArtAt5 = 0x10000102, kArtAt30 = 0x10000103 };

// Object "1" holds names by id and object "2" holds lines by number. Only the 20-cost art has a
// name, so a test that looks for another art's name in a line needs a new entry here.
std::string DpTextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(kArtAt20)).String("Hellfire");
  text.Close();
  text.Key("2").OpenObject();
  text.Key("145").String("<skill> is ready");
  text.Close();
  return text.Bytes();
}

class DpGaugeTest : public falls_test::FallsTest {
 protected:
  // The text file is written before the cached text is invalidated, so the next lookup reads this
  // document and not one loaded by an earlier test.
  void SetUp() override {
    FallsTest::SetUp();
    WriteLoose("data/btText.dat", DpTextBytes());
    tovrane::invalidate_bt_text();
    WriteTable("btSkill", test_support::Fld1(88, {Skill(kArtAt20, 20), Skill(kArtAt5, 5), Skill(kArtAt30, 30)}));
    WriteTable("btDeviltry", test_support::Fld1(28, {Art(kArtAt20), Art(kArtAt5), Art(kArtAt30)}));
    table.max_dp = 100;
    // Each band is an upper DP bound with the factor for gains made below it: under 50 a gain
    // counts double, from there to 100 it counts once.
    table.bands = {{50, 2.0f}, {100, 1.0f}};
    // The table is handed over by address, so a test can still change max_dp afterwards and the
    // logic sees it.
    tovrane::data::test::set_deviltry_table(&table);
    system.order_sequence = 4;
    tovrane::battle::set_running_battle(&system);
  }
  void TearDown() override {
    tovrane::battle::set_running_battle(nullptr);
    tovrane::invalidate_bt_text();
    FallsTest::TearDown();
  }
  static FldRecord Skill(std::int32_t id, std::int16_t cost) { return FldRecord(88).Set(0, id).Set<std::int16_t>(6, cost); }
  static FldRecord Art(std::int32_t id) { return FldRecord(28).Set(0, id).Set<std::uint16_t>(6, 1); }

  tovrane::data::deviltry_table_t table;
};

// The reported value is the whole part of the stored one, so 51.5 in the gauge is reported as 51.
struct GainCase {
  float dp;
  float delta;
  float stored;
  std::int32_t reported;
};

TEST_F(DpGaugeTest, GainsFollowTheBandAboveTheCurrentDp) {
  auto player = MakePlayer();
  // The fixture's maximum of 100 would hold the 120 case down; 200 leaves room for it to rise
  // above the last band.
  table.max_dp = 200;
  // The band is picked once, from the DP before the gain: 49.5 + 1 x 2 = 51.5 although the result
  // lies past 50. Above the last band the factor stays 1, so 120 becomes 125. A negative gauge
  // counts as 0 first: 0 + 5 x 2 = 10, not 6.
  for (const GainCase& c : {GainCase{10.0f, 5.0f, 20.0f, 20}, GainCase{60.0f, 5.0f, 65.0f, 65},
                            GainCase{120.0f, 5.0f, 125.0f, 125}, GainCase{49.5f, 1.0f, 51.5f, 51},
                            GainCase{-4.0f, 5.0f, 10.0f, 10}}) {
    unit::set_player_gauge(c.dp);
    const logic::dp_result_t result = logic::apply_dp_gain(*player, c.delta);
    EXPECT_TRUE(result.changed) << c.dp;
    EXPECT_EQ(unit::player_gauge(), c.stored) << c.dp;
    EXPECT_EQ(result.dp, c.reported) << c.dp;
  }
}

TEST_F(DpGaugeTest, AGainStopsExactlyAtTheMaximum) {
  auto player = MakePlayer();
  unit::set_player_gauge(90.0f);
  // From 90 the factor is 1, so the gain would reach 140 and is cut to 100.
  const logic::dp_result_t result = logic::apply_dp_gain(*player, 50.0f);
  EXPECT_EQ(unit::player_gauge(), 100.0f);
  EXPECT_EQ(result.dp, 100);
  // At the maximum nothing changes and nothing is reported.
  const logic::dp_result_t again = logic::apply_dp_gain(*player, 5.0f);
  EXPECT_FALSE(again.changed);
  EXPECT_TRUE(again.arts.empty());
  EXPECT_FALSE(logic::apply_dp_gain(*player, 0.0f).changed);
}

TEST_F(DpGaugeTest, OnlyArtsAffordableForTheFirstTimeAreAnnounced) {
  auto player = MakePlayer();
  unit::set_player_gauge(10.0f);
  const logic::dp_result_t result = logic::apply_dp_gain(*player, 5.0f);  // 10 -> 20
  // At 10 DP the 5-cost art was already affordable, and at 20 the 30-cost one still is not, so
  // only the art whose cost lies between the old and the new value is listed.
  EXPECT_EQ(result.arts, (std::vector<std::int32_t>{kArtAt20}));
  EXPECT_FALSE(player->art_scratch_busy);
}

TEST_F(DpGaugeTest, DecayBelowOneListsTheDpBoundUnits) {
  auto player = MakePlayer();
  tovrane::data::add_valet(unit_test::kTempAlly, 1);
  auto bound = MakeAlly(1, unit_test::kTempAlly);
  // The step is 1, so 0.5 would go to -0.5 and is held at 0. The DP-bound unit must be on the
  // floor, or the gauge would not move at all.
  unit::set_player_gauge(0.5f);
  const logic::dp_result_t result = logic::decay_dp(*player);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(unit::player_gauge(), 0.0f);
  EXPECT_EQ(result.dp, 0);
  ASSERT_EQ(result.units.size(), 1u);
  EXPECT_EQ(result.units[0], bound);
  // Above 1 after the step: no units listed.
  unit::set_player_gauge(5.0f);
  const logic::dp_result_t higher = logic::decay_dp(*player);
  EXPECT_EQ(unit::player_gauge(), 4.0f);
  EXPECT_TRUE(higher.units.empty());
}

TEST_F(DpGaugeTest, DecayWithoutADpBoundUnitChangesNothing) {
  auto player = MakePlayer();
  tovrane::data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  unit::set_player_gauge(5.0f);
  EXPECT_FALSE(logic::decay_dp(*player).changed);
  EXPECT_EQ(unit::player_gauge(), 5.0f);
}

TEST_F(DpGaugeTest, TheDpOrdersInBothFormsMatchTheirReference) {
  auto player = MakePlayer();
  tovrane::data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  logic::order_list orders;
  // The first push doubles 5 and goes from 10 to 20, enough for the 20-cost art. The second
  // reaches 30, the cost of another art, yet announces none because it is about the ally.
  unit::set_player_gauge(10.0f);
  logic::push_change_dp(*player, orders, 5.0f, nullptr);    // announces the art, flashes the chain
  logic::push_change_dp(*player, orders, 5.0f, ally);       // about the pair, no art
  logic::make_change_dp(orders, *player, -3, nullptr);      // never below 0
  tovrane::battle::act::action_t action;
  // The pushes above moved the gauge, so it is set again to keep the suborder half of the dump
  // independent of them.
  unit::set_player_gauge(10.0f);
  logic::push_show_dp_so(action, system, 5);
  logic::push_show_dp_so(action, system, 0);                // unchanged: nothing
  const std::string dump = order_dump::dump_orders(orders) + "--\n" + order_dump::dump_suborders(action);
  ExpectReference(dump, "dp_orders.txt");
  EXPECT_NE(dump.find("\"[ff80ff]Hellfire[] is ready\""), std::string::npos) << dump;
}

}  // namespace dp_gauge_test

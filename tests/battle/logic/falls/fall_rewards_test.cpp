// The experience a fallen enemy is worth, its share among the player and the valets with the
// level reports, the youriki of a fall and the money an enemy carried.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>

#include "battle/logic/falls/falls_fixture.h"
#include "data/progress/valet_levels.h"
#include "data/progress/youriki.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace fall_rewards_test {

using falls_test::FallsTest;
namespace logic = tovrane::battle::logic;
namespace data = tovrane::data;

// ---- The worth of a fallen enemy ----

struct WorthCase {
  const char* name;
  // The enemy's kind selects its base worth and halving, the level is compared with the base
  // level, and the dungeon mode picks the factor. Mode 0 applies no factor.
  std::int32_t kind;
  std::int32_t level;
  std::int32_t dungeon_mode;
  double expected;
};

class FallWorthTest : public FallsTest, public ::testing::WithParamInterface<WorthCase> {};

TEST_P(FallWorthTest, WorthFollowsTheLevelDifferenceHalvingAndDungeon) {
  const WorthCase& c = GetParam();
  // Both factors are configured for every case, so only the floor mode decides which one applies:
  // worth 4 becomes 4 x 2 = 8 in mode 1 and 4 x 3 = 12 in mode 3.
  Config({{165, 2.0}, {166, 3.0}});
  system.floor_mode.mode = c.dungeon_mode;
  auto enemy = MakeEnemy(c.level, c.kind);
  EXPECT_EQ(logic::exp_of_fallen(*enemy), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallWorthTest,
    ::testing::Values(
        // Base level 4: a reward level up to 5 is worth |v| + 1.
        WorthCase{"one above the base", falls_test::kWorth3, 5, 0, 4.0},
        WorthCase{"below the base", falls_test::kWorth3, 1, 0, 4.0},
        WorthCase{"a negative worth is at least 1", falls_test::kWorthMinus3, 5, 0, 1.0},
        WorthCase{"halving 2 divides by four", falls_test::kHalved, 5, 0, 2.0},
        WorthCase{"halving never below 1", falls_test::kHalvedSmall, 5, 0, 1.0},
        WorthCase{"NaN worth is nothing", falls_test::kNaNWorth, 5, 0, 0.0},
        // d = 6: ceil(6 x 10 x 0.04 + 10 + the last row's 0.5) = 13.
        WorthCase{"a larger difference reads the last row", falls_test::kWorth10, 10, 0, 13.0},
        WorthCase{"the first dungeons' factor", falls_test::kWorth3, 5, 1, 8.0},
        WorthCase{"the third dungeon's factor", falls_test::kWorth3, 5, 3, 12.0}),
    [](const ::testing::TestParamInfo<WorthCase>& info) {
      // Test names may hold only letters, digits and underscores, so spaces and other signs are
      // replaced. The cast is needed because std::isalnum is undefined for negative char values.
      // Two names that differ only in replaced signs would collide.
      std::string name = info.param.name;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(FallsTest, NoExperienceDifficultyAndNonEnemiesAreWorthNothing) {
  auto enemy = MakeEnemy(5, falls_test::kWorth3);
  difficulty.set_field<std::uint8_t>(192, 0x40);
  EXPECT_EQ(logic::exp_of_fallen(*enemy), 0.0);
  // The bit is cleared again so that the ally's 0 comes from its not being an enemy and not from
  // the difficulty.
  difficulty.set_field<std::uint8_t>(192, 0);
  auto ally = MakeAlly(1);
  EXPECT_EQ(logic::exp_of_fallen(*ally), 0.0);
}

TEST_F(FallsTest, ABossReadsTheBossTableOfBaseLevels) {
  // Boss base level 6: reward level 7 is still at most one above it, so |10| + 1.
  auto boss = MakeEnemy(7, falls_test::kWorth10, 0x200);
  EXPECT_EQ(logic::exp_of_fallen(*boss), 11.0);
  // The same kind and level without the 0x200 flag uses base level 4, so the difference is 3 and
  // the worth follows the formula instead of the flat rule.
  auto plain = MakeEnemy(7, falls_test::kWorth10);
  // d = 3 on the ordinary table: ceil(3 x 10 x 0.04 + 10 + row 3's 0) = 12.
  EXPECT_EQ(logic::exp_of_fallen(*plain), 12.0);
}

// ---- Shares and level reports ----

TEST_F(FallsTest, DefaultSharesOfAWorthOfThreeGiveOneEach) {
  auto player = MakePlayer();
  data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  // Without a killer each side gets half: 3 x 0.5 = 1.5, of which the whole part, 1, is credited.
  // The player is reported before the valets, and the order of the report strings depends on it.
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 3.0);
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 10 1", "exp 20 1"}));
  EXPECT_EQ(data::player_record().exp, 1);
  EXPECT_EQ(data::valet_record(unit_test::kAlly)->level.exp, 1);
  // A gain that passes the valet's best experience raises the best along with it.
  EXPECT_EQ(data::valet_best_exp(unit_test::kAlly), 1);
}

TEST_F(FallsTest, TheKillersSideTakesTheKillerShare) {
  Config({{21, 2.0}});
  auto player = MakePlayer();
  data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  // With the player as killer its share is the configured 2.0, so it gets 3 x 2 = 6, while the
  // ally keeps the default share and gets 1.
  logic::award_exp(system, player.get(), *enemy, RecordingSinks(), 3.0);
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 10 6", "exp 20 1"}));
}

TEST_F(FallsTest, ABossGivesTheFullWorthToEach) {
  auto player = MakePlayer();
  data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  auto boss = MakeEnemy(1, falls_test::kWorth3, 0x200);
  logic::award_exp(system, nullptr, *boss, RecordingSinks(), 3.0);
  // The boss worth is not divided: both get 3 where an ordinary enemy would give 1 each.
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 10 3", "exp 20 3"}));
}

TEST_F(FallsTest, AnAbsentValetOverItsBestStillGainsOne) {
  data::add_valet(falls_test::kSecondAlly, 1);
  // The experience is written straight into the record, which puts it above the recorded best.
  // Moving toward the best would then lower it, so the gain is held at 1 at least: 50 becomes 51.
  data::valet_record_mut(falls_test::kSecondAlly)->level.exp = 50;
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 3.0);
  EXPECT_EQ(data::valet_record(falls_test::kSecondAlly)->level.exp, 51);
  EXPECT_TRUE(reports.empty());  // no sink for a valet off the floor, no player
}

TEST_F(FallsTest, AnAbsentValetMovesTowardItsBestPlusTheAllowance) {
  data::add_valet(falls_test::kSecondAlly, 1);
  data::raise_unit_best_exp(falls_test::kSecondAlly, 40);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  // Worth 20: the valet share and the allowance are 10 each; min(0 + 10, 40 + 10) = 10.
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 20.0);
  EXPECT_EQ(data::valet_record(falls_test::kSecondAlly)->level.exp, 10);
  // Level 2 begins at 10 experience, so the gain lands exactly on the threshold and already counts
  // as the new level.
  EXPECT_EQ(data::valet_record(falls_test::kSecondAlly)->level.level, 2);
}

TEST_F(FallsTest, OnlyTheFirstLevelReportOfAFallIsFirst) {
  auto player = MakePlayer();
  data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 40.0);
  // Half of 40 is 20 for each, past the 10 needed for level 2 but short of the 30 for level 3.
  // Both rise one level, and only the player, who is handled first, is marked as first.
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 10 20", "level 10 2 1 first", "exp 20 20", "level 20 2 1 later"}));
}

TEST_F(FallsTest, AnAbsentValetsLevelChangeUsesUpTheFirstReport) {
  // Kind 20 is off the floor and rises first; the present kind 22 then reports "later".
  data::add_valet(unit_test::kAlly, 1);
  data::add_valet(falls_test::kSecondAlly, 1);
  // Only this valet is placed on the floor; the other has a record and no unit, so its rise
  // changes the record without reaching a sink.
  auto second = Enter<tovrane::battle::unit::valet_unit_t>(Record(falls_test::kSecondAlly, 0x02, {3, 5}), 2, false, 0);
  system.add_ally(2, second);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 40.0);
  EXPECT_EQ(data::valet_record(unit_test::kAlly)->level.level, 2);
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 22 20", "level 22 2 1 later"}));
}

TEST_F(FallsTest, APlayerBelowOneHpReceivesNothingButTheValetsDo) {
  auto player = MakePlayer();
  // The limit is one whole hit point and not zero, so a player at 0.5 already counts as fallen.
  PlayerStatus().hp = 0.5;
  data::add_valet(unit_test::kAlly, 1);
  auto ally = MakeAlly(1);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 3.0);
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 20 1"}));
}

TEST_F(FallsTest, ThePlayerAtTheCapIsToldTheExperienceOnly) {
  Config({{6, 3}});
  // Value 6 of the configuration is the level cap. The record starts at that cap with the
  // experience at which level 3 begins.
  data::lazy_change(data::game_tables().player_record) = {3, 3, 30};
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 100.0);
  // The report still names the full share, 50, although the record keeps its 30.
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 10 50"}));
  EXPECT_EQ(data::player_record(), (data::level_state_t{3, 3, 30}));
}

TEST_F(FallsTest, ReachingTheCapSnapsTheExperience) {
  Config({{6, 3}});
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_exp(system, nullptr, *enemy, RecordingSinks(), 200.0);
  // The share of 100 would run far past level 3, but the stored experience is set to that level's
  // start, 30. The report below still gives the whole 100.
  EXPECT_EQ(data::player_record(), (data::level_state_t{3, 3, 30}));
  EXPECT_EQ(reports, (std::vector<std::string>{"exp 10 100", "level 10 2 1 first"}));
}

// ---- Youriki ----

TEST_F(FallsTest, ABossGivesYourikiToEveryValetKindThatIsNotDpBound) {
  Config({{197, 2}, {198, 1}, {199, 50}});
  // Neither valet is on the floor: for a boss, having a record is enough. The DP-bound kind has
  // one too and still receives nothing.
  data::add_valet(unit_test::kAlly, 1);
  data::add_valet(unit_test::kTempAlly, 1);
  BossFallsLeaveYouriki();
  auto boss = MakeEnemy(1, falls_test::kWorth3, 0x200);
  logic::award_youriki(system, *boss, false, RecordingSinks());
  EXPECT_EQ(reports, (std::vector<std::string>{"youriki 20 10"}));
  EXPECT_EQ(data::valet_youriki(unit_test::kAlly), 10);
  EXPECT_EQ(data::valet_youriki(unit_test::kTempAlly), 0);
}

// A configuration asking for two billion tries per fall is bounded by the youriki limit (50
// here): more tries could not raise a valet's youriki past it.
TEST_F(FallsTest, TheTriesOfAFallAreBoundedByTheYourikiLimit) {
  // Looping over the configured number of tries would take two billion rounds here, so the bound
  // also keeps the test from hanging.
  Config({{197, INT_MAX}, {198, 1}, {199, 50}});
  data::add_valet(unit_test::kAlly, 1);
  BossFallsLeaveYouriki();
  auto boss = MakeEnemy(1, falls_test::kWorth3, 0x200);
  logic::award_youriki(system, *boss, false, RecordingSinks());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(data::valet_youriki(unit_test::kAlly), 50);
}

TEST_F(FallsTest, AnOrdinaryFoeGivesYourikiToTheLivingChain) {
  Config({{198, 1}, {199, 50}});
  data::add_valet(unit_test::kAlly, 1);
  // Unlike with a boss, the valet has to be present on the floor to receive youriki from an
  // ordinary enemy.
  auto ally = MakeAlly(1);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  tovrane::info::floorinf_t chances{};
  chances.set_field<std::uint8_t>(80, 100);  // an ordinary fall always leaves youriki
  // The system keeps only the address of this local record, so it must stay alive until the award
  // has run.
  system.reference_floors.drop = &chances;
  logic::award_youriki(system, *enemy, false, RecordingSinks());
  EXPECT_EQ(reports, (std::vector<std::string>{"youriki 20 1"}));  // no stage rank record: 1
  EXPECT_EQ(data::valet_youriki(unit_test::kAlly), 1);
}

TEST_F(FallsTest, NoActiveValetMeansNoYourikiFromAnOrdinaryFoe) {
  Config({{198, 1}, {199, 50}});
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::award_youriki(system, *enemy, false, RecordingSinks());
  EXPECT_TRUE(reports.empty());
}

// ---- Money ----

TEST_F(FallsTest, MoneyStopsExactlyAtTheCap) {
  data::set_ivalue(logic::money_variable, 99999990);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  enemy->add_stock(100);
  // Only 9 fits under the cap, and the report names what was added, not the 100 carried. The
  // remaining 91 is lost, since the enemy's stock is emptied all the same.
  logic::drop_carried_money(*enemy, RecordingSinks());
  EXPECT_EQ(data::get_signed(logic::money_variable), 99999999);
  EXPECT_EQ(reports, (std::vector<std::string>{"money 9"}));
  EXPECT_EQ(enemy->take_all_stock(), 0);  // taken out
}

TEST_F(FallsTest, AFullPurseNearTheCapDoesNotOverflow) {
  data::set_ivalue(logic::money_variable, 99999000);
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  // The plain sum, 99999000 + 2147483647, does not fit in 32 bits. The amount has to be limited to
  // the room left, 999, before or without such an addition.
  enemy->add_stock(INT_MAX);
  logic::drop_carried_money(*enemy, RecordingSinks());
  EXPECT_EQ(data::get_signed(logic::money_variable), 99999999);
  EXPECT_EQ(reports, (std::vector<std::string>{"money 999"}));
}

TEST_F(FallsTest, NothingCarriedOrAFullCapAddsNothing) {
  auto enemy = MakeEnemy(1, falls_test::kWorth3);
  logic::drop_carried_money(*enemy, RecordingSinks());
  // The purse is filled only after the first call, so the two calls cover separate reasons for
  // adding nothing: an enemy without money, then a purse without room. One empty report list
  // answers for both.
  data::set_ivalue(logic::money_variable, 99999999);
  enemy->add_stock(5);
  logic::drop_carried_money(*enemy, RecordingSinks());
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(data::get_signed(logic::money_variable), 99999999);
}

}  // namespace fall_rewards_test

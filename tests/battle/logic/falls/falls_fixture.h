// A small party for the fall tests: the player, valets of three kinds (one of them DP-bound) and
// enemies whose master records carry a base experience and a halving count, a difficulty record
// of the test's own, and the recording sinks of a fall's rewards.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/falls/dp_gauge.h"
#include "battle/logic/falls/fall_rewards.h"
#include "battle/unit/party_fixture.h"
#include "data/info/floor_records.h"
#include "data/progress/deviltry_table.h"
#include "data/progress/valet_table.h"

namespace falls_test {

namespace logic = tovrane::battle::logic;
using test_support::FldRecord;

enum : std::int32_t {
  kSecondAlly = 22,     // a second valet kind that takes part
  kWorth3 = 40,         // base experience 3
  kWorthMinus3 = 41,    // base experience -3
  kHalved = 42,         // base experience 7, halving count 2
  kHalvedSmall = 43,    // base experience 1, halving count 2
  kNaNWorth = 44,       // base experience NaN
  kWorth10 = 45,        // base experience 10
};

class FallsTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    logic::test::reset_fall_reward_config();
    logic::test::reset_dp_decay_step();
    auto enemy = [](std::int32_t id, float worth, std::int8_t halvings) {
      return UnitRecord(id, 100.0f).Set(60, worth).Set<std::int8_t>(32, halvings);
    };
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kTempAlly, 80.0f).Set<std::uint8_t>(73, 0x04), UnitRecord(kSecondAlly, 80.0f),
        UnitRecord(unit_test::kEnemy, 100.0f), enemy(kWorth3, 3.0f, 0), enemy(kWorthMinus3, -3.0f, 0),
        enemy(kHalved, 7.0f, 2), enemy(kHalvedSmall, 1.0f, 2), enemy(kNaNWorth, std::nanf(""), 0),
        enemy(kWorth10, 10.0f, 0)}));
    // Levels 1-5 start at 0, 10, 30, 60 and 100 experience; row 5's level bonus is 0.5.
    WriteTable("btLevel", test_support::Fld1(12, {Level(0), Level(0), Level(10), Level(30), Level(60),
                                                  Level(100).Set(0, 0.5)}));
    // Floors up to 9 have base level 4 (boss table: 6).
    difficulty.set_field<float>(20, 1.0f);
    difficulty.set_field<std::int16_t>(28, 9);
    difficulty.set_field<std::int16_t>(30, 4);
    difficulty.set_field<std::int16_t>(52, 9);
    difficulty.set_field<std::int16_t>(54, 6);
    system.difficulty = &difficulty;
    system.floor_mode.layout_key = 3;
    Config({});
  }
  void TearDown() override {
    logic::test::reset_fall_reward_config();
    logic::test::reset_dp_decay_step();
    tovrane::data::test::set_deviltry_table(nullptr);
    system.difficulty = &tovrane::info::default_difficulty();
    PartyTest::TearDown();
  }

  // The sinks record what they are told, one line each.
  logic::fall_reward_sinks_t RecordingSinks() {
    logic::fall_reward_sinks_t sinks;
    sinks.exp = [this](tovrane::battle::unit::unit_t& receiver, tovrane::battle::unit::unit_t&, std::int32_t amount) {
      reports.push_back("exp " + std::to_string(receiver.base_info->id()) + " " + std::to_string(amount));
    };
    sinks.level = [this](tovrane::battle::unit::unit_t& receiver, tovrane::battle::unit::unit_t&,
                         const tovrane::info::level_result_t& result, std::int32_t old_level, bool first) {
      reports.push_back("level " + std::to_string(receiver.base_info->id()) + " " + std::to_string(result.kind) + " " +
                        std::to_string(old_level) + (first ? " first" : " later"));
    };
    sinks.youriki = [this](std::int32_t kind, tovrane::battle::unit::unit_t&, std::int32_t amount) {
      reports.push_back("youriki " + std::to_string(kind) + " " + std::to_string(amount));
    };
    sinks.money = [this](tovrane::battle::unit::unit_t&, std::int32_t amount) {
      reports.push_back("money " + std::to_string(amount));
    };
    return sinks;
  }

  // The dump equals its reference under tests/data/battle/logic/falls/ (ZERIN_UPDATE_GOLDEN=1
  // writes it) and holds no order the dumper does not know.
  static void ExpectReference(const std::string& dump, const char* file) {
    const std::string path = std::string(ZERIN_TEST_DATA) + "/battle/logic/falls/" + file;
    if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
      std::ofstream(path, std::ios::binary) << dump;
    }
    std::ifstream golden(path, std::ios::binary);
    ASSERT_TRUE(golden.good()) << path;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), dump);
    EXPECT_EQ(dump.find("unknown"), std::string::npos) << dump;
  }

  // The stage rank record (youriki 3 a try, 5 for a boss) as the reward and drop reference, and a
  // boss-class fall that always leaves youriki.
  void BossFallsLeaveYouriki() {
    stage_rank.set_field<std::int8_t>(84, 3);
    stage_rank.set_field<std::int8_t>(85, 5);
    system.reference_floors.reward = &stage_rank;
    system.reference_floors.drop = &stage_rank;
    difficulty.set_field<std::uint8_t>(190, 100);
  }

  tovrane::info::difficultyinf_t difficulty{};
  tovrane::info::floorinf_t stage_rank{};
  std::vector<std::string> reports;
};

}  // namespace falls_test

// The floor's turn limit: the miasma stages the elapsed turns reach, the silent test of a
// restore and the rest floor that never advances.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/system/floor_keys.h"
#include "battle/unit/party_fixture.h"

namespace {

// Drives the limit through configuration values and two turn counters. Key 53 holds the number of
// stages, and their thresholds follow from key 54 at every third key.
class TurnLimit : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    // Three stages at 10, 20 and 30 turns.
    Config({{53, 3}, {54, 10}, {57, 20}, {60, 30}});
  }
  // The elapsed turns are ex less tw, so 12 means 112 - 100. The stage and the next threshold stay
  // in the system between calls, so successive calls act like later turns on one floor.
  void CheckAt(std::uint32_t elapsed, bool silent = false) {
    system.tw = 100;
    system.ex = 100 + elapsed;
    system.check_turn_limit(silent);
  }
};

// Stages count from 0, with -1 before the first. A threshold counts as reached when the turns
// equal it: 29 stays in stage 1 and 30 enters stage 2.
TEST_F(TurnLimit, EachTestEntersTheStageItsTurnsReach) {
  CheckAt(5);
  EXPECT_EQ(system.miasma_stage, -1);
  EXPECT_EQ(system.miasma_next, 10u);
  EXPECT_EQ(system.ex_mark, system.ex);
  CheckAt(12);
  EXPECT_EQ(system.miasma_stage, 0);
  EXPECT_EQ(system.miasma_passed, 12u);
  CheckAt(25);
  EXPECT_EQ(system.miasma_stage, 1);
  EXPECT_FALSE(system.miasma_last);
  CheckAt(29);
  EXPECT_EQ(system.miasma_stage, 1);
  EXPECT_EQ(system.miasma_next, 30u);
  CheckAt(30);
  EXPECT_EQ(system.miasma_stage, 2);
  EXPECT_TRUE(system.miasma_last);
}

// 25 turns pass the thresholds 10 and 20 in a single test, so the stage goes from -1 straight to
// 1.
TEST_F(TurnLimit, AFirstTestAtTwentyFiveEntersStageOne) {
  CheckAt(25);
  EXPECT_EQ(system.miasma_stage, 1);
  EXPECT_EQ(system.miasma_next, 0u) << "recomputed by the next test";
  CheckAt(30);
  EXPECT_EQ(system.miasma_stage, 2);
  EXPECT_TRUE(system.miasma_last);
  CheckAt(60);
  EXPECT_EQ(system.miasma_stage, 2);
  // Past the last stage no threshold is left, and the marker value for that takes its place.
  EXPECT_EQ(system.miasma_next, tovrane::battle::system_t::no_miasma_threshold);
}

TEST_F(TurnLimit, ASilentTestAfterARestoreEntersTheStageReached) {
  CheckAt(35, true);
  EXPECT_EQ(system.miasma_stage, 2);
  EXPECT_TRUE(system.miasma_last);
  EXPECT_EQ(system.miasma_passed, 35u);
}

TEST_F(TurnLimit, ARestFloorNeverAdvances) {
  system.floor_mode.layout_key = tovrane::battle::with_floor_type(5, tovrane::battle::floor_rest);
  CheckAt(35);
  EXPECT_EQ(system.miasma_stage, -1);
  // The mark of the last test moves on although 35 turns, past all three thresholds, change no
  // stage.
  EXPECT_EQ(system.ex_mark, system.ex);
}

TEST_F(TurnLimit, WithoutStagesOrThresholdsNothingOrEverythingHasPassed) {
  Config({});
  CheckAt(1000);
  EXPECT_EQ(system.miasma_stage, -1);
  EXPECT_EQ(system.miasma_next, tovrane::battle::system_t::no_miasma_threshold);
  Config({{53, 2}});
  // The first half left the "no threshold" value here; 0 makes the next test work the threshold
  // out again from the new configuration.
  system.miasma_next = 0;
  CheckAt(0);
  EXPECT_EQ(system.miasma_stage, -1) << "thresholds of 0 count as passed";
}

// A stage count far past the configuration's end counts only the stages it holds thresholds for.
TEST_F(TurnLimit, AHugeStageCountCountsTheStagesTheConfigurationHolds) {
  // Only the threshold at key 54 exists, so 12 turns enter stage 0 and that stage is already the
  // last.
  Config({{53, 2147483647}, {54, 10}});
  CheckAt(12);
  EXPECT_EQ(system.miasma_stage, 0);
  EXPECT_TRUE(system.miasma_last);
}

}  // namespace

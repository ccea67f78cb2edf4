// Valet levels: the valet cap from the configuration, level and experience changes of one
// record under a seeded random sequence, the experience still needed and the best level.
#include "data/progress/valet_levels.h"

#include <climits>
#include <random>

#include "data/progress/progress_fixture.h"

namespace valet_levels_test {

using namespace tovrane::data;

namespace {

using tovrane::info::level_result_t;
using progress_test::ProgressTest;
using progress_test::Unit;

class ValetLevels : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteThreeLevels();
    WriteUnits({Unit(3, 1)});
  }
  // Calling this again returns the same valet unreset, since making an existing id changes
  // nothing. Tests write straight into the returned record to set up states that the level
  // functions might not produce.
  valet_record_t& Valet() {
    valet_table_emplace(3, 1);
    return *valet_record_mut(3);
  }
};

TEST_F(ValetLevels, TheCapIsEntry7ElseEntry8Else99AndIsKept) {
  WriteConfigEntries(9, {{7, 40}, {8, 50}});
  EXPECT_EQ(valet_max_level(), 40);
  // An empty cell in entry 7 must fall through to entry 8 instead of counting as a cap of 0.
  WriteConfigEntries(9, {{7, std::nullopt}, {8, 50}});
  tovrane::btconfig_unload();
  EXPECT_EQ(valet_max_level(), 40) << "kept for the run";
  // Two things are kept apart here: the configuration that was read and the cap taken from it.
  // Unloading the configuration drops the first but not the second, so both must be cleared before
  // a new cap shows.
  test::reset_valet_max_level();
  EXPECT_EQ(valet_max_level(), 50) << "entry 7 empty";
  // Seven entries end at index 6, so neither entry 7 nor entry 8 exists.
  WriteConfigEntries(7, {});
  tovrane::btconfig_unload();
  test::reset_valet_max_level();
  EXPECT_EQ(valet_max_level(), 99) << "neither entry";
}

TEST_F(ValetLevels, ExperienceAddedAtTheCapKeepsTheLevelAndPassesTheThreshold) {
  WriteConfigEntries(9, {{7, std::nullopt}, {8, 2}});
  valet_record_t& valet = Valet();
  // The result holds a code, the old best level and the new best level. Experience 15 lies in
  // level 2's range of 10 to 29, so level and best level both rise from 1 to 2.
  EXPECT_EQ(add_valet_record_exp(valet, 15), (level_result_t{2, 1, 2}));
  EXPECT_EQ(valet.level, (level_state_t{2, 2, 15}));
  EXPECT_EQ(add_valet_record_exp(valet, 25), (level_result_t{}));
  EXPECT_EQ(valet.level, (level_state_t{2, 2, 40})) << "past level 3's start, still level 2";
  EXPECT_EQ(valet_remaining_exp(3), 0) << "at the cap";
  EXPECT_EQ(add_valet_record_exp(valet, INT_MAX), (level_result_t{}));
  EXPECT_EQ(valet.level.exp, INT_MAX) << "held in range, not wrapped";
  // INT_MAX plus INT_MIN is -1, which is held at 0. The level drops back to 1 while the best level
  // stays 2, and the code -1 reports the fall.
  EXPECT_EQ(add_valet_record_exp(valet, INT_MIN), (level_result_t{-1, 2, 2}));
  EXPECT_EQ(valet.level, (level_state_t{1, 2, 0}));
}

TEST_F(ValetLevels, RemainingExperienceUpToTheLastRow) {
  EXPECT_EQ(valet_remaining_exp(3), 0) << "absent";
  valet_record_t& valet = Valet();
  valet.level.exp = 4;
  // Level 2 starts at 10, so 10 - 4 = 6 is still needed.
  EXPECT_EQ(valet_remaining_exp(3), 6);
  valet.level = {2, 2, 35};
  EXPECT_EQ(valet_remaining_exp(3), 0) << "never below 0";
  // Level 3 starts at 30, and 30 - INT_MIN does not fit in 32 bits, so the answer is held at
  // INT_MAX.
  valet.level = {2, 2, INT_MIN};
  EXPECT_EQ(valet_remaining_exp(3), INT_MAX) << "a stored negative experience does not wrap";
  valet.level = {3, 3, 30};
  EXPECT_EQ(valet_remaining_exp(3), 0) << "past the last row";
}

TEST_F(ValetLevels, AssigningAStateReportsTheChange) {
  valet_record_t& valet = Valet();
  valet.level = {2, 3, 10};
  // The codes are 2 when the best level rose, 1 when just the level rose, -1 when the level fell
  // and 0 for no change. A risen best level comes first: going from level 3 to 1 while the best
  // goes from 5 to 6 still reports 2.
  EXPECT_EQ(assign_level_state(valet, {3, 3, 30}), (level_result_t{1, 3, 3}));
  EXPECT_EQ(assign_level_state(valet, {3, 5, 30}), (level_result_t{2, 3, 5})) << "the best level alone rose";
  EXPECT_EQ(assign_level_state(valet, {3, 5, 35}), (level_result_t{}));
  EXPECT_EQ(assign_level_state(valet, {1, 6, 0}), (level_result_t{2, 5, 6}));
  EXPECT_EQ(assign_level_state(valet, {0, 6, 0}), (level_result_t{-1, 6, 6}));
  EXPECT_EQ(valet.level, (level_state_t{0, 6, 0}));
}

TEST_F(ValetLevels, BestExperienceAndBestLevel) {
  valet_record_t& valet = Valet();
  EXPECT_EQ(valet_best_level(3), 1);
  EXPECT_EQ(valet_best_level(4), 0) << "absent";
  valet.level = {1, 1, 12};
  raise_valet_best_exp(3);
  EXPECT_EQ(valet_best_exp(3), 12);
  // The best level comes from the best experience here: 12 is past level 2's start at 10, although
  // the record itself still says 1.
  EXPECT_EQ(valet_best_level(3), 2);
  valet.level = {1, 1, 0};
  raise_best_exp(valet);
  EXPECT_FALSE(game_tables().valet_best_exp.table.contains(0)) << "experience 0 stores nothing";
  EXPECT_EQ(valet_best_exp(3), 12) << "never lowered";
  valet.level = {3, 3, 40};
  EXPECT_EQ(best_level(valet), 3) << "the best experience is lower: the current level";
}

// Any order of level and experience changes keeps the best level and the level's range.
TEST_F(ValetLevels, SeededSequenceKeepsBestLevelAndRange) {
  WriteConfigEntries(9, {{7, std::nullopt}, {8, 5}});
  valet_record_t& valet = Valet();
  // The fixed seed repeats the same draws from run to run, so the step number in a failure message
  // can be reached again.
  std::mt19937 draw(20261214);
  const auto pick = [&draw](std::int32_t low, std::int32_t high) {
    // Both ends are included: pick(-2, 8) takes the remainder by 11 and adds it to -2.
    return low + static_cast<std::int32_t>(draw() % static_cast<std::uint32_t>(high - low + 1));
  };
  for (int step = 0; step < 2000; ++step) {
    // This must be a copy, because the step below changes valet.level in place.
    const level_state_t before = valet.level;
    switch (pick(0, 3)) {
      case 0: set_level_exp(valet.level, pick(-50, 80), valet_max_level()); break;
      case 1: add_valet_record_exp(valet, pick(-60, 60)); break;
      case 2: set_valet_record_level(valet, pick(-2, 8), pick(0, 1) != 0); break;
      default: normalize_valet_exp(valet, pick(0, 1) != 0); break;
    }
    const level_state_t& after = valet.level;
    ASSERT_GE(after.best_level, before.best_level) << "step " << step;
    ASSERT_GE(after.best_level, after.level) << "step " << step;
    // The experience is checked just after a change of level. Without one it may lie past the next
    // threshold, as it does when experience is added at the cap.
    if (after.level != before.level) {
      const std::int32_t low = tovrane::info::level_table_exp(after.level);
      // A level runs up to one below the next level's start, 10 to 29 for level 2. The larger of
      // the two is taken so that the range does not turn upside down where no higher start
      // follows.
      const std::int32_t high = std::max(low, tovrane::info::level_table_exp(after.level + 1) - 1);
      ASSERT_GE(after.exp, low) << "step " << step;
      ASSERT_LE(after.exp, high) << "step " << step;
    }
  }
}

}  // namespace

}  // namespace valet_levels_test

// The level rules on a level table whose rows 1-3 begin at 0, 10 and 30: the level of an
// experience, normalising, the reports of level changes and a level state made at a level.
#include "data/progress/level_rules.h"

#include <climits>
#include <string>

#include "data/progress/progress_fixture.h"
#include "support/test_names.h"

namespace level_rules_test {

using namespace tovrane::data;

namespace {

using tovrane::info::level_result_t;
using progress_test::ProgressTest;

// In the tests below a level_state_t reads {level, best level, experience}. A level_result_t reads
// {kind, best level before, best level after}, with kind -1 for a fall, 1 for a rise up to the old
// best and 2 for a new best; an unchanged level reports zeros.
class LevelRules : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteThreeLevels();
  }
};

// The last row has no upper end, so even INT_MAX stays at level 3.
TEST_F(LevelRules, TheLevelOfAnExperienceIsTheLastRowItReaches) {
  EXPECT_EQ(level_for_exp(0), 1);
  EXPECT_EQ(level_for_exp(9), 1);
  EXPECT_EQ(level_for_exp(10), 2);
  EXPECT_EQ(level_for_exp(29), 2);
  EXPECT_EQ(level_for_exp(INT_MAX), 3);
  EXPECT_EQ(level_for_exp(-5), 1) << "at least 1";
}

// A level runs from its own start to one below the next start, so level 2 is 10 to 29 and 50 is
// cut to 29. A level without a row starts at INT_MAX, which leaves level 7 that single value.
TEST_F(LevelRules, NormalisingClampsIntoTheLevelsRangeAndRaisesTheBestLevel) {
  level_state_t state{2, 2, 50};
  normalize_level_exp(state, false);
  EXPECT_EQ(state, (level_state_t{2, 2, 29}));
  state = {3, 1, 5};
  normalize_level_exp(state, false);
  EXPECT_EQ(state, (level_state_t{3, 3, 30}));
  state = {2, 2, 25};
  normalize_level_exp(state, true);
  EXPECT_EQ(state.exp, 10) << "a reset starts the level";
  state = {7, 7, 3};
  normalize_level_exp(state, false);
  EXPECT_EQ(state.exp, INT_MAX) << "past the table the range is its start alone";
  // Computing the next level as INT_MAX + 1 would overflow; the level has to stay at its own start
  // instead.
  state = {INT_MAX, 1, 3};
  normalize_level_exp(state, false);
  EXPECT_EQ(state, (level_state_t{INT_MAX, INT_MAX, INT_MAX})) << "the next level of INT_MAX does not wrap";
}

struct ChangeCase {
  std::string name;
  level_state_t before;
  std::int32_t level;
  bool reset;
  level_state_t after;
  level_result_t report;
};

class LevelChanges : public LevelRules, public testing::WithParamInterface<ChangeCase> {};

// The 99 is the maximum level for these cases; a higher request is cut to it before the report is
// made.
TEST_P(LevelChanges, ReportAndState) {
  const ChangeCase& c = GetParam();
  level_state_t state = c.before;
  EXPECT_EQ(compute_level_result(state, c.level, 99, c.reset), c.report);
  EXPECT_EQ(state, c.after);
}

// Falling to level 3 gives INT_MAX - 1, one below the start of the missing row 4. Asking for level
// 0 sets the experience to 0, where clamping 35 into level 1 would give 9. The request for -4 ends
// at level 1 as before, so the report is zeros although the experience 7 is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelChanges,
    testing::Values(ChangeCase{"5 to 3 with best 5 falls", {5, 5, INT_MAX}, 3, false, {3, 5, INT_MAX - 1}, {-1, 5, 5}},
                    ChangeCase{"3 to 6 with best 5 is a new best", {3, 5, 30}, 6, false, {6, 6, INT_MAX}, {2, 5, 6}},
                    ChangeCase{"a rise below the best is kind 1", {1, 3, 4}, 2, false, {2, 3, 10}, {1, 3, 3}},
                    ChangeCase{"level 0 is level 1 without normalising", {3, 3, 35}, 0, false, {1, 3, 0}, {-1, 3, 3}},
                    ChangeCase{"negative level", {1, 1, 7}, -4, false, {1, 1, 0}, {0, 0, 0}},
                    ChangeCase{"cut to the maximum", {1, 1, 0}, 500, false, {99, 99, INT_MAX}, {2, 1, 99}},
                    ChangeCase{"equal level keeps experience past the range", {2, 2, 50}, 2, false, {2, 2, 50},
                               {0, 0, 0}},
                    ChangeCase{"equal level with reset", {2, 2, 50}, 2, true, {2, 2, 10}, {0, 0, 0}},
                    ChangeCase{"a new level with reset starts it", {1, 1, 5}, 3, true, {3, 3, 30}, {2, 1, 3}}),
    test_support::ByName());

// The state is carried from one call to the next, so the order matters: the best level 3 from the
// first call is what makes the last rise, from 1 to 2, kind 1 and not 2.
TEST_F(LevelRules, SettingExperienceMovesTheLevelBothWays) {
  level_state_t state{1, 1, 0};
  EXPECT_EQ(set_level_exp(state, 35, 99), (level_result_t{2, 1, 3}));
  EXPECT_EQ(state, (level_state_t{3, 3, 35})) << "no reset: the experience stays as set";
  EXPECT_EQ(set_level_exp(state, 12, 99), (level_result_t{-1, 3, 3}));
  EXPECT_EQ(state, (level_state_t{2, 3, 12}));
  EXPECT_EQ(set_level_exp(state, -8, 99), (level_result_t{-1, 3, 3}));
  EXPECT_EQ(state, (level_state_t{1, 3, 0}));
  // 40 would be level 3, but the cap of 2 holds it back and the experience is cut to the top of
  // level 2.
  EXPECT_EQ(set_level_exp(state, 40, 2), (level_result_t{1, 3, 3}));
  EXPECT_EQ(state, (level_state_t{2, 3, 29})) << "cut to the cap: the level changed, so it is clamped";
}

// Runs on ProgressTest directly because it writes its own, longer table. Row 5 starts at 40, which
// becomes the experience of a state made at level 5.
TEST_F(ProgressTest, ALevelStateAtALevelStartsThereCappedAt32767) {
  WriteLevels({0, 0, 10, 20, 30, 40, 50});
  EXPECT_EQ(level_state_at(0), (level_state_t{1, 1, 0})) << "below 1: level 1";
  EXPECT_EQ(level_state_at(5), (level_state_t{5, 5, 40}));
  // Level 40000 has no row; the limit on the level applies whether or not the table reaches that
  // far.
  const level_state_t capped = level_state_at(40000);
  EXPECT_EQ(capped.level, 32767);
  EXPECT_EQ(capped.best_level, 32767);
}

}  // namespace

}  // namespace level_rules_test

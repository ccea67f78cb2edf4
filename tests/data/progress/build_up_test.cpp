// The build-up: price lists over a small price table, purchases with their carried experience
// and the valet cap, and the best-experience scope.
#include "data/progress/build_up.h"

#include <climits>

#include "data/progress/progress_fixture.h"
#include "data/state/tables/value_stores.h"

namespace build_up_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;
using progress_test::Unit;

// The only unit and valet the fixture provides; the tests use id 9 for a valet that does not
// exist.
constexpr std::int32_t kValet = 3;

// Levels 1-6 begin at 0, 50, 60, 100, 150 and 200 (level 2 is narrower than level 1); the
// valet cap is 5; levels 1-6 cost 10, 30, 70, 150, 300 and 600.
class BuildUp : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // The index is the level, so the leading 0 is row 0 and level 1 starts at the second value.
    WriteLevels({0, 0, 50, 60, 100, 150, 200});
    WriteUnits({Unit(kValet, 1)});
    // Entries 10 to 13 shape the prices: 6 levels, a top price of 600, a factor of 0.5 going down
    // and nothing added. Entry 7 holds the valet cap of 5.
    WriteRealConfig(14, {{6, 100}, {7, 5}, {10, 6}, {11, 600}, {12, 0.5}, {13, 0}});
  }
  // Makes the valet at level 1 and then sets its experience, which may move the level. The best
  // experience is kept apart from the record and stays 0 until raise_unit_best_exp.
  static valet_record_t& Valet(std::int32_t exp = 0) {
    valet_table_emplace(kValet, 1);
    valet_record_t& record = *valet_record_mut(kValet);
    set_level_exp(record.level, exp, valet_max_level());
    return record;
  }
};

struct CostCase {
  std::string name;
  std::int32_t start, end;
  bool by_money;
  std::int32_t money;
  std::vector<std::int32_t> costs;
};

// Element i of a list is the total price of going i levels up from the start, so element 0 is 0.
// An empty list means there is no level to buy at all.
class BuildUpCosts : public BuildUp, public ::testing::WithParamInterface<CostCase> {};

TEST_P(BuildUpCosts, AreCumulativeFromTheStart) {
  const CostCase& c = GetParam();
  set_ivalue(3, c.money);
  EXPECT_EQ(build_up_costs(c.start, c.end, c.by_money), c.costs);
}

// From level 1 the prices 30, 70, 150 and 300 add up to 30, 100, 250 and 550. With 100 money the
// list still holds 100, since a total equal to the money is affordable, and stops before 250. An
// end past the table is cut to level 6, which leaves nothing for a start at 6.
INSTANTIATE_TEST_SUITE_P(
    Ranges, BuildUpCosts,
    ::testing::Values(CostCase{"StartEqualToEnd", 2, 2, false, 0, {}},
                      CostCase{"StartAboveEnd", 4, 2, false, 0, {}},
                      CostCase{"StartAtTheLastLevel", 6, 9, false, 0, {}},
                      CostCase{"NoMoney", 1, 5, true, 0, {0}},
                      CostCase{"StopsBeforeAPriceAboveTheMoney", 1, 5, true, 100, {0, 30, 100}},
                      CostCase{"NegativeStartCountsFromZero", -3, 2, false, 0, {0, 10, 40}},
                      CostCase{"EndStopsAtTheLastLevel", 4, 1000, false, 0, {0, 300, 900}},
                      CostCase{"WithoutMoneyLimit", 1, 5, false, 0, {0, 30, 100, 250, 550}}),
    [](const auto& info) { return info.param.name; });

// Four levels at 2000000000 each: the second sum would be 4000000000 and is held at INT_MAX. That
// does not exceed the money of INT_MAX, so the list runs on to the end. The price table is built
// on first use, after this configuration replaces the one from SetUp.
TEST_F(BuildUp, SumsSaturateAtTheInt32Range) {
  WriteRealConfig(14, {{10, 4}, {11, 2000000000}, {12, 1.0}, {13, 0}});
  set_ivalue(3, INT_MAX);
  EXPECT_EQ(build_up_costs(0, 4, true), (std::vector<std::int32_t>{0, 2000000000, INT_MAX, INT_MAX, INT_MAX}));
}

// A best experience of 60 is level 3, so the list covers levels 4 and 5: 150, then 150 + 300 =
// 450. Level 6 lies above the cap, and the valet's own level 1 plays no part.
TEST_F(BuildUp, ValetCostsRunFromItsBestLevelToTheValetCap) {
  Valet();
  raise_unit_best_exp(kValet, 60);
  EXPECT_EQ(valet_build_up_costs(kValet, false), (std::vector<std::int32_t>{0, 150, 450}));
  EXPECT_TRUE(valet_build_up_costs(9, false).empty());
}

TEST_F(BuildUp, APurchaseOutsideTheListOrTheMoneyChangesNothing) {
  // A copy, not a reference, so the comparison further down would notice a change to the record.
  const valet_record_t before = Valet(7);
  set_ivalue(3, 29);
  EXPECT_EQ(build_up_valet(kValet, 1), build_up_result_t{}) << "costs[1] is 30";
  // Enough for the whole list, so the refusals that follow come from the level count or the id and
  // not from the price.
  set_ivalue(3, 100000);
  EXPECT_EQ(build_up_valet(kValet, 5), build_up_result_t{}) << "four levels up to the cap";
  EXPECT_EQ(build_up_valet(kValet, 0), build_up_result_t{});
  EXPECT_EQ(build_up_valet(9, 1), build_up_result_t{});
  EXPECT_EQ(*valet_record(kValet), before);
  EXPECT_EQ(get_signed(3), 100000);
  EXPECT_EQ(valet_best_exp(kValet), 0);
}

// The purchase pays 30 + 70 and moves only the best experience, to 60 where level 3 starts. The
// valet's own level and experience are left untouched.
TEST_F(BuildUp, TwoLevelsRaiseTheBestLevelAndLeaveTheValetAsItWas) {
  Valet(7);
  set_ivalue(3, 1000);
  EXPECT_EQ(build_up_valet(kValet, 2), (build_up_result_t{2, 1, 3, 1}));
  EXPECT_EQ(get_signed(3), 1000 - 100) << "levels 2 and 3";
  EXPECT_EQ(valet_best_level(kValet), 3);
  EXPECT_EQ(valet_best_exp(kValet), 60);
  EXPECT_EQ(valet_record(kValet)->level.level, 1);
  EXPECT_EQ(valet_record(kValet)->level.exp, 7);
}

struct SurplusCase {
  std::string name;
  std::int32_t best_exp;
  std::int32_t best_exp_after;
};

class BuildUpSurplus : public BuildUp, public ::testing::WithParamInterface<SurplusCase> {};

// Experience beyond the start of the old best level moves along to the bought one. 55 is 5 into
// level 2 and becomes 60 + 5 = 65. 40 into level 1 would give 50 + 40 = 90, past level 2, and is
// cut to 59. 110 is 10 into level 4, but level 5 is the cap, so the result is its plain start,
// 150.
TEST_P(BuildUpSurplus, IsCarriedOntoTheBoughtLevel) {
  Valet();
  raise_unit_best_exp(kValet, GetParam().best_exp);
  set_ivalue(3, 1000);
  ASSERT_EQ(build_up_valet(kValet, 1).done, 1);
  EXPECT_EQ(valet_best_exp(kValet), GetParam().best_exp_after);
}

INSTANTIATE_TEST_SUITE_P(Purchases, BuildUpSurplus,
                         ::testing::Values(SurplusCase{"AboveTheLevelStart", 55, 65},
                                           SurplusCase{"CutBackAtTheTopOfTheTarget", 40, 59},
                                           SurplusCase{"DroppedWhenTheValetCapIsReached", 110, 150}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BuildUp, TheScopeShowsTheBestLevelAboveTheValetCap) {
  Valet(7);
  raise_unit_best_exp(kValet, 210);
  {
    // The scope needs a name: an unnamed temporary would end with its own statement and put the
    // valet back before the checks. It shows the best experience, 210, as the valet's own.
    const best_exp_scope scope(kValet, false);
    EXPECT_EQ(valet_record(kValet)->level.level, 6) << "the valet cap is 5";
    EXPECT_EQ(valet_record(kValet)->level.exp, 210);
    // With false as the second argument this gain is dropped when the scope ends.
    add_valet_record_exp(*valet_record_mut(kValet), 5);
  }
  EXPECT_EQ(valet_record(kValet)->level.level, 1);
  EXPECT_EQ(valet_record(kValet)->level.exp, 7);
  EXPECT_EQ(valet_best_exp(kValet), 210) << "not remembered";
}

// The 35 are added to the best experience of 20 shown inside, not to the valet's own 7, which
// gives 55. Leaving the scope stores that as the new best and restores the 7.
TEST_F(BuildUp, TheScopeRemembersTheExperienceReachedInside) {
  Valet(7);
  raise_unit_best_exp(kValet, 20);
  {
    const best_exp_scope scope(kValet, true);
    add_valet_record_exp(*valet_record_mut(kValet), 35);
  }
  EXPECT_EQ(valet_best_exp(kValet), 55);
  EXPECT_EQ(valet_record(kValet)->level.exp, 7);
}

// Even when asked to remember, the scope creates no record and stores no best experience for a
// missing valet.
TEST_F(BuildUp, TheScopeLeavesAnAbsentValetAlone) {
  { const best_exp_scope scope(kValet, true); }
  EXPECT_FALSE(valet_exists(kValet));
  EXPECT_EQ(valet_best_exp(kValet), 0);
}

}  // namespace

}  // namespace build_up_test

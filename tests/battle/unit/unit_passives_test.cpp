// A unit's status from level, form and passives; its passives over the three sources; the
// condition insertion rule and the passive pairs and factors.
#include <gtest/gtest.h>

#include "battle/unit/unit_fixture.h"
#include "data/passive/character_passives.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"

namespace unit_test {
namespace {

using tovrane::info::passive;

// Each id serves twice in SetUp: as the grant of one or more btPassive rows and as the id of a
// btCondition record. A test applies the condition and sees its effect through the passives that
// carry the same id.
enum : std::int32_t {
  kFloorWide = 0x2400002F,
  kSlow = 0x24000060,    // kinds 27 (value 0) and 30
  kOther = 0x24000061,   // kind 27, value 5
  kTwo = 0x24000062,     // kind 27, value 2
  kFactors = 0x24000063, // kind 119 (0.5, 2)
  kFactors2 = 0x24000065, // kind 119 (1.5, 1)
  kIndexedBonus = 0x24000064,   // kind 1: index 0 and an index out of range
};

// Builds one 48-byte btPassive row: the granting id at 0, the kind at 12, the integer value at 16
// and the two float factors at 32 and 36. The argument types fix how many bytes are set, so a
// factor has to stay a float.
FldRecord Passive(std::int32_t grant, std::int32_t kind, std::int32_t value, float a = 0.0f, float b = 0.0f) {
  return FldRecord(48).Set(0, grant).Set(12, kind).Set(16, value).Set(32, a).Set(36, b);
}

class UnitPassives : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    // Rows with the same grant belong together. kSlow has two rows, so applying it once stores one
    // entry under kind 27 and one under kind 30, which the tests on durations and copies count on.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kFloorWide, 40, 0), Passive(kSlow, 27, 0), Passive(kSlow, 30, 1), Passive(kOther, 27, 5),
        Passive(kTwo, 27, 2), Passive(kFactors, 119, 0, 0.5f, 2.0f), Passive(kFactors2, 119, 0, 1.5f, 1.0f),
        Passive(kIndexedBonus, 1, 0, 5.0f, 0.1f), Passive(kIndexedBonus, 1, 7, 1000.0f, 1.0f)}));
    std::vector<FldRecord> conditions;
    // An id that a test passes to Condition needs a record here, because the lookup result is
    // dereferenced without a check.
    for (std::int32_t id : {kFloorWide, kSlow, kOther, kTwo, kFactors, kIndexedBonus, kFactors2}) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
  }
  void TearDown() override {
    // These maps live outside any unit, so they are dropped here, before the base teardown, to
    // keep one test's passives from reaching the next.
    tovrane::data::drop_character_passive_maps();
    UnitTest::TearDown();
  }
  static const tovrane::info::conditioninf_t& Condition(std::int32_t id) {
    return *tovrane::info::conditioninf_find(id);
  }
  // Collects the remaining turns of the entries stored under one kind, in the order the container
  // holds them. The tests compare that order too, so {3.0, 1.0} and {1.0, 3.0} are different
  // results.
  static std::vector<double> Turns(const TestUnit& unit, std::int32_t kind) {
    std::vector<double> turns;
    for (const auto& entry : unit.stored_conditions.equal_range(passive{kind})) turns.push_back(entry.turns);
    return turns;
  }
};

TEST_F(UnitPassives, GrowthAtLevelsOneAndThree) {
  const auto unit = Make(kPlainUnit);
  EXPECT_EQ(unit->compute_status(), (status_t{100.0, 10.0, 20.0, 30.0}));
  // Two levels above the first, HP goes from 100 to 100 + 100 + 10 = 210 and the second value from
  // 10 to 10 + 10 + 10 = 30. No cache is dropped by hand, so the changed level alone has to
  // trigger the new calculation.
  unit->stored_level = 3;
  // B + 2 x B x 0.5 + 5 x 2.
  EXPECT_EQ(unit->compute_status(), (status_t{210.0, 30.0, 50.0, 70.0}));
}

TEST_F(UnitPassives, SecondFormsRaiseOrKeepTheGrowthLevel) {
  WriteEntries(122, {{119, 5}, {121, 1}});
  const auto player = Make(kPlainUnit, type_bits::player | type_bits::player_second_form);
  player->stored_level = 10;
  // The player's second form reads its growth at level 15 although the stored level is 10. HP
  // alone is then multiplied by 1.1; the other values stay as the growth gives them.
  status_t raised = tovrane::info::status_at_level(*player->base_info, 15);
  raised[0] *= 1.1;
  EXPECT_EQ(player->compute_status(), raised);

  const auto enemy = Make(kPlainUnit, 0x100 | type_bits::enemy_second_form | type_bits::lower_level);
  enemy->stored_level = 10;
  status_t kept = tovrane::info::status_at_level(*enemy->base_info, 10);
  // With the lower_level bit the enemy's growth stays at its stored level 10 and only HP rises, by
  // the factor 1.05. EXPECT_EQ compares doubles exactly, so an expression that rounds differently
  // could fail here.
  kept[0] *= 1.0 + 5 / 100.0;
  EXPECT_EQ(enemy->compute_status(), kept);
}

TEST_F(UnitPassives, AChangeOfTypeAloneRecomputes) {
  WriteEntries(122, {{119, 5}, {121, 1}});
  const auto unit = Make(kPlainUnit, type_bits::player);
  unit->stored_level = 10;
  const status_t plain = unit->compute_status();
  // The level stays at 10 and no cache is dropped, so the type has to be part of what decides
  // whether a computed status is still valid. Going back to the old type must bring the old
  // numbers back as well.
  unit->type |= type_bits::player_second_form;
  EXPECT_NE(unit->compute_status(), plain);
  unit->type = type_bits::player;
  EXPECT_EQ(unit->compute_status(), plain);
}

// Level 0 with type 0 is what a zeroed cache key would hold. A cache that took those values to
// mean "already computed" would return an empty status instead of 120 HP.
TEST_F(UnitPassives, ALevelZeroUnitOfTypeZeroStillGetsItsStatus) {
  const auto unit = Make(kTallUnit);
  unit->stored_level = 0;
  EXPECT_EQ(unit->compute_status()[0], 120.0);
}

TEST_F(UnitPassives, BonusOfKindOneSkipsIndexesOutOfRange) {
  const auto unit = Make(kPlainUnit);
  unit->add_condition(Condition(kIndexedBonus), 3);
  status_t bonus{};
  unit->passive_bonus(bonus, unit->compute_status());
  // The row for index 0 gives 0.1 of the base HP plus 5, about 15. The row for index 7 lies past
  // the four values and adds nothing. The factor is written 0.1f because the stored float, widened
  // to double, is slightly above 0.1 and the comparison is exact.
  EXPECT_EQ(bonus, (status_t{0.1f * 100.0 + 5.0, 0.0, 0.0, 0.0}));
  EXPECT_DOUBLE_EQ(unit->status()[0], 100.0 + 0.1f * 100.0 + 5.0);
  EXPECT_DOUBLE_EQ(unit->max_hp(), unit->status()[0]);
}

TEST_F(UnitPassives, FloorConditionsReachUnitsButNotObjects) {
  const auto plain = Make(kPlainUnit);
  const auto thing = Make(kObjectUnit);
  EXPECT_FALSE(plain->has_passive(40));
  // The check above ran without a floor condition and may have left its answer in two places, the
  // unit's own caches and the appended conditions shared by units. Both are cleared before the
  // floor changes.
  plain->drop_caches();
  reset_appended_cache();
  SetFloorCondition();
  EXPECT_TRUE(plain->has_passive(40));
  EXPECT_FALSE(thing->has_passive(40));
  EXPECT_EQ(Make(kTallUnit)->appended_conditions(), plain->appended_conditions()) << "the last record is shared";
}

TEST_F(UnitPassives, OnTheSharedTableWithoutAPlayerStatusOnlyAppendedConditionsCount) {
  tovrane::data::discard_status_store();
  tovrane::data::set_ivalue(0, 999);
  const auto unit = Make(kPlainUnit);
  unit->table = tovrane::data::active_character_passive_map();
  unit->add_condition(Condition(kSlow), 2);
  SetFloorCondition();
  // Checked after the setup calls, since the expectations below hold only while no status store
  // exists.
  ASSERT_EQ(tovrane::data::find_status_store(), nullptr);
  EXPECT_FALSE(unit->has_passive(27));
  EXPECT_TRUE(unit->has_passive(40));
  // The counterpart keeps the table it was made with. Its kSlow counts, so the missing kind 27
  // above comes from the shared table and not from the condition.
  const auto other = Make(kPlainUnit);
  other->add_condition(Condition(kSlow), 2);
  EXPECT_TRUE(other->has_passive(27));
}

TEST_F(UnitPassives, AConditionAppliedAgainKeepsItsLongestDurationPerKind) {
  const auto unit = Make(kPlainUnit);
  const tovrane::data::condition_change_t first = unit->add_condition(Condition(kSlow), 2);
  EXPECT_TRUE(first.changed);
  EXPECT_TRUE(first.before.empty());
  const tovrane::data::condition_change_t again = unit->add_condition(Condition(kSlow), 3);
  // The list names each condition once, although kSlow has two entries stored at this point.
  EXPECT_EQ(again.before, (std::vector<std::int32_t>{kSlow}));
  // A shorter duration must not cut the running one: 2 turns after 3 leave 3, and no second entry
  // for kSlow appears under either kind.
  unit->add_condition(Condition(kSlow), 2);
  EXPECT_EQ(Turns(*unit, 27), (std::vector<double>{3.0}));
  EXPECT_EQ(Turns(*unit, 30), (std::vector<double>{3.0}));
  unit->add_condition(Condition(kOther), 1);
  EXPECT_EQ(Turns(*unit, 27), (std::vector<double>{3.0, 1.0})) << "another condition of the kind stays";
  EXPECT_TRUE(unit->has_condition(kOther));
  // has_condition goes by id, not by kind. kTwo also grants kind 27, which is present twice here,
  // yet it was never applied.
  EXPECT_FALSE(unit->has_condition(kTwo));
}

TEST_F(UnitPassives, ConditionsClearAndMoveBetweenUnits) {
  const auto unit = Make(kPlainUnit);
  const auto copy = Make(kPlainUnit);
  EXPECT_FALSE(unit->clear_conditions().changed);
  unit->add_condition(Condition(kSlow), 2);
  copy->copy_conditions_from(*unit);
  // One condition counts as two entries here, one for each passive of kSlow.
  EXPECT_EQ(copy->copy_conditions().size(), 2u);
  EXPECT_EQ(unit->filter_conditions(kSlow).changed, true);
  EXPECT_FALSE(unit->has_condition(kSlow));
  // The copy still holds kSlow after it was filtered out of the source, so the two units do not
  // share their entries.
  const tovrane::data::condition_change_t cleared = copy->clear_conditions();
  EXPECT_EQ(cleared.before, (std::vector<std::int32_t>{kSlow}));
  EXPECT_TRUE(copy->copy_conditions().empty());
}

struct PairCase {
  const char* name;
  std::vector<std::int32_t> conditions;
  std::int32_t pair27;
};

class PassivePair : public UnitPassives, public testing::WithParamInterface<PairCase> {};

TEST_P(PassivePair, Of27) {
  const auto unit = Make(kPlainUnit);
  for (const std::int32_t id : GetParam().conditions) unit->add_condition(Condition(id), 2);
  EXPECT_EQ(unit->passive_pair_27(), GetParam().pair27);
  // No condition in these cases grants kind 28, so that pair must stay 0 whatever the kind 27
  // values are.
  EXPECT_EQ(unit->passive_pair_28(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassivePair,
                         testing::Values(PairCase{"None", {}, 0}, PairCase{"ValuesZeroAndFive", {kSlow, kOther}, 1},
                                         PairCase{"ValuesTwoAndFive", {kTwo, kOther}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitPassives, Kind119FactorsTakeTheLargestOfEach) {
  const auto unit = Make(kPlainUnit);
  EXPECT_EQ(unit->kind119_factors(), (std::array<float, 2>{1.0f, 1.0f}));
  unit->add_condition(Condition(kFactors), 2);
  unit->add_condition(Condition(kFactors2), 2);
  // The maxima are taken separately: max(0.5, 1.5) = 1.5 and max(2, 1) = 2. The result is a pair
  // that neither condition has by itself.
  EXPECT_EQ(unit->kind119_factors(), (std::array<float, 2>{1.5f, 2.0f}));
}

struct ScaleCase {
  const char* name;
  std::int32_t levels;
  std::int32_t level;
  double hp;
  double expected;
};

class HpScaledValue : public UnitTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(HpScaledValue, ByLevelAndHpShare) {
  WriteEntries(10, {});
  const ScaleCase& c = GetParam();
  // The level moves the value from 2 to 4, and the HP share moves a multiplier from 1 at the
  // threshold to 3 at full HP. Level 3 of 5 gives 2 + 2 x 2/4 = 3. At 60 HP the share is halfway
  // between 20 and 100, so the multiplier is 2 and the result 4 x 2 = 8.
  const hp_scale_params_t params{c.levels, 2.0f, 4.0f, 3.0f, 1.0f};
  EXPECT_DOUBLE_EQ(hp_scaled_value(0, params, c.level, c.hp, 100.0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HpScaledValue,
                         testing::Values(ScaleCase{"OneLevelGivesHighAtTheThreshold", 1, 40, 20.0, 4.0},
                                         ScaleCase{"OneLevelAtFullHpTimesTop", 1, 1, 100.0, 12.0},
                                         ScaleCase{"HalfwayLevelBelowTheThreshold", 5, 3, 10.0, 3.0},
                                         ScaleCase{"LevelPastTheRangeIsClamped", 5, 9, 0.0, 4.0},
                                         ScaleCase{"HalfwayHp", 1, 1, 60.0, 4.0 * 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unit_test

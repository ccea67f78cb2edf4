// The floor-entry conditions: the party's entry conditions given once, at the duration column of
// the unit's side, only to units that already hold them; the scan that leaves out flagged
// conditions; and the stored records of allies that stayed behind cleared by the party's finish.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/joining/joining_fixture.h"
#include "battle/unit/player_unit.h"
#include "data/info/skill_records.h"
#include "data/passive/condition_passives.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"

namespace {

using unit_test::FldRecord;
using unit_test::kBonus;
using unit_test::kFarSight;
using unit_test::kPeeking;

// The condition rows share this skill id, so one skill stands for the whole set of entry
// conditions.
constexpr std::int32_t kEntrySkill = 0x1000055;
// The variable holds 1 while the entry conditions are still to be given and -1 once they have
// been.
constexpr std::uint32_t kEntryVariable = 22;

// Writes three small tables that belong together: the passives each condition grants, the
// condition records with the flag the scan obeys, and the skill rows that carry the durations. The
// tests then give units conditions with short durations of their own, so that a new giving shows
// as a changed number of turns.
class EntryConditions : public joining_test::JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kBonus, 1, 0), Passive(kFarSight, 65, 7),
                                                    Passive(kPeeking, 91, 0)}));
    // kPeeking is left out of a floor entry (byte 50 bit 1).
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kBonus), FldRecord(54).Set(0, kFarSight),
                                                      FldRecord(54).Set(0, kPeeking).Set<std::uint8_t>(50, 0x02)}));
    // The entry conditions: kBonus and kFarSight for 5, 9 or 13 turns by side; a row of another
    // type naming kBonus is not a condition row.
    WriteTable("btSkill", test_support::Fld1(88, {
        ConditionRow(kBonus, 4), ConditionRow(kFarSight, 4), ConditionRow(kBonus, 3).Set(0x24, 50)}));
  }
  // Offset 28 is the row's type, 0x20 the condition it names, and 0x24, 0x28 and 0x2C the turns
  // for the three sides. A later Set on the result overwrites a column, as the third row does with
  // 50.
  static FldRecord ConditionRow(std::int32_t condition, std::int32_t type) {
    return FldRecord(88).Set(0, kEntrySkill).Set(28, type).Set(0x20, condition).Set(0x24, 5).Set(0x28, 9).Set(0x2C, 13);
  }
  // The id needs a row in btCondition, because the result of the search is dereferenced at once.
  static const tovrane::info::conditioninf_t& Condition(std::int32_t id) { return *tovrane::info::conditioninf_find(id); }
  // Searches the groups for the condition and gives its turns, or nothing if the unit doesn't hold
  // it. With several entries of one id, the last one counts.
  static std::optional<double> TurnsOf(const tovrane::battle::unit::unit_t& unit, std::int32_t id) {
    std::optional<double> turns;
    for (const auto& [kind, entries] : unit.conditions()->groups()) {
      for (const auto& entry : entries)
        if (entry.condition_id == id) turns = entry.turns;
    }
    return turns;
  }
  joining_test::GridOfTwelve grid_;
};

TEST_F(EntryConditions, ThePartysEntryConditionsAreGivenOnceAtTheColumnOfTheUnitsSide) {
  const auto hero = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
  ASSERT_TRUE(hero);
  const auto ally = MakeAlly(1);
  // Both units start with 3 turns, a number that is in none of the duration columns, so 9 or 13
  // can only come from the entry conditions.
  hero->add_condition(Condition(kBonus), 3);
  ally->add_condition(Condition(kBonus), 3);

  tovrane::data::set_ivalue(kEntryVariable, 1);
  system.apply_entry_conditions(*hero, nullptr, true);
  // The first giving uses up the variable, which is what stops the next call.
  EXPECT_EQ(tovrane::data::get_signed(kEntryVariable), -1);
  EXPECT_EQ(TurnsOf(*hero, kBonus), 9.0) << "the player takes the second column";
  EXPECT_EQ(TurnsOf(*hero, kFarSight), std::nullopt) << "only conditions the unit holds are given again";

  // The condition is given anew with 2 turns, so a second entry giving would show as 9.
  hero->filter_conditions(kBonus);
  hero->add_condition(Condition(kBonus), 2);
  system.apply_entry_conditions(*hero, nullptr, true);
  EXPECT_EQ(TurnsOf(*hero, kBonus), 2.0) << "given once: the variable holds -1";

  tovrane::data::set_ivalue(kEntryVariable, 1);
  // Without the last argument the call neither gives anything nor uses up the variable, so the
  // call after it can still give the ally its 13 turns.
  system.apply_entry_conditions(*ally, nullptr, false);
  EXPECT_EQ(TurnsOf(*ally, kBonus), 3.0) << "without the reset nothing is given";
  EXPECT_EQ(tovrane::data::get_signed(kEntryVariable), 1);
  system.apply_entry_conditions(*ally, nullptr, true);
  EXPECT_EQ(TurnsOf(*ally, kBonus), 13.0) << "an ally takes the third column";
}

TEST_F(EntryConditions, TheScanLeavesOutFlaggedConditions) {
  const auto hero = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
  ASSERT_TRUE(hero);
  EXPECT_FALSE(tovrane::data::entry_condition_scan(*hero->conditions()).any);
  // A unit that holds nothing but the flagged condition counts as holding none.
  hero->add_condition(Condition(kPeeking), 3);
  EXPECT_FALSE(tovrane::data::entry_condition_scan(*hero->conditions()).any);
  hero->add_condition(Condition(kFarSight), 3);
  hero->add_condition(Condition(kBonus), 3);
  const tovrane::data::entry_conditions_t scan = tovrane::data::entry_condition_scan(*hero->conditions());
  EXPECT_TRUE(scan.any);
  // kPeeking was added first and is still held, but it is missing from the ids. The other two come
  // in the order they were added.
  EXPECT_EQ(scan.ids, (std::vector<std::int32_t>{kFarSight, kBonus}));
}

TEST_F(EntryConditions, FinishingThePartyClearsOnlyTheRecordsOfAlliesThatStayedBehind) {
  ASSERT_TRUE(system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit);
  MakeAlly(1);
  tovrane::data::status_holder& store = tovrane::data::status_store();
  // Writes a record straight into the store. The extra value is a marker: it differs from record
  // to record and is never 0, so a 0 afterwards means that the record was cleared.
  const auto stored = [&store](std::int32_t id, bool with_condition, std::int32_t extra) {
    tovrane::data::valet_status_t& status =
        tovrane::data::valet_status_for_change(store, tovrane::data::valet_status_entry(store, id));
    status.extra = extra;
    if (with_condition) {
      // The entry is filed under the kind of the first passive in the condition's run, so it
      // relies on the btPassive rows from SetUp.
      const tovrane::info::passiveinf_t& record = tovrane::info::passiveinf_run(kBonus).front();
      status.conditions.insert(tovrane::info::passive{record.passive_kind()},
                               {kBonus, 0, &record, tovrane::info::conditioninf_find(kBonus), 3.0});
    }
  };
  stored(unit_test::kAlly, true, 4);      // on the floor
  stored(unit_test::kTempAlly, true, 3);  // stayed behind with a condition
  stored(99, false, 2);                   // stayed behind without one
  // No ally is named here, so which records are cleared depends on who stands on the floor and
  // what each record holds.
  system.finish_party(nullptr, {});

  const auto status_of = [&store](std::int32_t id) -> const tovrane::data::valet_status_t& {
    return tovrane::data::valet_status(tovrane::data::valet_status_entry(store, id));
  };
  // This ally is on the floor, so its record keeps both its marker and its condition.
  EXPECT_EQ(status_of(unit_test::kAlly).extra, 4);
  EXPECT_FALSE(status_of(unit_test::kAlly).conditions.empty());
  // The whole record is cleared, the marker along with the conditions.
  EXPECT_EQ(status_of(unit_test::kTempAlly).extra, 0);
  EXPECT_TRUE(status_of(unit_test::kTempAlly).conditions.empty());
  // This one stayed behind as well, but its record held no condition, so it is left as it was.
  EXPECT_EQ(status_of(99).extra, 2);
}

}  // namespace

// A unit's snapshot as an action begins: its initial members, the HP routines, the hidden flag
// and the passive sums.
#include "battle/logic/status_snapshot.h"

#include <gtest/gtest.h>

#include "battle/logic/support/logic_fixture.h"

namespace logic_test {
namespace {

// Adds nothing to LogicTest and only gives these tests their own suite name. Most of them set a
// field of the test unit, take a snapshot and compare the two.
class StatusSnapshot : public LogicTest {};

// A type in the low byte gives foe 0 and class 0. The enemy bits give foe 1, and 0x0200 decides
// the class: 0x0300 has both bits and is class 2, while 0x0100 and 0x0400 alone are class 1.
TEST_F(StatusSnapshot, TakesTheUnitsStatusAndSideAsTheActionBegins) {
  struct side_case_t {
    std::uint32_t type;
    std::int32_t foe;
    std::int32_t foe_class;
  };
  for (const side_case_t c : {side_case_t{0x0001, 0, 0}, side_case_t{0x0002, 0, 0}, side_case_t{0x0100, 1, 1},
                              side_case_t{0x0200, 1, 2}, side_case_t{0x0300, 1, 2}, side_case_t{0x0400, 1, 1}}) {
    const auto unit = Unit(c.type);
    const logic::status_snapshot_t snapshot(unit);
    EXPECT_EQ(snapshot.foe, c.foe) << c.type;
    EXPECT_EQ(snapshot.foe_class, c.foe_class) << c.type;
    EXPECT_EQ(snapshot.unit, unit);
    EXPECT_EQ(snapshot.unit_ptr, unit.get());
    // The enemy's second-form bit (0x0400) takes the record's second-form stats.
    EXPECT_EQ(snapshot.max_hp, unit->max_hp()) << c.type;
    EXPECT_EQ(snapshot.status, unit->compute_status()) << c.type;
    // The second-form type has other stats than the fixed 100, 10, 20 and 30, so it is compared
    // with compute_status only.
    if (c.type != 0x0400) {
      EXPECT_EQ(snapshot.status, (tovrane::battle::unit::status_t{100.0, 10.0, 20.0, 30.0})) << c.type;
    }
    EXPECT_EQ(snapshot.equipment_status, (tovrane::battle::unit::status_t{}));
    EXPECT_FALSE(snapshot.in_pinch);
    EXPECT_FALSE(snapshot.hidden);
    EXPECT_EQ(snapshot.dealt, 0.0);
    EXPECT_FALSE(snapshot.follow_up);
    EXPECT_FALSE(snapshot.replacement);
    EXPECT_FALSE(snapshot.has_result_marks());
  }
}

// HP below one counts as none: current_hp_of gives 0.0 and not the 0.5 the unit still stores.
TEST_F(StatusSnapshot, AUnitBelowOneHpIsInPinchAndDownWithNoHpLeft) {
  const auto unit = Unit();
  unit->hp = 0.5;
  const logic::status_snapshot_t snapshot(unit);
  EXPECT_TRUE(snapshot.in_pinch);
  EXPECT_TRUE(snapshot.is_down());
  EXPECT_EQ(logic::current_hp_of(snapshot), 0.0);
}

// Entry 26 is the share. With a maximum of 100 and a share of 0.5 the bound is 50, and it is
// inclusive: 50 is in pinch, 51 is not.
TEST_F(StatusSnapshot, PinchFollowsTheConfiguredShareOfMaxHp) {
  WriteEntries(27, {{26, 0.5}});
  const auto unit = Unit();
  unit->hp = 50.0;
  EXPECT_TRUE(logic::status_snapshot_t(unit).in_pinch) << "at the share";
  unit->hp = 51.0;
  EXPECT_FALSE(logic::status_snapshot_t(unit).in_pinch);
}

// One snapshot serves both readings, so current HP is read from the unit at each call, while the
// cap is the max_hp stored in the snapshot.
TEST_F(StatusSnapshot, CurrentHpIsCappedAtTheSnapshotsMaxHp) {
  const auto unit = Unit();
  unit->hp = 140.0;
  logic::status_snapshot_t snapshot(unit);
  EXPECT_EQ(logic::current_hp_of(snapshot), 100.0);
  unit->hp = 42.0;
  EXPECT_EQ(logic::current_hp_of(snapshot), 42.0);
  EXPECT_FALSE(snapshot.is_down());
}

// The value reaches the unit either way; the answer only decides whether max_hp is read again.
// After 30 the stale 60 remains, and after 70 it becomes 100.
TEST_F(StatusSnapshot, SettingHpRereadsMaxHpOnlyWhenTheUnitTakesIt) {
  const auto unit = Unit();
  logic::status_snapshot_t snapshot(unit);
  snapshot.max_hp = 60.0;  // a stale reading
  EXPECT_FALSE(snapshot.set_hp(30.0)) << "the test unit takes only values above the bound";
  EXPECT_EQ(unit->hp, 30.0);
  EXPECT_EQ(snapshot.max_hp, 60.0);
  EXPECT_TRUE(snapshot.set_hp(70.0));
  EXPECT_EQ(snapshot.max_hp, 100.0);
}

// The hidden flag is fixed when the snapshot is made, so each step takes a new one. The inner
// block ends the holder's life, and with it the unit is hidden again.
TEST_F(StatusSnapshot, AConcealedUnitIsHiddenWhileNoOneHoldsItsSharedCounter) {
  const auto unit = Unit();
  unit->second_form = true;
  EXPECT_TRUE(logic::status_snapshot_t(unit).hidden);
  {
    const std::shared_ptr<std::int32_t> held = unit->shared_counter();
    EXPECT_FALSE(logic::status_snapshot_t(unit).hidden) << "a holder perceives it";
  }
  EXPECT_TRUE(logic::status_snapshot_t(unit).hidden);
  unit->second_form = false;
  EXPECT_FALSE(logic::status_snapshot_t(unit).hidden);
}

TEST_F(StatusSnapshot, ResultMarksAreEitherEvasion) {
  logic::status_snapshot_t snapshot(Unit());
  snapshot.evaded = true;
  EXPECT_TRUE(snapshot.has_result_marks());
  snapshot.evaded = false;
  snapshot.second_evasion = true;
  EXPECT_TRUE(snapshot.has_result_marks());
}

// The sums give the single values: 0.25 for the plain entry, 0.5 for the one that needs mark A and
// 2.0 for the one mark B excludes. So 0.25 + 2.0 = 2.25, then 2.75 with A, then 0.75 once B
// removes the 2.0.
TEST_F(StatusSnapshot, PassiveSumsCountTheEntriesWhoseConditionsHold) {
  const auto unit = Unit();
  EXPECT_EQ(logic::sum_passive_value(*unit, 90), 0.0) << "no entries";
  Grant(*unit, kCounterPlain);
  Grant(*unit, kCounterNeeds);
  Grant(*unit, kCounterSpared);
  EXPECT_EQ(logic::sum_passive_value(*unit, 90), 2.25) << "the required mark is missing";
  Grant(*unit, kMarkA);
  EXPECT_EQ(logic::sum_passive_value(*unit, 90), 2.75);
  Grant(*unit, kMarkB);
  EXPECT_EQ(logic::sum_passive_value(*unit, 90), 0.75) << "the excluded mark is present";
}

// The entry's 0.5 is added to the sum passed in, here 1.0, and not written over it. A null unit
// adds nothing.
TEST_F(StatusSnapshot, TheKind15SumTakesEveryEntryWithoutTests) {
  const auto unit = Unit();
  Grant(*unit, kExpShare);
  double sum = 1.0;
  logic::passive_sum_lambda(sum, unit.get());
  EXPECT_EQ(sum, 1.5) << "its required mark is missing, it counts all the same";
  logic::passive_sum_lambda(sum, nullptr);
  EXPECT_EQ(sum, 1.5);
}

}  // namespace
}  // namespace logic_test

// A unit's attack skill and skill list: the kind-94 attack, the master's entries with their
// exclusive upper level, superseded skills, the floor tier's skill and nested builds.
#include <gtest/gtest.h>

#include "battle/unit/unit_fixture.h"

namespace unit_test {
namespace {

enum : std::int32_t {
  kAttackSlot = 0x10000001,
  kOld = 0x10000010,       // superseded by kNew
  kNew = 0x10000011,
  kLate = 0x10000012,      // levels 1 to 5, exclusive at 5
  kPassiveAttack = 0x10000020,
  kAttackGrant = 0x24000070,  // kind 94: kPassiveAttack
  kQuietLeader = 14,          // byte 75 bit 2: no tier skill
};

// Entries are 12 bytes long and start at offset 8: the skill, two 16-bit levels and a float. Index
// 3 therefore begins at 44, and a 128-byte record has room for ten. The level parameters are int16
// so that setting one does not overwrite its neighbour.
FldRecord MasterEntry(FldRecord record, int index, std::int32_t skill, std::int16_t low, std::int16_t high) {
  const std::size_t at = 8 + 12 * static_cast<std::size_t>(index);
  return record.Set(at, skill).Set(at + 4, low).Set(at + 6, high).Set(at + 8, 50.0f);
}

class UnitSkills : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    FldRecord master(128);
    master.Set(0, kPlainUnit);
    master = MasterEntry(master, 0, kAttackSlot, 0, 100);
    master = MasterEntry(master, 1, kOld, 0, 100);
    master = MasterEntry(master, 2, kNew, 0, 100);
    master = MasterEntry(master, 3, kLate, 1, 5);
    WriteTable("btMaster", test_support::Fld1(128, {master}));
    WriteTable("btRemover", test_support::Fld1(8, {FldRecord(8).Set(0, kOld).Set(4, kNew)}));
    // kPassiveAttack is the only skill with a record here. The others exist only as ids in the
    // master's entries, which is what the test of the master's attack relies on.
    WriteTable("btSkill", test_support::Fld1(88, {
        FldRecord(88).Set(0, kPassiveAttack).Set(12, 0x22000005).Set(16, 33).Set<std::uint8_t>(84, 0x40)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        FldRecord(48).Set(0, kAttackGrant).Set(12, 94).Set(16, kPassiveAttack)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kAttackGrant)}));
    // This table lists just the two units that the tests make, so a test that needs another unit
    // has to add its row.
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, kPlainUnit).Set(16, 1).Set(44, 100.0f),
        FldRecord(76).Set(0, kQuietLeader).Set(16, 1).Set(44, 100.0f).Set<std::uint8_t>(75, 0x04)}));
  }
  void GrantAttack(TestUnit& unit) { unit.add_condition(*tovrane::info::conditioninf_find(kAttackGrant), 5); }
  static std::vector<std::int32_t> Ids(const skill_slots_t& list) {
    std::vector<std::int32_t> ids;
    for (const auto& slot : list.slots) ids.push_back(slot.entry->skill_id());
    return ids;
  }
};

TEST_F(UnitSkills, TheMastersEntriesWithoutSupersededSkills) {
  const auto unit = Make(kPlainUnit);
  const skill_slots_t& list = unit->skill_list();
  // kOld is left out because btRemover pairs it with kNew and the master grants both. The
  // remaining skills keep the master's order.
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{kAttackSlot, kNew, kLate}));
  EXPECT_EQ(list.summary, 7);
  EXPECT_EQ(&unit->skill_list(), &list) << "cached";
}

TEST_F(UnitSkills, TheAttackFromTheMasterExcludesTheHighestLevel) {
  const auto unit = Make(kPlainUnit);
  EXPECT_EQ(unit->refresh_passive_flag().skill, kAttackSlot);
  EXPECT_EQ(unit->refresh_passive_flag().kind, 0x22000001) << "no skill record";
  attack_summary_t summary;
  // Starts at -1 so that the 0 expected below proves that the call wrote it.
  std::int32_t kind = -1;
  unit->attack_with_kind(summary, kind);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(summary.skill_id, 0x220000F1);
  EXPECT_TRUE(summary.special);
  EXPECT_EQ(summary.last, 1);
}

TEST_F(UnitSkills, PassiveKind94GivesTheAttackAndReplacesTheAttackSlot) {
  const auto unit = Make(kPlainUnit);
  GrantAttack(*unit);
  const attack_record_t& attack = unit->refresh_passive_flag();
  EXPECT_EQ(attack.skill, kPassiveAttack);
  // The record of kPassiveAttack supplies the kind from its offset 12, and the 33 expected below
  // comes from offset 16. An attack without a record got 0x22000001 in the test above.
  EXPECT_EQ(attack.kind, 0x22000005);
  attack_summary_t summary;
  std::int32_t kind = 0;
  unit->attack_with_kind(summary, kind);
  EXPECT_EQ(kind, 33);
  EXPECT_EQ(summary.skill_id, 0x22000005);
  EXPECT_TRUE(summary.special);
  const skill_slots_t& list = unit->skill_list();
  ASSERT_FALSE(list.slots.empty());
  // The first slot points at an entry stored in the unit itself rather than in the master's table,
  // so the list must not be used after the unit is gone.
  EXPECT_EQ(list.slots[0].entry, &unit->skills.replacement);
  EXPECT_EQ(list.slots[0].entry->skill_id(), kPassiveAttack);
  EXPECT_EQ(list.slots[0].entry->level_high(), 100);
}

TEST_F(UnitSkills, ANestedBuildUsesThePlainList) {
  const auto unit = Make(kPlainUnit);
  GrantAttack(*unit);
  // Makes the services ask for the skill list again while the outer build is still running. The
  // inner call must neither recurse nor see a half-built list, so it gets the separate plain one,
  // in which kAttackSlot has not been replaced.
  services.nested = true;
  const skill_slots_t& outer = unit->skill_list();
  ASSERT_NE(services.nested_list, nullptr);
  EXPECT_EQ(services.nested_list, unit->plain_skills.list.get());
  EXPECT_EQ(Ids(*services.nested_list), (std::vector<std::int32_t>{kAttackSlot, kNew, kLate}));
  EXPECT_EQ(outer.slots[0].entry->skill_id(), kPassiveAttack);
  // The depth must be back at 0, or later calls would still be treated as nested and miss the
  // replacement.
  EXPECT_EQ(unit->skills.depth, 0);
}

TEST_F(UnitSkills, ALeadingEnemyGetsItsFloorTiersSkill) {
  system.floor_tier = 3;
  const auto leader = Make(kPlainUnit, 0x100 | type_bits::leader);
  const skill_slots_t& list = leader->skill_list();
  // Three skills come from the master, and the tier's skill is added after them. Its entry is held
  // by the unit's extra_skill, as the address check below shows.
  ASSERT_EQ(list.slots.size(), 4u);
  const tovrane::info::skill_entry_t& tier = *list.slots.back().entry;
  EXPECT_EQ(tier.skill_id(), 0x10080008);
  EXPECT_EQ(tier.level_low(), 0);
  EXPECT_EQ(tier.level_high(), 32767);
  EXPECT_EQ(tier.factor(), 100.0f);
  EXPECT_EQ(leader->extra_skill.get(), &tier);
  // This leader has no master record either, so once bit 2 rules out the tier's skill nothing is
  // left in the list.
  EXPECT_TRUE(Make(kQuietLeader, 0x100 | type_bits::leader)->skill_list().slots.empty());
}

}  // namespace
}  // namespace unit_test

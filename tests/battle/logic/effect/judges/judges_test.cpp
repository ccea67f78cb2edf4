// The usability judges: one table of cases per judge, over the floor-effects fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/effect/judges/judges.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/floor_effects_fixture.h"
#include "battle/unit/hug.h"
#include "data/item/containers/item_tables.h"

namespace judges_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
using logic_test::SkillRow;
using test_support::FldRecord;

// SetUp writes a btCondition row for each of these ids. Only kResistsPlain also gets a btPassive
// row, so it is the one condition here whose hold brings a passive with it.
enum : std::int32_t {
  kCharm = 0x24000002,
  kPlain = 0x24000320,      // a condition of no passive
  kCopyable = 0x24000321,   // byte 0x33 bit 0x20: copied within a camp
  kResistsPlain = 0x24000322,  // kind 3 on kPlain: column 0 1.0, column 1 0.5
  kHeavy = 0x24000019,      // holds an enemy inert
};
enum : std::uint32_t { kEnemyType = 0x100, kBossType = 0x200, kValetType = 0x02 };
constexpr std::int32_t kLaidTrap = effect_test::kStone;

class Judges : public floor_effects_test::FloorEffectsTest {
 protected:
  // The order matters: the base fixture comes first, then the two tables, then the reset of what
  // is held in memory, and only then the change to the stone's record. An ASSERT that fails in
  // SetUp makes gtest skip the test body, so no judge runs on a floor that was not built.
  void SetUp() override {
    FloorEffectsTest::SetUp();
    // The floats at 32 and 36 are the two resistance columns. The condition judge reads the first
    // for the player (1.0, full) and the second for an enemy (0.5, partial).
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kResistsPlain, 3, kPlain).Set(32, 1.0f).Set(36, 0.5f)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kCharm), FldRecord(54).Set(0, kPlain),
                                                      FldRecord(54).Set(0, kCopyable).Set<std::uint8_t>(0x33, 0x20),
                                                      FldRecord(54).Set(0, kResistsPlain),
                                                      FldRecord(54).Set(0, kHeavy)}));
    // Resetting after the writes makes the next lookup load the rows above. Without it, a table
    // loaded earlier could go on answering with its old rows.
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    // The stone's record stands for a trap the trap laying weighs (byte 0x47 bit 0x04).
    const_cast<tovrane::info::unitinf_t*>(tovrane::info::unitinf_find(kLaidTrap))->bytes[0x47] |= 0x04;
    // The belongings are a shared table and not part of the fixture, so they are emptied before
    // and after each test. An item left behind would change the answers of the curse and
    // drop-items judges.
    Bag().records.clear();
    // Sixteen rows of sixteen equal cells. The positions used below go up to (12, 12), so they all
    // lie inside.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, std::vector<std::string>(16, std::string(16, '1'))));
  }
  void TearDown() override {
    Bag().records.clear();
    FloorEffectsTest::TearDown();
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  std::shared_ptr<effect_test::HpUnit> Unit(std::uint32_t type, tovrane::horizontal_t<int> at,
                                            std::int32_t master = unit_test::kEnemy) {
    return Npc(master, 100.0, type, at);
  }
  // The two flags are independent bits: Carry(7, true, true) sets both, Carry(9, false, false)
  // sets neither. The owner follows `worn` alone: the hero's id for a worn item, 1 for an unworn
  // one.
  void Carry(std::int32_t id, bool worn, bool cursed) {
    data::item_t item;
    item.id = id;
    item.flags = (worn ? data::item_equipment : 0u) | (cursed ? data::item_locked : 0u);
    item.set_owner(worn ? unit_test::kHero : 1);
    Bag().records.push_back(item);
  }
};

// Zero is the usable answer. This judge refuses with 1, where the condition, curse and loss judges
// below refuse with 2.
TEST_F(Judges, AttackAvoidsCharmedFoesOfValetsAndLinkRowsOfHeldUsers) {
  const auto valet = Unit(kValetType, {1, 1}, unit_test::kAlly);
  const auto foe = Unit(kEnemyType, {2, 1});
  const SkillRow plain(1, 2);
  EXPECT_EQ(logic::judge_attack(*valet, *foe, plain.Row(), 0), 0);
  Hold(*foe, kCharm);
  EXPECT_EQ(logic::judge_attack(*valet, *foe, plain.Row(), 0), 1);
  // Bit takes a bit number, not a mask: bit 3 of byte 0x22 is 0x08. The foe still holds the charm,
  // so this row bit alone turns the refusal back into 0.
  EXPECT_EQ(logic::judge_attack(*valet, *foe, SkillRow(1, 2).Bit(0x22, 3).Row(), 0), 0) << "byte 0x22 bit 0x08 spares";
  EXPECT_EQ(logic::judge_attack(*foe, *valet, plain.Row(), 0), 0) << "only valets spare the charmed";

  // The test keeps its own shared pointer to the hug, so the hug lives through the three checks
  // however `held_by` stores it.
  const auto hug = std::make_shared<unit::hug_t>();
  foe->held_by = hug;
  // Either row bit is enough to stop a held user: bit 7 of byte 0x54 here, bit 6 of byte 0x50
  // next. The plain row after them shows that being held does not refuse an attack by itself.
  EXPECT_EQ(logic::judge_attack(*foe, *valet, SkillRow(1, 2).Bit(0x54, 7).Row(), 0), 1);
  EXPECT_EQ(logic::judge_attack(*foe, *valet, SkillRow(1, 2).Bit(0x50, 6).Row(), 0), 1);
  EXPECT_EQ(logic::judge_attack(*foe, *valet, plain.Row(), 0), 0);
}

TEST_F(Judges, ConditionIsPointlessOnTheInertTheHoldersAndTheFullyResistingOfTheSameCamp) {
  const auto user = Unit(kEnemyType, {1, 1});
  const auto other = Unit(kEnemyType, {2, 1});
  // The int32 at 0x20 is the id of the condition the row would lay.
  const SkillRow row = SkillRow(1, 4).Set<std::int32_t>(0x20, kPlain);
  EXPECT_EQ(logic::judge_condition(*user, *other, row.Row(), 0), 0);
  EXPECT_EQ(logic::judge_condition(*user, *player, row.Row(), 0), 0);

  Hold(*other, kResistsPlain);  // class 1 (an enemy) reads 0.5: not full
  EXPECT_EQ(logic::judge_condition(*user, *other, row.Row(), 0), 0);
  Hold(*player, kResistsPlain);  // class 0 reads 1.0
  EXPECT_EQ(logic::judge_condition(*user, *player, row.Row(), 0), 0) << "other camp";
  // The user is now the ally while the player and the resistance stay the same, so the change from
  // 0 to 2 comes from the camp alone.
  EXPECT_EQ(logic::judge_condition(*ally, *player, row.Row(), 0), 2) << "same camp, full resistance";
  // The holds add up through the test. The half resistance already on this unit gave 0 above, so
  // the 2 comes from kPlain being held.
  Hold(*other, kPlain);
  EXPECT_EQ(logic::judge_condition(*user, *other, row.Row(), 0), 2) << "already held";
  const auto heavy = MakeEnemy(1);
  // This enemy holds neither kPlain nor the resistance, which leaves kHeavy as the only ground for
  // the refusal.
  Hold(*heavy, kHeavy);
  EXPECT_EQ(logic::judge_condition(*user, *heavy, row.Row(), 0), 2) << "an enemy held by 0x24000019";
}

TEST_F(Judges, AValetSparesTheCharmWhenItHasSomeoneToFollow) {
  const auto foe = Unit(kEnemyType, {2, 1});
  const SkillRow charm = SkillRow(1, 4).Set<std::int32_t>(0x20, kCharm);
  EXPECT_EQ(logic::judge_condition(*ally, *foe, charm.Row(), 0), 2) << "the player leads the valet";
  // The same pair with an ordinary condition is usable, so the sparing concerns the charm and not
  // the candidate.
  EXPECT_EQ(logic::judge_condition(*ally, *foe, SkillRow(1, 4).Set<std::int32_t>(0x20, kPlain).Row(), 0), 0);
  // With the player at 0 HP the valet has no one to follow, and the same charm row becomes usable.
  player->set_hp(0.0, false);
  EXPECT_EQ(logic::judge_condition(*ally, *foe, charm.Row(), 0), 0);
}

TEST_F(Judges, RefreshNeedsACurableConditionAndNoFloorWideCure) {
  const auto user = Unit(kEnemyType, {1, 1});
  const auto other = Unit(kEnemyType, {2, 1});
  const SkillRow row = SkillRow(1, 5).Set<std::int32_t>(0x20, kPlain);
  EXPECT_EQ(logic::judge_refresh(*user, *other, row.Row(), 0), 2);
  Hold(*other, kPlain);
  EXPECT_EQ(logic::judge_refresh(*user, *other, row.Row(), 0), 0);
  // kPlain is still held, so the row would be usable but for the field at 0x24. A non-zero value
  // there, or at 0x28 in the next check, refuses on its own.
  EXPECT_EQ(logic::judge_refresh(*user, *other, SkillRow(1, 5).Set<std::int32_t>(0x20, kPlain).Set(0x24, 1).Row(), 0), 2);
  EXPECT_EQ(logic::judge_refresh(*user, *other, SkillRow(1, 5).Set<std::int32_t>(0x20, kPlain).Set(0x28, 1).Row(), 0), 2);
}

// The judge compares two sets of held conditions. It refuses while the user has nothing to copy,
// accepts once the user holds a copyable condition the mate lacks, and refuses again when the mate
// holds it too.
TEST_F(Judges, CopyConditionsNeedsACopyableConditionTheCandidateLacks) {
  const auto user = Unit(kEnemyType, {1, 1});
  const auto mate = Unit(kEnemyType, {2, 1});
  const SkillRow row(1, 61);
  EXPECT_EQ(logic::judge_copy_conditions(*user, *mate, row.Row(), 0), 2);
  Hold(*user, kCopyable);
  EXPECT_EQ(logic::judge_copy_conditions(*user, *mate, row.Row(), 0), 0);
  EXPECT_EQ(logic::judge_copy_conditions(*user, *player, row.Row(), 0), 2) << "bit 0x40 copies across camps";
  Hold(*mate, kCopyable);
  EXPECT_EQ(logic::judge_copy_conditions(*user, *mate, row.Row(), 0), 2);
}

TEST_F(Judges, CurseWeighsThePlayersWornItems) {
  const auto user = Unit(kEnemyType, {1, 1});
  // The value at 0x20 chooses the direction: 1 lays a curse, 0 removes one.
  const SkillRow lay = SkillRow(1, 9).Set<std::int32_t>(0x20, 1);
  const SkillRow remove = SkillRow(1, 9).Set<std::int32_t>(0x20, 0);
  EXPECT_EQ(logic::judge_curse(*user, *player, lay.Row(), 0), 2) << "nothing worn";
  // Removal answers 0 even with nothing worn, so it does not depend on the items the way laying
  // does.
  EXPECT_EQ(logic::judge_curse(*user, *player, remove.Row(), 0), 0);
  Carry(7, true, true);
  EXPECT_EQ(logic::judge_curse(*user, *player, lay.Row(), 0), 2) << "all worn items cursed";
  // One worn item without a curse is enough: item 7 stays cursed, and adding item 8 turns the
  // answer to 0.
  Carry(8, true, false);
  EXPECT_EQ(logic::judge_curse(*user, *player, lay.Row(), 0), 0);
  // The bag still has an uncursed worn item, yet the ally is refused. The items count for the
  // player as candidate, and the user itself is accepted on the next line.
  EXPECT_EQ(logic::judge_curse(*user, *ally, lay.Row(), 0), 2);
  EXPECT_EQ(logic::judge_curse(*user, *user, lay.Row(), 0), 0);
}

TEST_F(Judges, DropItemsNeedsALivingPlayerWithAnUnwornItem) {
  const auto user = Unit(kEnemyType, {1, 1});
  const SkillRow row(1, 32);
  // A worn item cannot be dropped, so a bag that holds only this one counts as empty for the
  // judge.
  Carry(7, true, false);
  EXPECT_EQ(logic::judge_drop_items(*user, *player, row.Row(), 0), 2);
  Carry(9, false, false);
  EXPECT_EQ(logic::judge_drop_items(*user, *player, row.Row(), 0), 0);
  EXPECT_EQ(logic::judge_drop_items(*user, *ally, row.Row(), 0), 2);
  player->set_hp(0.0, false);
  EXPECT_EQ(logic::judge_drop_items(*user, *player, row.Row(), 0), 2);
}

// An enemy must stand beside the player, while a boss may be anywhere. The enemy at (9, 9)
// therefore gets 2 and the boss at (12, 12) gets 0 for the same candidate.
TEST_F(Judges, LossByCampsStateAndAdjacency) {
  const auto near_foe = Unit(kEnemyType, {2, 4});   // beside the player at (3, 4)
  const auto far_foe = Unit(kEnemyType, {9, 9});
  const auto boss = Unit(kBossType, {12, 12});
  const auto solid = Unit(kEnemyType, {4, 4});
  Hold(*solid, kHeavy);
  const SkillRow row(1, 56);
  // The table holds raw pointers. The shared pointers above and the fixture's own keep the units
  // alive while the loop runs.
  const struct {
    const char* name;
    unit::unit_t* user;
    unit::unit_t* candidate;
    std::int32_t expected;
  } cases[] = {
      {"adjacent", near_foe.get(), player.get(), 0},
      {"apart", far_foe.get(), player.get(), 2},
      {"boss apart", boss.get(), player.get(), 0},
      {"boss, valet apart", boss.get(), ally.get(), 0},
      {"boss, inert", boss.get(), solid.get(), 2},
      {"enemy candidate", near_foe.get(), far_foe.get(), 2},
      {"party user", ally.get(), near_foe.get(), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(logic::judge_loss(*c.user, *c.candidate, row.Row(), 0), c.expected) << c.name;
  // Set only after the table has run, because a running loss refuses even the boss, which got 0
  // for the player above.
  tovrane::battle::test::set_floor_effects(Flags(), {.loss = tovrane::battle::loss_state_t{3}});
  EXPECT_EQ(logic::judge_loss(*boss, *player, row.Row(), 0), 2) << "a loss is running";
}

TEST_F(Judges, AlertAndSilenceWhenNoFoeIsInReachAndTheGuardTrapsAgree) {
  const auto near_foe = Unit(kEnemyType, {2, 4});
  const auto far_foe = Unit(kEnemyType, {9, 9});
  const SkillRow row(1, 31);
  // The two judges share one signature, so a single list of function pointers can run the same
  // checks on both.
  for (const auto judge : {&logic::judge_alert, &logic::judge_silence}) {
    EXPECT_EQ(judge(*far_foe, *player, row.Row(), 0), 0);
    EXPECT_EQ(judge(*near_foe, *player, row.Row(), 0), 2) << "a foe in reach";
  }
  // The guard traps must agree: with none underfoot the answer is 0, with one under the user alone
  // it is 2, and with a second under the player at (3, 4) it is 0 again.
  FloorObject<unit::ltrap_t>(effect_test::kGuardTrap, {9, 9});
  EXPECT_EQ(logic::judge_alert(*far_foe, *player, row.Row(), 0), 2) << "only the user stands on a guard trap";
  FloorObject<unit::ltrap_t>(effect_test::kGuardTrap, {3, 4});
  EXPECT_EQ(logic::judge_alert(*far_foe, *player, row.Row(), 0), 0) << "both do";
  tovrane::battle::test::set_floor_effects(Flags(), {.alert = tovrane::battle::alert_state_t{3}});
  EXPECT_EQ(logic::judge_alert(*far_foe, *player, row.Row(), 0), 2);
  // A running alert blocks another alert but not a silence, and the traps under both units still
  // agree.
  EXPECT_EQ(logic::judge_silence(*far_foe, *player, row.Row(), 0), 0);
}

TEST_F(Judges, EndingAlertOrSilenceIsForThePartyWhileItRuns) {
  const auto foe = Unit(kEnemyType, {9, 9});
  const SkillRow row(1, 52);
  EXPECT_EQ(logic::judge_dealert(*ally, *player, row.Row(), 0), 2);
  EXPECT_EQ(logic::judge_end_silence(*ally, *player, row.Row(), 0), 2);
  tovrane::battle::test::set_floor_effects(Flags(), {.alert = tovrane::battle::alert_state_t{3}});
  EXPECT_EQ(logic::judge_dealert(*ally, *player, row.Row(), 0), 0);
  // The alert is running here, so the refusal comes from the user being an enemy.
  EXPECT_EQ(logic::judge_dealert(*foe, *player, row.Row(), 0), 2);
  // Each ending looks at its own state: a running alert gives the silence judge nothing to end.
  EXPECT_EQ(logic::judge_end_silence(*ally, *player, row.Row(), 0), 2);
  tovrane::battle::test::set_floor_effects(Flags(), {.silence = tovrane::battle::alert_state_t{3}});
  EXPECT_EQ(logic::judge_end_silence(*player, *player, row.Row(), 0), 0);
}

// The row's value flips the answer. With 0 the row is usable only when laid traps exist and all
// are hidden. With 3 it is usable when there is none or when one is shown.
TEST_F(Judges, AddTrapByTheLaidTrapsAndTheRowsValue) {
  const auto user = Unit(kEnemyType, {1, 1});
  const SkillRow without = SkillRow(1, 59).Set<std::uint16_t>(0x20, 0);
  const SkillRow with = SkillRow(1, 59).Set<std::uint16_t>(0x20, 3);
  EXPECT_EQ(logic::judge_add_trap(*user, *player, without.Row(), 0), 2) << "no laid trap";
  EXPECT_EQ(logic::judge_add_trap(*user, *player, with.Row(), 0), 0);
  FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {5, 5});
  EXPECT_EQ(logic::judge_add_trap(*user, *player, without.Row(), 0), 2) << "a trap without bit 0x04 counts for nothing";
  // This is the stone whose bit 0x04 SetUp has set, so unlike kOtherTrap it counts as a laid trap.
  const auto hidden = FloorObject<unit::ltrap_t>(kLaidTrap, {6, 5});
  // `ext` is what marks the trap as hidden for this judge.
  hidden->ext = true;
  EXPECT_EQ(logic::judge_add_trap(*user, *player, without.Row(), 0), 0) << "all laid traps hidden";
  EXPECT_EQ(logic::judge_add_trap(*user, *player, with.Row(), 0), 2);
  FloorObject<unit::ltrap_t>(kLaidTrap, {7, 5});
  EXPECT_EQ(logic::judge_add_trap(*user, *player, without.Row(), 0), 2) << "one shown";
  EXPECT_EQ(logic::judge_add_trap(*user, *player, with.Row(), 0), 0);
  // The last argument is 1 here, not 0 as in the other calls, and the answer is still 0.
  EXPECT_EQ(logic::judge_always_usable(*user, *player, with.Row(), 1), 0);
}

// The first argument is the one who reaches out, so the order matters: from near_foe to the player
// is true, the reverse is false. The diagonal from (2, 3) to (3, 4) counts as in reach, and a boss
// needs no nearness.
TEST_F(Judges, ReachableFoes) {
  const auto near_foe = Unit(kEnemyType, {2, 3});  // diagonal to the player
  const auto far_foe = Unit(kEnemyType, {9, 9});
  const auto boss = Unit(kBossType, {12, 12});
  EXPECT_TRUE(logic::is_reachable_foe(*near_foe, *player));
  EXPECT_FALSE(logic::is_reachable_foe(*far_foe, *player));
  EXPECT_TRUE(logic::is_reachable_foe(*boss, *player));
  EXPECT_FALSE(logic::is_reachable_foe(*boss, *far_foe)) << "its own camp";
  EXPECT_FALSE(logic::is_reachable_foe(*player, *near_foe)) << "a party user";
}

}  // namespace judges_test

// Whether a unit may act, move and use skills, from its conditions and its restriction
// passives; the menu test's costs; and the target predicates on a floor.
#include "battle/logic/restrictions/action_restrictions.h"

#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/meddling/meddling_fixture.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/restrictions/skill_restriction_flags.h"
#include "battle/unit/hug.h"

namespace action_restrictions_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using meddling_test::Cell;
using test_support::FldRecord;

// Conditions granting the passives the restrictions read.
enum : std::int32_t {
  // An id with a row in both tables that SetUp writes is a condition and the passive of the same
  // number. kHeavy, kHeavyB and kSecond get only a condition row, so they carry no passive and
  // matter by their id alone.
  kStopping = 0x24000300,  // kind 54
  kNoMove = 0x24000301,    // kind 25: bit 1
  // The bits are those of the one 16-bit restriction word: 0x0038 is bits 3, 4 and 5, while the
  // "high" bits count from bit 8, so 0x0700 is high bits 0 to 2 and 0x0800 is high bit 3.
  kLowBits = 0x24000302,   // kind 25: low bits 3, 4, 5
  kHighBits = 0x24000303,  // kind 25: high bits 0, 1, 2
  kHighBit3 = 0x24000304,  // kind 25: high bit 3
  kPairPassive = 0x24000305,  // kind 40
  kHeavy = 0x24000004,
  kHeavyB = 0x24000039,
  kSecond = 0x24000002,
};

// Fixture for the restriction tests. SetUp writes small passive and condition tables, EnemyWith
// makes a unit carrying chosen conditions, and Skill makes a row with chosen flag bytes. The tests
// then put both to the predicates, so a unit's restrictions come from table rows and conditions
// and not from fields set by hand.
class ActionRestrictions : public meddling_test::MeddlingTest {
 protected:
  // The base SetUp comes first, then both master tables are reset before the new rows are written,
  // so rows loaded for another test do not answer here.
  void SetUp() override {
    MeddlingTest::SetUp();
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    // The last argument of a kind 25 row is its restriction word. Kinds 54, 40 and 202 take 0
    // here, as the tests rely on the presence of those passives only.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kStopping, 54, 0), Passive(kNoMove, 25, 0x0002), Passive(kLowBits, 25, 0x0038),
        Passive(kHighBits, 25, 0x0700), Passive(kHighBit3, 25, 0x0800), Passive(kPairPassive, 40, 0),
        Passive(unit_test::kBound, 202, 0)}));
    std::vector<FldRecord> conditions;
    const std::initializer_list<std::int32_t> ids = {kStopping, kNoMove, kLowBits, kHighBits, kHighBit3,
                                                     kPairPassive, kHeavy, kHeavyB, kSecond, unit_test::kBound};
    // Only field 0, the id, is set in each condition row. An id added to the enum and given to
    // EnemyWith needs an entry in this list too.
    for (const std::int32_t id : ids) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
  }

  // Conditions are added one by one in the order given. A test that keeps several units on the
  // floor passes a cell of its own, as the default is (1, 1) for each enemy.
  std::shared_ptr<unit::enemy_unit_t> EnemyWith(std::initializer_list<std::int32_t> ids, Cell at = {1, 1}) {
    auto enemy = EnemyAt(at);
    for (const std::int32_t id : ids) AddCondition(enemy->conditions_for_change(), id);
    return enemy;
  }
  // The row is value-initialised, so everything except bytes 86 and 83 is zero: a plain Skill()
  // costs nothing and sets no flag.
  static tovrane::info::skillinf_t Skill(std::uint8_t byte86 = 0, std::uint8_t byte83 = 0) {
    tovrane::info::skillinf_t skill{};
    skill.bytes[86] = byte86;
    skill.bytes[83] = byte83;
    return skill;
  }
};

// Without the kind 54 passive the other conditions give 0. With it the code starts at 2, either
// heavy condition adds 1 and kSecond adds 2: kStopping with kHeavyB and kSecond gives 2 + 1 + 2 =
// 5.
TEST_F(ActionRestrictions, TheBlockCodeNeedsTheStoppingPassive) {
  EXPECT_EQ(logic::action_block_code(*EnemyWith({kHeavy})), 0);
  EXPECT_EQ(logic::action_block_code(*EnemyWith({kStopping})), 2);
  EXPECT_EQ(logic::action_block_code(*EnemyWith({kStopping, kHeavy})), 3);
  EXPECT_EQ(logic::action_block_code(*EnemyWith({kStopping, kHeavyB})), 3);
  EXPECT_EQ(logic::action_block_code(*EnemyWith({kStopping, kSecond})), 4);
  EXPECT_EQ(logic::action_block_code(*EnemyWith({kStopping, kHeavyB, kSecond})), 5);
}

// The battle-wide state gives code 6 to a player who has no condition at all, and can_move follows
// it. Setting the state back to 0 frees the player at once, so nothing of it is kept on the unit.
TEST_F(ActionRestrictions, TheBattleBlocksThePartySideOnly) {
  const auto player = MakePlayer({1, 1});
  const auto enemy = EnemyWith({});
  system.action_block_state = 1;
  EXPECT_EQ(logic::action_block_code(*player), 6);
  EXPECT_EQ(logic::action_block_code(*enemy), 0);
  EXPECT_FALSE(logic::can_move(*player));
  system.action_block_state = 0;
  EXPECT_EQ(logic::action_block_code(*player), 0);
  EXPECT_TRUE(logic::can_move(*player));
}

// Each refusal is shown with a single cause, so a failing line points to the check that changed:
// the word's bit 1, the bound condition, the stopping passive, or the link made by start_hold.
TEST_F(ActionRestrictions, MovingNeedsNoHoldNoMoveBitAndNoLink) {
  EXPECT_TRUE(logic::can_move(*EnemyWith({})));
  EXPECT_FALSE(logic::can_move(*EnemyWith({kNoMove})));
  EXPECT_FALSE(logic::can_move(*EnemyWith({unit_test::kBound})));  // held
  EXPECT_FALSE(logic::can_move(*EnemyWith({kStopping})));
  const auto player = MakePlayer({3, 1});
  const auto linked = EnemyWith({}, {3, 3});
  // The linked enemy has no condition, so only the hold can refuse its move. The kind 25 check
  // staying true shows that the hold does not pass through the restriction word.
  unit::start_hold(*player, *linked);
  EXPECT_FALSE(logic::can_move(*linked));
  EXPECT_TRUE(logic::no_blocking_kind25(*linked));
}

// The three conditions together give 0x0038 | 0x0700 | 0x0800 = 0x0F38, which forbids skills as a
// whole. Without kHighBit3 the word is 0x0738, without kLowBits it is 0x0F00, and either one still
// leaves some skills open. The stopping passive forbids them without any word.
TEST_F(ActionRestrictions, SkillsAreForbiddenOnlyWhenEveryMaskBitIs) {
  EXPECT_TRUE(logic::can_use_skills(*EnemyWith({})));
  EXPECT_FALSE(logic::can_use_skills(*EnemyWith({kLowBits, kHighBits, kHighBit3})));
  EXPECT_TRUE(logic::can_use_skills(*EnemyWith({kLowBits, kHighBits})));
  EXPECT_TRUE(logic::can_use_skills(*EnemyWith({kHighBits, kHighBit3})));
  EXPECT_FALSE(logic::can_use_skills(*EnemyWith({kStopping})));
  EXPECT_FALSE(logic::no_blocking_kind25(*EnemyWith({kHighBits})));  // high bit 0: no item uses
}

// Byte 86 of a row holds its category flags, and each is refused by one bit of the word: 0x01 by
// 0x0008, 0x02 by 0x0010, 0x04 by 0x0020 and 0x08 by 0x0080. A row with no flag passes all of
// these.
TEST_F(ActionRestrictions, TheWordForbidsCategoriesAndItemUses) {
  const auto first = Skill(0x01), second = Skill(0x02), third = Skill(0x04), own = Skill(0x08), plain = Skill();
  auto item_use = Skill();
  item_use.set_field(28, 1);
  EXPECT_TRUE(logic::skill_allowed_by_word(0, first));
  EXPECT_TRUE(logic::skill_allowed_by_word(0, item_use));
  EXPECT_FALSE(logic::skill_allowed_by_word(0x0008, first));
  EXPECT_TRUE(logic::skill_allowed_by_word(0x0008, second));
  EXPECT_FALSE(logic::skill_allowed_by_word(0x0010, second));
  EXPECT_FALSE(logic::skill_allowed_by_word(0x0020, third));
  EXPECT_FALSE(logic::skill_allowed_by_word(0x0080, own));
  EXPECT_TRUE(logic::skill_allowed_by_word(0x0080, plain));
  EXPECT_FALSE(logic::skill_allowed_by_word(0x0100, item_use));
  // The word is 0xFEFF, every bit but high bit 0. The item use still passes, so no other bit may
  // refuse a row whose only mark is field 28.
  EXPECT_TRUE(logic::skill_allowed_by_word(0xFFFF & ~0x0100u, item_use));
  // A summon of a neutral record falls to high bit 1.
  auto summon = Skill();
  // Field 32 names the unit to summon. For this record high bit 1 (0x0200) refuses the row and
  // high bit 2 (0x0400) does not.
  summon.set_field(32, unit_test::kSolidObject);
  EXPECT_FALSE(logic::skill_allowed_by_word(0x0200, summon));
  EXPECT_TRUE(logic::skill_allowed_by_word(0x0400, summon));
  // A unit's words are ORed together.
  EXPECT_FALSE(logic::skill_usable(*EnemyWith({kLowBits}), third));
  EXPECT_TRUE(logic::skill_usable(*EnemyWith({kLowBits}), plain));
}

// Two opposite flags in byte 86 read the kind 40 passive: 0x40 needs it and 0x80 is refused by it.
// In byte 83, 0x01 refuses a linked user and 0x02 a user without HP left.
TEST_F(ActionRestrictions, ThePassive40FlagsAndTheLinkAndHpFlags) {
  const auto needs = Skill(0x40), refused = Skill(0x80), no_link = Skill(0, 0x01), needs_hp = Skill(0, 0x02);
  const auto with = EnemyWith({kPairPassive});
  const auto without = EnemyWith({}, {2, 1});
  EXPECT_TRUE(logic::skill_usable(*with, needs));
  EXPECT_FALSE(logic::skill_usable(*with, refused));
  EXPECT_FALSE(logic::skill_usable(*without, needs));
  EXPECT_TRUE(logic::skill_usable(*without, refused));
  EXPECT_TRUE(logic::skill_usable(*without, no_link));
  const auto player = MakePlayer({3, 1});
  // The same unit and row passed just before, so the new link alone turns the answer.
  unit::start_hold(*player, *without);
  EXPECT_FALSE(logic::skill_usable(*without, no_link));
  EXPECT_TRUE(logic::skill_usable(*with, needs_hp));
  // HP of 0.5 is above zero but below one, and it already counts as having none.
  with->set_hp(0.5, false);
  EXPECT_FALSE(logic::skill_usable(*with, needs_hp));
}

// The unflagged menu test needs a living watched unit, so with an empty guarded_units even a free
// skill is refused.
TEST_F(ActionRestrictions, TheMenuTestRefusesAQualifyingRowWithoutAMatch) {
  const auto player = MakePlayer({1, 1});
  const auto watched = EnemyAt({3, 1});
  const auto plain = Skill();
  EXPECT_FALSE(logic::skill_usable_in_menu(*player, plain, false));  // no watched unit lives
  system.guarded_units.push_back(watched);
  EXPECT_TRUE(logic::skill_usable_in_menu(*player, plain, false));
  // Only refusing_scan is set, and its true answer refuses the row. With the last argument of
  // skill_usable_in_menu true, the same scan no longer matters.
  logic::menu_scans_t refusing;
  refusing.refusing_scan = [](unit::unit_t&, const tovrane::info::skillinf_t&) { return true; };
  EXPECT_FALSE(logic::skill_usable_in_menu(*player, plain, false, refusing));
  EXPECT_TRUE(logic::skill_usable_in_menu(*player, plain, true, refusing));  // the DP display asks only the cost
}

// The MP cost is byte 4 and the DP cost the 16-bit field at 6. No watched unit is added here: the
// flagged menu calls ask only for the cost, so the free row passes all the same.
TEST_F(ActionRestrictions, ThePlayersPointsMustCoverTheCosts) {
  const auto player = MakePlayer({1, 1});
  const auto cheap = Skill();
  auto costly = Skill();
  costly.bytes[4] = 50;  // MP
  EXPECT_TRUE(logic::skill_usable_now(*player, cheap));
  EXPECT_FALSE(logic::skill_usable_now(*player, costly));
  auto dp = Skill();
  dp.set_field<std::int16_t>(6, 5);
  EXPECT_TRUE(logic::skill_usable_in_menu(*player, cheap, true));
  EXPECT_FALSE(logic::skill_usable_in_menu(*player, dp, true));
}

// The same 50 MP row is refused by skill_usable_now and accepted by devil_skill_usable. The word
// (0x0020 against flag 0x04) and the need for the kind 40 passive still apply.
TEST_F(ActionRestrictions, ADevilSkillFollowsTheRestrictionsNotThePoints) {
  const auto player = MakePlayer({1, 1});
  auto costly = Skill();
  costly.bytes[4] = 50;  // MP the player lacks
  EXPECT_FALSE(logic::skill_usable_now(*player, costly));
  EXPECT_TRUE(logic::devil_skill_usable(*player, costly));
  const auto third = Skill(0x04), plain = Skill();
  EXPECT_FALSE(logic::devil_skill_usable(*EnemyWith({kLowBits}), third));
  EXPECT_TRUE(logic::devil_skill_usable(*EnemyWith({kLowBits}), plain));
  const auto needs = Skill(0x40);
  EXPECT_FALSE(logic::devil_skill_usable(*EnemyWith({}, {2, 1}), needs));
}

// A line is a row, a column or an exact diagonal, and the cells between its ends must be open.
// From (1, 1) to (3, 2) the steps are 2 and 1, so it is refused whatever lies between.
TEST_F(ActionRestrictions, TheStraightLinePredicate) {
  const auto actor = MakePlayer({1, 1});
  EXPECT_FALSE(logic::straight_line_clear(*actor, {1, 1}, {3, 3}));  // the wall (2, 2) between
  EXPECT_TRUE(logic::straight_line_clear(*actor, {1, 1}, {2, 2}));   // adjacent, beside walls
  EXPECT_TRUE(logic::straight_line_clear(*actor, {1, 2}, {2, 1}));
  EXPECT_TRUE(logic::straight_line_clear(*actor, {1, 4}, {3, 2}));   // over the open (2, 3)
  EXPECT_TRUE(logic::straight_line_clear(*actor, {1, 4}, {8, 4}));
  EXPECT_FALSE(logic::straight_line_clear(*actor, {1, 2}, {3, 2}));  // a wall on the row
  EXPECT_FALSE(logic::straight_line_clear(*actor, {1, 1}, {3, 2}));  // not a straight line
}

// The unit stands in the area throughout, so the answers turn on relation and HP alone: an enemy
// counts among the player's foes, not the allies, and at 0.5 HP it no longer counts as living.
TEST_F(ActionRestrictions, TheLivingTargetPredicate) {
  const auto actor = MakePlayer({1, 1});
  const auto foe = EnemyAt({2, 1});
  const logic::meddling_area_t area = logic::sorted_meddling_area({{2, 1}});
  EXPECT_TRUE(logic::target_unit_counts(*actor, *foe, logic::relation_kind::foes, true, area));
  EXPECT_FALSE(logic::target_unit_counts(*actor, *foe, logic::relation_kind::allies, true, area));
  foe->set_hp(0.5, false);
  EXPECT_FALSE(logic::target_unit_counts(*actor, *foe, logic::relation_kind::foes, true, area));
}

}  // namespace
}  // namespace action_restrictions_test

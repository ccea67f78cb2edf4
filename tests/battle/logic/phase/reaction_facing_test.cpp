// The reaction facing on a hand-drawn floor with a range of two cells per facing: fallen and
// inert actors, a skill the actor's passives forbid, the actor's own facing, the nearest turn
// (clockwise first) and a blind actor that never turns.
#include "battle/logic/phase/reaction_facing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/logic/meddling/meddling_fixture.h"
#include "battle/logic/meddling/skill_reach.h"
#include "battle/logic/range/range_fixture.h"

namespace reaction_facing_test {
namespace {

namespace logic = tovrane::battle::logic;
using meddling_test::Cell;

constexpr std::int32_t kReactionRange = 0x22000031;
constexpr std::int32_t kForbidFirstCategory = 0x24000300;  // kind 25, word bit 3

class ReactionFacing : public meddling_test::MeddlingTest {
 protected:
  void SetUp() override {
    MeddlingTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(unit_test::kWholeFloor, 29, 0),
                                                     Passive(kForbidFirstCategory, 25, 0x08)}));
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, unit_test::kWholeFloor),
                                                       test_support::FldRecord(54).Set(0, kForbidFirstCategory)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    logic::test::reset_range_table();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    // Facing 0 reaches the two upper diagonals but not the cell above; facing 1 the cell above
    // and the one to the right.
    { range_test::RangeWriter(doc, kReactionRange).Facings(1, 0x200, {-1, -1, 1, -1}, {0, -1, 1, 0}); }
    range_test::UseDocument(doc);
    const std::int32_t kind = kReactionRange;
    std::memcpy(&skill.bytes[12], &kind, sizeof kind);
    skill.bytes[80] = 0x04;  // the plain range mode
    skill.bytes[84] = 0x20;  // foes, no line check
    actor = EnemyAt({2, 4});
    actor->dir = 0;
    player = MakePlayer({2, 3});  // right above the actor
  }
  void TearDown() override {
    logic::test::reset_range_table();
    MeddlingTest::TearDown();
  }
  void Grant(tovrane::battle::unit::unit_t& unit, std::int32_t condition) {
    AddCondition(unit.conditions_for_change(), condition);
    unit.drop_caches();
  }

  tovrane::info::skillinf_t skill{};
  std::shared_ptr<tovrane::battle::unit::enemy_unit_t> actor;
  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;
};

TEST_F(ReactionFacing, TheRangeReachesAsDrawn) {
  EXPECT_FALSE(logic::skill_reaches_from(*actor, *player, skill, 0));
  EXPECT_TRUE(logic::skill_reaches_from(*actor, *player, skill, 1));
  EXPECT_TRUE(logic::skill_reaches_from(*actor, *player, skill, 7));
}

TEST_F(ReactionFacing, TheClockwiseTurnComesFirstAndTheFacingStays) {
  const logic::reaction_facing_t chosen = logic::choose_reaction_facing(*actor, *player, &skill, false);
  EXPECT_EQ(chosen.skill, &skill);
  EXPECT_EQ(chosen.facing, 1);
  EXPECT_EQ(actor->dir, 0);
  actor->dir = 1;  // reaches from its own facing
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *player, &skill, false).facing, 1);
}

TEST_F(ReactionFacing, AFallenActorOrTargetNeverAnswersEvenWhenForced) {
  actor->set_hp(0.0, false);
  const logic::reaction_facing_t chosen = logic::choose_reaction_facing(*actor, *player, &skill, true);
  EXPECT_EQ(chosen.skill, nullptr);
  EXPECT_EQ(chosen.facing, 0);
  actor->set_hp(50.0, false);
  player->set_hp(0.0, false);
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *player, &skill, true).skill, nullptr);
}

TEST_F(ReactionFacing, NoSkillNoAnswer) {
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *player, nullptr, true).skill, nullptr);
}

TEST_F(ReactionFacing, AnInertActorOrAForbiddenSkillAnswersOnlyWhenForced) {
  auto inert = EnemyAt({3, 4}, unit_test::kSolidObject);  // record byte 0x46 bit 1
  inert->dir = 0;
  EXPECT_TRUE(logic::is_inert(*inert));
  EXPECT_EQ(logic::choose_reaction_facing(*inert, *player, &skill, false).skill, nullptr);
  EXPECT_EQ(logic::choose_reaction_facing(*inert, *player, &skill, true).skill, &skill);
  skill.bytes[86] = 0x01;  // the first category
  Grant(*actor, kForbidFirstCategory);
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *player, &skill, false).skill, nullptr);
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *player, &skill, true).skill, &skill);
}

TEST_F(ReactionFacing, ABlindActorAnswersOnlyFromItsFacingOrOnItself) {
  Grant(*actor, unit_test::kWholeFloor);
  ASSERT_TRUE(logic::view_is_blind(*actor));
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *player, &skill, false).skill, nullptr);
  actor->dir = 7;
  const logic::reaction_facing_t chosen = logic::choose_reaction_facing(*actor, *player, &skill, false);
  EXPECT_EQ(chosen.skill, &skill);
  EXPECT_EQ(chosen.facing, 7);
  skill.bytes[0x54] = 0x10;  // used on itself
  actor->dir = 0;
  EXPECT_EQ(logic::choose_reaction_facing(*actor, *actor, &skill, false).skill, &skill);
}

}  // namespace
}  // namespace reaction_facing_test

// The actor parameters of units and floor objects and the dressing planned for a new actor.
#include <gtest/gtest.h>

#include <vector>

#include "battle/joining/actor_setup.h"
#include "battle/joining/joining_fixture.h"
#include "battle/presentation/actor/actor.h"

namespace joining_test {
namespace {

using tovrane::battle::joining::dress_step_t;
using tovrane::battle::joining::lower_actor_kind;
using tovrane::battle::joining::plan_unit_dressing;
using tovrane::battle::joining::unit_actor_kind;

// One row for unit_actor_kind: the type bits, the byte placed at offset 70 of the record, the size
// class and the expected kind. The text is only printed when a row fails.
struct UnitKindCase {
  const char* what;
  std::uint32_t type;
  std::uint8_t byte70;
  std::int32_t size_class;
  std::int32_t kind;
};

class UnitActorKinds : public testing::TestWithParam<UnitKindCase> {};

TEST_P(UnitActorKinds, FollowTheSideKindAndSize) {
  const UnitKindCase& c = GetParam();
  // The record is built as raw bytes and then viewed as a unitinf_t, so the offset must match that
  // type's layout. The view points into the record, which has to outlive it.
  FldRecord record(76);
  record.Set<std::uint8_t>(70, c.byte70);
  const auto* info = reinterpret_cast<const tovrane::info::unitinf_t*>(record.Bytes().data());
  EXPECT_EQ(unit_actor_kind(c.type, info, c.size_class), c.kind) << c.what;
}

// Size matters only in the 0x200 rows: 0 and 1 give 9, 2 gives 10, 3 and 4 give 11. For type 0x100
// the bit 0x02 of the byte decides between 6 and 7. In the last row that bit and a size of 3 count
// for nothing, because no type bit is set.
INSTANTIATE_TEST_SUITE_P(Table, UnitActorKinds, testing::Values(
    UnitKindCase{"player", 0x01, 0, 0, 13}, UnitKindCase{"ally", 0x02, 0, 0, 12},
    UnitKindCase{"leader of size 0", 0x200, 0, 0, 9}, UnitKindCase{"leader of size 1", 0x200, 0, 1, 9},
    UnitKindCase{"leader of size 2", 0x200, 0, 2, 10}, UnitKindCase{"leader of size 3", 0x200, 0, 3, 11},
    UnitKindCase{"leader of size 4", 0x200, 0, 4, 11}, UnitKindCase{"second form", 0x400, 0, 0, 8},
    UnitKindCase{"blocking enemy", 0x100, 0x02, 0, 6}, UnitKindCase{"plain enemy", 0x100, 0, 0, 7},
    UnitKindCase{"no side, no kind", 0, 0x02, 3, 0}));

// One row for lower_actor_kind, which has only the record to go by: the int at offset 12 and the
// byte at 70.
struct LowerKindCase {
  std::int32_t record_kind;
  std::uint8_t byte70;
  std::int32_t kind;
};

class LowerActorKinds : public testing::TestWithParam<LowerKindCase> {};

TEST_P(LowerActorKinds, FollowTheRecordKind) {
  const LowerKindCase& c = GetParam();
  FldRecord record(76);
  // The width written follows the type. At offset 12 it is the four bytes of an int32, at 70 a
  // single byte, named outright so that its neighbours are not overwritten.
  record.Set(12, c.record_kind).Set<std::uint8_t>(70, c.byte70);
  const auto* info = reinterpret_cast<const tovrane::info::unitinf_t*>(record.Bytes().data());
  EXPECT_EQ(lower_actor_kind(info), c.kind) << "record kind " << c.record_kind;
}

// Record kind 3 is the one that the byte splits, 5 with bit 0x01 and 1 without. Kinds 6 and 11
// share the result 2, and 12 and 1 have no actor kind and give 0.
INSTANTIATE_TEST_SUITE_P(Table, LowerActorKinds, testing::Values(
    LowerKindCase{6, 0x01, 2}, LowerKindCase{11, 0, 2}, LowerKindCase{3, 0x01, 5}, LowerKindCase{3, 0, 1},
    LowerKindCase{4, 0, 4}, LowerKindCase{5, 0, 3}, LowerKindCase{12, 0, 0}, LowerKindCase{1, 0, 0}));

// Checks the init structures the system builds from finished battle objects. No presentation is
// needed, since no actor is made from them here.
class ActorParameters : public JoiningTest {};

TEST_F(ActorParameters, AFloorObjectCarriesRecordValueOneUnitValueFourAndTheNpcFlag) {
  for (const std::int32_t master : {kStoneObject, kHidingTrap}) {
    // Made directly, with the id 0x20000005 and the cell (4, 6). The checks below expect exactly
    // these to reach the init, whichever of the two records is used.
    auto object = tovrane::battle::make_lower(
        {&system, 0x20000005, Info(master), nullptr, 4, 6, 0, false, tovrane::battle::unit::no_trap_count, {}});
    const auto init = system.make_lower_actor_init(*object);
    EXPECT_EQ(init->footprint, 1) << master;
    EXPECT_EQ(init->direction, 4) << master;
    EXPECT_TRUE(init->invert_flag) << master;
    EXPECT_FALSE(init->from_battle);
    EXPECT_FALSE(init->is_unit);
    EXPECT_FALSE(init->footer_on_top);
    EXPECT_EQ(init->unit, tovrane::gameid::UNIT_ID{0x20000005});
    EXPECT_EQ(init->cell_x, 4);
    EXPECT_EQ(init->cell_y, 6);
  }
  // A trap again, this time for the values that depend on the concealing record and so cannot be
  // checked in the shared loop.
  auto trap = tovrane::battle::make_lower(
      {&system, 7, Info(kHidingTrap), nullptr, 1, 1, 0, false, tovrane::battle::unit::no_trap_count, {}});
  const auto init = system.make_lower_actor_init(*trap);
  EXPECT_EQ(init->presentation_id, kHidingTrap) << "the own-model value names the record";
  EXPECT_TRUE(init->object_flag) << "a concealing record's actor can be faded";
  EXPECT_EQ(init->marker, 1);
}

TEST_F(ActorParameters, AnEnemyTakesItsRecordSideAndCell) {
  const auto enemy = MakeEnemy(3, kPartedEnemy, 0x100);
  // Set before the init is built, which takes over the direction the unit has at that moment. The
  // cell below is (3, 4): the 3 is the argument to MakeEnemy and the 4 comes from the fixture.
  enemy->dir = 6;
  const auto init = system.make_unit_actor_init(*enemy);
  EXPECT_TRUE(init->from_battle);
  EXPECT_TRUE(init->is_unit);
  EXPECT_FALSE(init->footer_on_top);
  EXPECT_FALSE(init->object_flag);
  EXPECT_EQ(init->presentation_id, 2);
  // The result unit_actor_kind gives in its table for type 0x100 without bit 0x02.
  EXPECT_EQ(init->marker, 7);
  EXPECT_EQ(init->footprint, 1) << "the record's int at 16";
  EXPECT_EQ(init->direction, 6);
  EXPECT_EQ(init->cell_x, 3);
  EXPECT_EQ(init->cell_y, 4);
  EXPECT_TRUE(init->invert_flag);
  EXPECT_EQ(init->aura.kind, 0);
  EXPECT_EQ(init->scale, 1.0f);
  EXPECT_EQ(init->opacity, 1.0f);
}

TEST_F(ActorParameters, ThePlayerIsKindThirteenWithTheFooterOnTop) {
  const auto player = MakePlayer();
  const auto init = system.make_unit_actor_init(*player);
  EXPECT_EQ(init->marker, 13);
  EXPECT_TRUE(init->footer_on_top);
  EXPECT_FALSE(init->invert_flag) << "the player's kind byte is 0";
  EXPECT_EQ(init->presentation_id, kOwnHero);
}

// Keeps the model parts in their order and drops the other steps, so the tests of parts do not
// break when a plan gains or loses a different step.
std::vector<dress_step_t> Parts(const std::vector<dress_step_t>& steps) {
  std::vector<dress_step_t> parts;
  for (const dress_step_t& step : steps) {
    if (step.kind == dress_step_t::model_part) parts.push_back(step);
  }
  return parts;
}

// plan_unit_dressing only returns a list of steps and carries none of them out, so these tests
// compare plain values. Its last argument tells when the actor is made: 0 at the set-up and 2
// during the battle.
class Dressing : public JoiningTest {};

TEST_F(Dressing, ThePlayerOfRecordTenGetsThePartsOfBase32) {
  const auto player = MakePlayer();
  // The three ids share the low part 0x20, which is the base 32, and differ in the leading byte,
  // one for each slot from 0 to 2.
  EXPECT_EQ(Parts(plan_unit_dressing(system, *player, 0)),
            (std::vector<dress_step_t>{{dress_step_t::model_part, 0, 0x2E000020},
                                       {dress_step_t::model_part, 1, 0x30000020},
                                       {dress_step_t::model_part, 2, 0x32000020}}));
}

TEST_F(Dressing, AnotherPlayerOfTheOwnModelGetsNoParts) {
  // Entered with the same side bit 0x01 as a player but from a different record, so being a player
  // is not enough to be given parts.
  const auto player = Enter<tovrane::battle::unit::player_unit_t>(Record(kOtherHero, 0x01));
  EXPECT_TRUE(Parts(plan_unit_dressing(system, *player, 0)).empty());
}

TEST_F(Dressing, AnEnemyWithThePartBitsGetsSlotsZeroAndTwo) {
  const auto enemy = MakeEnemy(3, kPartedEnemy, 0x100);
  // Slot 1 is left out and not filled with an empty part. Both ids end in 0x28, so one base serves
  // both slots here too.
  EXPECT_EQ(Parts(plan_unit_dressing(system, *enemy, 0)),
            (std::vector<dress_step_t>{{dress_step_t::model_part, 0, 0x34000028},
                                       {dress_step_t::model_part, 2, 0x35000028}}));
}

TEST_F(Dressing, AValetMadeInBattleGetsNoCockpitPanel) {
  const auto ally = MakeAlly(1);
  const auto at_setup = plan_unit_dressing(system, *ally, 0);
  const auto in_battle = plan_unit_dressing(system, *ally, 2);
  // Asserted first because front() on an empty plan would be undefined.
  ASSERT_FALSE(at_setup.empty());
  EXPECT_EQ(at_setup.front().kind, dress_step_t::cockpit);
  for (const dress_step_t& step : in_battle) EXPECT_NE(step.kind, dress_step_t::cockpit);
}

TEST_F(Dressing, AValetWithConditionsAndAnAuraIsDressedInOrder) {
  const auto ally = MakeAlly(1);
  // The condition and the aura each add a step that a bare ally would not need. The aura state is
  // read from the unit's log, so the ally is given one before it is set.
  AddCondition(ally->conditions_for_change(), unit_test::kBound);
  ally->log = std::make_shared<tovrane::battle::logic::log_t>();
  ally->log->aura_state = 1;
  std::vector<dress_step_t::kind_t> kinds;
  for (const dress_step_t& step : plan_unit_dressing(system, *ally, 0)) kinds.push_back(step.kind);
  // The whole list is compared, so an extra, missing or swapped step fails. The cockpit panel
  // comes first and the footer gauge last.
  EXPECT_EQ(kinds, (std::vector<dress_step_t::kind_t>{dress_step_t::cockpit, dress_step_t::conditions,
                                                      dress_step_t::aura, dress_step_t::footer_gauge}));
}

TEST_F(Dressing, AnEnemyMadeInBattleEndsWithTheSightUpdate) {
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  // The same enemy is planned both ways. During the battle the sight step closes the plan, while
  // at the set-up the plan ends with the footer gauge.
  EXPECT_EQ(plan_unit_dressing(system, *enemy, 2).back().kind, dress_step_t::sight);
  EXPECT_EQ(plan_unit_dressing(system, *enemy, 0).back().kind, dress_step_t::footer_gauge);
}

}  // namespace
}  // namespace joining_test

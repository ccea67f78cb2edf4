// The per-target resolution with test effect classes: result codes by class mask, source and
// trap footing, the condition lists of passives 116 and 130 and the hit tests; the turning of a
// struck target; the attacker cells; the death test's reasons; a capture and a plain unit's fall.
#include "battle/logic/resolver/per_target.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/enemy_unit.h"
#include "data/drop/game_mode.h"
#include "data/info/skill_records.h"
#include "data/progress/valet_table.h"

namespace per_target_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using effect_test::kGuardTrap;
using logic_test::SkillRow;
using test_support::FldRecord;

// The probe rows, the attack row and field 20 of the passive records carry this one id, so the
// condition lists written in SetUp concern the skill under test.
constexpr std::int32_t kSkill = 0x13000040;
// Conditions a target may bear, and those that give the user passives 116 and 130 listing them
// for kSkill.
enum : std::int32_t { kX = 0x24000400, kY = 0x24000401, kMustBoth = 0x24000402, kMayEither = 0x24000403 };

// An effect of the test: its hit verdict, what it does to the subject, how often it was applied.
class Probe : public logic::action_t, public logic::has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(logic::status_snapshot_t& /*target*/) override { return hits; }
  // The verdict goes into the subject, where the resolution finds it after the effects. A probe
  // left at doa_alive does not write doa, so it cannot undo a fall set by a probe before it. The
  // capture value is written on each application, so with several probes the last one applied
  // decides it.
  bool apply(act::subject_t& subject, logic::status_snapshot_t& /*target*/, const logic::snapshot_list_t&) override {
    ++applied;
    if (doa != act::doa_alive) subject.doa = doa;
    subject.capture = capture;
    return true;
  }
  bool hits = true;
  act::doa doa = act::doa_alive;
  std::int32_t capture = 0;
  int applied = 0;
};

// The probes are built from the user's snapshot and from a row in rows. Both members are declared
// before effects and so are destroyed after it, an order to keep when members are added.
class PerTarget : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // Two rows with the same condition and passive number form one list: kMustBoth lists kX and kY
    // under 116, and kMayEither lists the same two under 130. The later results differ through the
    // passive number alone.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kMustBoth, 116, kX).Set(20, kSkill), Passive(kMustBoth, 116, kY).Set(20, kSkill),
        Passive(kMayEither, 130, kX).Set(20, kSkill), Passive(kMayEither, 130, kY).Set(20, kSkill)}));
    WriteTable("btCondition", test_support::Fld1(54, {
        FldRecord(54).Set(0, kX), FldRecord(54).Set(0, kY), FldRecord(54).Set(0, kMustBoth),
        FldRecord(54).Set(0, kMayEither)}));
    // The tables are dropped after the files are written, so that the next lookup sees the new
    // records and not those loaded earlier.
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#########", "#1111111#", "#1111111#", "#1111111#",
                                                             "#1111111#", "#1111111#", "#1111111#", "#########"}));
    // The rectangle covers the single cell (3, 3), its right and lower edges being exclusive. It
    // has to be set before the snapshot is taken on the next line.
    player->has_area_t::area = {3, 3, 4, 4};
    user = Snap(player);
  }

  // A probe for a row of the mask, hit-tested when asked.
  Probe& AddProbe(std::uint8_t mask, bool hit_tested = false, bool hits = true) {
    SkillRow row(kSkill, 2);
    row.Set<std::uint8_t>(72, mask);
    // Bit 4 of byte 85 marks the row as hit-tested; the capture row further down sets the same
    // bit.
    if (hit_tested) row.Bit(85, 4);
    // The rows sit behind pointers because a probe is constructed from a reference to its row:
    // when the vector grows, the pointers move but the rows stay where they are.
    rows.push_back(std::make_unique<tovrane::info::skillinf_t>(row.Row()));
    auto probe = std::make_unique<Probe>(act_order, *user, shared, request, *rows.back(), nullptr);
    probe->hits = hits;
    // The reference is taken before the pointer is moved away. It stays good afterwards, as the
    // probe itself does not move, until effects is cleared.
    Probe& kept = *probe;
    effects.push_back(std::move(probe));
    return kept;
  }
  // A switch of 0 puts the list of its passive into force, while the default of -1 leaves it out.
  // The tests also use 2, which leaves it out as well.
  logic::target_pass_t Pass(logic::action_context_t& with, bool user_on_trap = false, std::int32_t switch116 = -1,
                            std::int32_t switch130 = -1) {
    return logic::target_pass_t({system, act_order, with, *user, effects, user_on_trap, switch116, switch130, nullptr});
  }
  // Resolves the units as targets; answers the subjects' result codes.
  std::vector<std::int32_t> Resolve(logic::target_pass_t& pass, std::vector<std::shared_ptr<unit::unit_t>> units) {
    // Targets are appended and the codes are read from all subjects of the act order. A second
    // call in one test therefore needs both lists cleared first, or the units of the first call
    // would be resolved and reported again.
    for (const auto& target : units) targets.push_back(Snap(target));
    pass.resolve_targets(targets);
    std::vector<std::int32_t> codes;
    for (const act::subject_t& subject : act_order.subjects) codes.push_back(subject.result);
    return codes;
  }

  const tovrane::info::skillinf_t attack = SkillRow(kSkill, 2).Row();
  logic::action_context_t plain{&attack};
  std::unique_ptr<logic::status_snapshot_t> user;
  std::vector<std::unique_ptr<tovrane::info::skillinf_t>> rows;
  logic::effect_list_t effects;
  logic::snapshot_list_t targets;
  test_support::GridGlobalsGuard globals_;
};

TEST_F(PerTarget, ClassMasksChooseTheConcernedUnits) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  AddProbe(0x03);  // in the class of party bit 0
  logic::target_pass_t only_party = Pass(plain);
  EXPECT_EQ(Resolve(only_party, {ally, foe}), (std::vector<std::int32_t>{0, 0}));
  act_order.subjects.clear();
  targets.clear();
  // The first probe must go as well, or its 0x03 row would still take part. The masks 0x03 and
  // 0x02 differ in bit 0 alone, so the change of both codes from 0 to 2 rests on that bit.
  effects.clear();
  AddProbe(0x02);  // in no class of party bit 0
  logic::target_pass_t others = Pass(plain);
  EXPECT_EQ(Resolve(others, {ally, foe}), (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(act_order.result, 2);
}

TEST_F(PerTarget, AFailingSecondRowHitTestGivesZeroThoughTheFirstRowConcernsTheTarget) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  AddProbe(0x00);
  AddProbe(0x00, true, false);
  logic::target_pass_t pass = Pass(plain);
  EXPECT_EQ(Resolve(pass, {foe}), (std::vector<std::int32_t>{0}));
  // The outcome of the pass is kept apart from the subject's code: it is 2 here although the only
  // subject ends with 0.
  EXPECT_EQ(pass.outcome, 2);
}

TEST_F(PerTarget, AFloorObjectWithoutHoldGivesCodeOneAndTheMarkYetItsEffectsWork) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  // The context names the guard trap's unit record beside the same attack row. That makes the
  // difference to the plain context, under which a foe on this cell gets code 2.
  logic::action_context_t trap(&attack, 7, tovrane::info::unitinf_find(kGuardTrap), false);
  Probe& probe = AddProbe(0x00);
  logic::target_pass_t pass = Pass(trap);
  EXPECT_EQ(Resolve(pass, {foe}), (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(act_order.subjects[0].excluded);
  // Code 1 and the excluded mark do not stop the effects. Skipping the effect loop for excluded
  // subjects would break this expectation.
  EXPECT_EQ(probe.applied, 1);
  EXPECT_EQ(pass.outcome, 1);
}

TEST_F(PerTarget, AGuardTrapShieldsTheUnitsThatTheUsersFootingExcludes) {
  FloorObject<unit::ltrap_t>(kGuardTrap, {5, 3});
  const auto on_trap = Npc(effect_test::kQuiet, 50.0, 0x100, {5, 3});
  const auto beside = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  AddProbe(0x00);
  logic::target_pass_t elsewhere = Pass(plain);
  // The trap lies on (5, 3), so the unit standing there gets 1, while its neighbour on (4, 3) gets
  // 2.
  EXPECT_EQ(Resolve(elsewhere, {on_trap, beside}), (std::vector<std::int32_t>{1, 2}));
  act_order.subjects.clear();
  targets.clear();
  logic::target_pass_t trapped = Pass(plain, true);  // only the user's own rectangle is reached
  // The unit is put on the player's rectangle before Resolve takes its new snapshot. The codes
  // then swap: it shares {3, 3, 4, 4} with the user and gets 2, while the unit on (4, 3) merely
  // touches the edge of that rectangle and gets 1.
  on_trap->has_area_t::area = player->has_area_t::area;
  EXPECT_EQ(Resolve(trapped, {on_trap, beside}), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(PerTarget, PassiveListsAskForEveryOrForOneOfTheirConditions) {
  const auto both = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  const auto one = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 4});
  const auto none = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 2});
  Hold(*both, kX);
  Hold(*both, kY);
  Hold(*one, kY);
  // The player receives its conditions after SetUp took its snapshot, and the codes below depend
  // on their being counted nevertheless.
  Hold(*player, kMustBoth);
  Hold(*player, kMayEither);
  AddProbe(0x00);
  // With the list of 116 in force a target needs kX and kY together. The unit with kY alone
  // therefore gets 1, just like the one with neither.
  logic::target_pass_t every = Pass(plain, false, 0, -1);
  EXPECT_EQ(Resolve(every, {both, one, none}), (std::vector<std::int32_t>{2, 1, 1}));
  act_order.subjects.clear();
  targets.clear();
  // With the list of 130 in force one listed condition is enough, so the unit with kY alone rises
  // from 1 to 2 and only the bare one stays at 1.
  logic::target_pass_t any = Pass(plain, false, -1, 0);
  EXPECT_EQ(Resolve(any, {both, one, none}), (std::vector<std::int32_t>{2, 2, 1}));
  act_order.subjects.clear();
  targets.clear();
  logic::target_pass_t off = Pass(plain, false, 2, 2);  // neither list counts
  EXPECT_EQ(Resolve(off, {both, one, none}), (std::vector<std::int32_t>{2, 2, 2}));
}

TEST_F(PerTarget, AStruckTargetTurnsTowardTheUser) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  // A known start facing other than 6 makes the turn visible.
  foe->dir = 0;
  AddProbe(0x00);  // an attack row turns its target
  logic::target_pass_t pass = Pass(plain);
  Resolve(pass, {foe});
  EXPECT_EQ(foe->dir, 6) << "the user stands to its left";
  EXPECT_EQ(act_order.subjects[0].turn_to, 6);
}

TEST_F(PerTarget, TheTurningRuleFacesAwayFromTheUsersFacingOnOneCentre) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {3, 3});
  player->dir = 1;
  // Both rectangles have the same centre, so no direction can be taken from the positions. The
  // answer is then the opposite of the user's facing, half of the eight directions further: 1 + 4
  // = 5.
  EXPECT_EQ(logic::facing_toward(*foe, *player), 5);
  // 9 is no facing from 0 to 7, so there is no opposite to take and the answer is -1.
  player->dir = 9;
  EXPECT_EQ(logic::facing_toward(*foe, *player), -1);
  EXPECT_EQ(logic::facing_toward(*player, *player), -1);
  // Now the centres differ and the direction comes from the positions, which is why the player's
  // facing of 9 does no harm. The foe is two cells above the player and looks down, direction 4.
  foe->has_area_t::area = {3, 1, 4, 2};
  EXPECT_EQ(logic::facing_toward(*foe, *player), 4) << "the user below";
}

TEST_F(PerTarget, AttackerCellsMoveToTheFrontOfTheMeddleCells) {
  std::deque<std::int32_t> field{6, 7, 8, 9};
  // Cell 6 is already in the field and leads, the new cell 5 follows, and then come the remaining
  // 7 and 8. The result is held to four cells, so 9 drops off the end.
  logic::merge_meddle_cells(field, {5, 6});
  EXPECT_EQ(field, (std::deque<std::int32_t>{6, 5, 7, 8}));
  std::deque<std::int32_t> unchanged{6, 7, 8, 9};
  logic::merge_meddle_cells(unchanged, {6});
  EXPECT_EQ(unchanged, (std::deque<std::int32_t>{6, 7, 8, 9}));
  std::deque<std::int32_t> empty;
  // With nothing in the field the given cells keep their own order, and the limit of four cuts off
  // the fifth.
  logic::merge_meddle_cells(empty, {1, 2, 3, 4, 5});
  EXPECT_EQ(empty, (std::deque<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(PerTarget, DeadReasonsFollowTheirRules) {
  const auto killer = Npc(effect_test::kQuiet, 50.0);
  const SkillRow special(0x1000002B, 2);
  // A gone unit gets 6 even without a killer or a skill. The next two calls reach 5 by different
  // ways: through the second argument, and through the skill 0x1000002B with that argument false.
  // The last two differ in the final argument alone, which decides between 2 and 0.
  EXPECT_EQ(logic::dead_reason_for(act::doa_gone, false, nullptr, nullptr, true), 6);
  EXPECT_EQ(logic::dead_reason_for(act::doa_felled, true, nullptr, nullptr, true), 5);
  EXPECT_EQ(logic::dead_reason_for(act::doa_felled, false, killer.get(), &special.Row(), true), 5);
  EXPECT_EQ(logic::dead_reason_for(act::doa_felled, false, killer.get(), &attack, true), 2);
  EXPECT_EQ(logic::dead_reason_for(act::doa_felled, false, killer.get(), &attack, false), 0);
}

TEST_F(PerTarget, AGoneUnitFallsWithReasonSix) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  AddProbe(0x00).doa = act::doa_gone;
  logic::target_pass_t pass = Pass(plain);
  // The snapshot is added by hand and not through Resolve, because its responsible unit has to be
  // set before the pass runs.
  targets.push_back(Snap(foe));
  targets.back()->responsible = player;
  pass.resolve_targets(targets);
  EXPECT_EQ(act_order.subjects[0].dead_reason, 6);
  EXPECT_FALSE(system.units.contains(foe->id));
}

TEST_F(PerTarget, APlainComputerUnitThatFallsGetsOnlyTheGenericSteps) {
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  AddProbe(0x00).doa = act::doa_felled;
  logic::target_pass_t pass = Pass(plain);
  int enemy_falls = 0;
  // The hook counts its calls. An Npc is no enemy_unit_t, so the count has to stay 0 although the
  // unit falls.
  pass.enemy_fall = [&enemy_falls](auto&&...) { ++enemy_falls; };
  Resolve(pass, {foe});
  EXPECT_FALSE(system.units.contains(foe->id));
  ASSERT_EQ(pass.falls.fallen.size(), 1u);
  EXPECT_EQ(pass.falls.fallen[0], foe);
  EXPECT_EQ(enemy_falls, 0);
  // The unit has left the map by now, but the test's own pointer keeps it alive for this second
  // call. The list of the fallen must not grow.
  pass.death_test(act_order.subjects[0], player.get(), *foe, false, nullptr);  // again: the first-time steps once
  EXPECT_EQ(pass.falls.fallen.size(), 1u);
}

TEST_F(PerTarget, AFelledEnemyGetsTheFallenEnemyHandlingOnce) {
  const auto foe = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {4, 3}), 1);
  // Two felling probes and the extra death_test below give three occasions for the handling, of
  // which one may count.
  AddProbe(0x00).doa = act::doa_felled;
  AddProbe(0x00).doa = act::doa_felled;
  logic::target_pass_t pass = Pass(plain);
  std::vector<std::int32_t> reasons;
  // A missing killer is recorded as -1, so the single 0 expected below shows both the reason and
  // that a killer was handed over.
  pass.enemy_fall = [&reasons](act::action_t&, unit::unit_t* killer, unit::enemy_unit_t&,
                               const tovrane::info::skillinf_t*, std::int32_t reason,
                               const std::shared_ptr<logic::warping_t>&) { reasons.push_back(killer != nullptr ? reason : -1); };
  Resolve(pass, {foe});
  pass.death_test(act_order.subjects[0], player.get(), *foe, false, nullptr);
  EXPECT_EQ(reasons, (std::vector<std::int32_t>{0}));
  EXPECT_FALSE(system.units.contains(foe->id));
}

TEST_F(PerTarget, ACapturedEnemyLeavesTheUnitMapWithoutAFall) {
  const auto foe = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x200, {4, 3}), 1);
  // The probe leaves doa at doa_alive, so the unit goes by way of the capture value alone. The 3
  // must reach the departures hook unchanged.
  AddProbe(0x00).capture = 3;
  logic::target_pass_t pass = Pass(plain);
  std::vector<std::int32_t> departed;
  pass.departures = [&departed](act::action_t&, unit::unit_t&, unit::unit_t& unit, std::int32_t value) {
    departed = {unit.id, value};
  };
  const std::size_t suborders = act_order.suborders.size();
  Resolve(pass, {foe});
  EXPECT_FALSE(system.units.contains(foe->id));
  EXPECT_TRUE(pass.falls.fallen.empty());
  // The foe is entered among the fallen foe ids although the list of fallen units stays empty, so
  // the two records must not be taken for one another.
  EXPECT_TRUE(pass.falls.fallen_foe_ids.contains(foe->id)) << "a boss-class foe";
  EXPECT_EQ(departed, (std::vector<std::int32_t>{foe->id, 3}));
  EXPECT_EQ(act_order.suborders.size(), suborders) << "no fall step";
}

TEST_F(PerTarget, ACaptureSkillTakesTheEnemyOffTheFloorIntoTheValetTable) {
  // The mode, the valet table and the capture table outlive the test, so the last lines put them
  // back. The checks in between are EXPECTs and not ASSERTs, so a failing one does not leave the
  // test before that.
  const tovrane::data::game_mode_state_t saved = tovrane::data::game_mode_state();
  tovrane::data::test::set_game_mode_state({0, 0, 0, 0, 0, 1});
  // Field 0 holds the enemy that is caught and field 4 the kind that joins for it. That is why the
  // valet table is asked for kQuiet below and not for kEnemy.
  WriteTable("btCapture", test_support::Fld1(32, {FldRecord(32).Set(0, unit_test::kEnemy).Set(4, effect_test::kQuiet)
                                                      .Set(8, 1)}));
  tovrane::master_table<tovrane::info::captureinf_t>().reset();
  const auto foe = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {4, 3}), 1);
  SkillRow row(kSkill, 11);
  row.Bit(85, 4);
  rows.push_back(std::make_unique<tovrane::info::skillinf_t>(row.Row()));
  // The real capture effect takes the probe's place here, so the departure value and the join line
  // come from it.
  effects.push_back(std::make_unique<logic::capture_t>(act_order, *user, shared, plain, *rows.back(), nullptr));
  logic::target_pass_t pass = Pass(plain);
  std::vector<std::int32_t> departed;
  pass.departures = [&departed](act::action_t&, unit::unit_t&, unit::unit_t& unit, std::int32_t value) {
    departed = {unit.id, value};
  };
  Resolve(pass, {foe});
  EXPECT_FALSE(system.units.contains(foe->id));
  EXPECT_EQ(departed, (std::vector<std::int32_t>{foe->id, 1}));
  EXPECT_TRUE(tovrane::data::valet_exists(effect_test::kQuiet));
  std::size_t join_lines = 0;
  for (const auto& suborder : act_order.suborders) {
    join_lines += dynamic_cast<const act::show_log_t<7>*>(suborder.get()) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(join_lines, 1u) << "the join line plays in the act order";
  tovrane::data::valet_table_mut().erase(effect_test::kQuiet);
  tovrane::master_table<tovrane::info::captureinf_t>().reset();
  tovrane::data::test::set_game_mode_state(saved);
}

}  // namespace
}  // namespace per_target_test

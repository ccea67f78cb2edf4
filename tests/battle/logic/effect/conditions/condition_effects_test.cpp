// The condition effect classes: conditions carried by the user's passives (its own and the
// global store's under a weapon), the counter-conditions of bad conditions, the hold passive,
// greed's shuffle on the duration stream, the floor-wide cure by camp and the marks shown again.
#include <gtest/gtest.h>

#include "battle/logic/effect/conditions/condition_fixture.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/status_store.h"

namespace condition_effects_test {

using namespace condition_test;
namespace X = tovrane::Xorshift;

using ConditionEffects = ConditionTest;

// The target list is empty, so the mark the user gains can only come from its own passive in
// before_compute. The snapshot is flagged as reported although no line is logged, and the gain
// does not count as a result of the skill.
TEST_F(ConditionEffects, InflictGivesTheUsersOwnKind62ConditionBeforeTheTargets) {
  const auto own = Npc(kQuiet, 50.0);
  Hold(*own, kSelfInflict);
  auto user = Snap(own);
  const auto row = SkillRow(kRowId, 28).Row();
  auto effect = Effect<logic::inflict_t>(row, *user);
  EXPECT_TRUE(effect->before_compute({}));
  EXPECT_TRUE(own->has_condition(kPlainMark));
  EXPECT_TRUE(user->condition_reported);
  EXPECT_TRUE(AllLines().empty());  // given without a report
  EXPECT_FALSE(effect->counts_as_result());
}

TEST_F(ConditionEffects, InflictTakesTheGlobalKind2EntriesUnderAWeapon) {
  // The sleep entry goes into the global store and the user itself holds nothing, so a sleeping
  // target proves that the store was read.
  AddCondition(PlayerStatus().conditions, kInflictSleep);
  auto user = Snap(Npc(kQuiet, 50.0));
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
  auto target = Snap(foe);
  const auto row = SkillRow(kRowId, 28).Set(0x20, 1).Row();
  const auto lead = SkillRow(0x13000020, 1).Row();
  request.item = std::make_shared<tovrane::data::item_t>(Weapon(unit_test::kHero, 0));  // kind 7
  // Built directly instead of through the Effect helper because the lead record has to be passed
  // as the last argument. The request must already carry the weapon at this point.
  logic::inflict_t effect(act_order, *user, shared, request, row, &lead);
  act::subject_t subject = Subject(*foe);
  EXPECT_TRUE(effect.apply_to_target(subject, *target));
  EXPECT_TRUE(foe->has_condition(kSleep));
  EXPECT_TRUE(target->condition_reported);
  EXPECT_EQ(AllLines(), std::vector<std::string>{"[ff8000]Imp[] asleep"});
  // Without the lead record the user's own kind-2 entries count: it has none.
  const auto other = Npc(kQuiet, 50.0, 0x100, {9, 9});
  auto second = Snap(other);
  act::subject_t second_subject = Subject(*other);
  // The row, the user and the global entry are unchanged; the missing lead record alone turns the
  // result to false.
  EXPECT_FALSE(Effect<logic::inflict_t>(row, *user)->apply_to_target(second_subject, *second));
}

// The bad conditions are written into the snapshots by hand and nobody is really poisoned, so
// after_compute must work from the snapshot fields. Each unit's counter passive then gives it the
// plain mark.
TEST_F(ConditionEffects, BadConditionsAnswerOnceForUserAndTarget) {
  const auto own = Npc(kQuiet, 50.0);
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
  Hold(*own, kCounter);
  Hold(*foe, kCounter);
  auto user = Snap(own);
  user->first_bad_condition = kPoison;
  user->bad_condition_count = 1;
  logic::snapshot_list_t targets;
  targets.push_back(Snap(foe));
  targets.back()->first_bad_condition = kPoison;
  // The count selects the line: 1 gives "answers Poison", 2 gives "answers many, first Poison".
  // Both name the first condition.
  targets.back()->bad_condition_count = 2;
  const auto row = SkillRow(kRowId, 0).Row();
  Effect<logic::bad_condition_t>(row, *user)->after_compute(targets, 2);
  EXPECT_TRUE(own->has_condition(kPlainMark));
  EXPECT_TRUE(foe->has_condition(kPlainMark));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"[ff8000]Imp[] answers Poison", "[ff8000]Imp[] marked",
                                                  "[ff8000]Imp[] answers many, first Poison", "[ff8000]Imp[] marked"}));
  // Each unit yields a block of four orders: the answer, the mark's own line, the status and the
  // marks. The user's block comes before the target's.
  EXPECT_EQ(Dump(), (std::vector<std::string>{"log4", "log4", "status", "marks", "log4", "log4", "status", "marks"}));
}

TEST_F(ConditionEffects, TheHoldPassiveLiftsTheUsersCodeToTwo) {
  const auto own = Npc(kQuiet, 50.0);
  Hold(*own, kHugger);
  auto user = Snap(own);
  const auto row = SkillRow(kRowId, 0).Row();
  Effect<logic::hug_condition_t>(row, *user)->after_compute({}, 2);
  EXPECT_FALSE(own->has_condition(kPlainMark));  // nobody seized
  // The second run uses the same unit, row and snapshot, so this flag is the only reason the mark
  // is now given.
  user->seized_someone = true;
  Effect<logic::hug_condition_t>(row, *user)->after_compute({}, 2);
  EXPECT_TRUE(own->has_condition(kPlainMark));
  EXPECT_EQ(user->result_code, 2);
}

TEST_F(ConditionEffects, GreedTriesTheConditionsInTheDurationStreamsShuffle) {
  std::vector<std::int32_t> order = {kSleep, kPoison, kConfusion};
  // auto makes a copy of the stream, so the draws below leave the real one untouched for the
  // effect. The copy has to be taken before the effect runs, or the two would start from different
  // states.
  auto expected = data::floor_stream_for_change(data::floor_stream::duration);
  // Repeats the shuffle with one draw per step, from the second entry on. With draws 0 and 1,
  // sleep, poison, confusion becomes poison, sleep, confusion and then poison, confusion, sleep,
  // so poison is tried first.
  for (std::size_t i = 1; i < order.size(); ++i) {
    std::swap(order[i], order[static_cast<std::size_t>(X::xorshift32_random_range({0, static_cast<std::int32_t>(i)}, expected))]);
  }
  auto user = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  Hold(*foe, kGreedy);
  auto target = Snap(foe);
  // The three ids stand in the row in the same order as in the list above. A different starting
  // order would make the same draws give another result.
  const auto row = SkillRow(kRowId, 47).Set(0x20, 4).Set(0x24, kSleep).Set(0x28, kPoison).Set(0x2C, kConfusion).Row();
  act::subject_t subject = Subject(*foe);
  EXPECT_TRUE(Effect<logic::greed_t>(row, *user)->apply_to_target(subject, *target));
  // Only the first condition of the shuffled order may be held; once it takes, the other two are
  // not given.
  for (const std::int32_t id : order) EXPECT_EQ(foe->has_condition(id), id == order.front()) << id;
  EXPECT_GE(Turns(*foe, order.front()), 4.0);
  EXPECT_TRUE(target->condition_reported);
}

// Poisons the hero, the aide and a foe but targets only the hero. The cure must reach the aide
// through the floor and leave the foe poisoned, because the camp is taken from the user.
TEST_F(ConditionEffects, RefreshCuresTheUsersCampFloorWide) {
  const auto foe = Npc(kQuiet, 50.0);
  for (unit::unit_t* held : {static_cast<unit::unit_t*>(player.get()), static_cast<unit::unit_t*>(ally.get()),
                             static_cast<unit::unit_t*>(foe.get())}) {
    Hold(*held, kPoison);
  }
  auto user = Snap(player);
  logic::snapshot_list_t targets;
  targets.push_back(Snap(player));
  const auto row = SkillRow(kRowId, 5).Set(0x20, kPoison).Set(0x24, 1).Row();
  auto effect = Effect<logic::refresh_t>(row, *user);
  act::subject_t subject = Subject(*player);
  EXPECT_FALSE(effect->apply_to_target(subject, *targets.front()));  // the floor-wide form works after
  effect->after_compute(targets, 2);
  EXPECT_FALSE(player->has_condition(kPoison));
  EXPECT_FALSE(ally->has_condition(kPoison));
  EXPECT_TRUE(foe->has_condition(kPoison));
  // The aide was not among the targets, so the effect makes a snapshot for it. The hero already
  // has one in the list and gets no second.
  ASSERT_EQ(effect->extra_snapshots.size(), 1u);
  EXPECT_EQ(effect->extra_snapshots.front()->unit, ally);
  EXPECT_TRUE(targets.front()->condition_reported);
  // One status and marks pair for each of the two cured units; the foe adds nothing.
  EXPECT_EQ(Dump(), (std::vector<std::string>{"status", "marks", "status", "marks"}));
}

TEST_F(ConditionEffects, BalloonShowsTheMarksOfTargetAndUser) {
  auto user = Snap(player);
  auto target = Snap(Npc(kQuiet, 50.0));
  // Set beforehand so the test can see the effect clear it: once the marks are shown, the snapshot
  // no longer counts as reported.
  target->condition_reported = true;
  act::subject_t subject = Subject(*target->unit);
  const auto row = SkillRow(kRowId, 6).Set(0x20, 1).Row();
  EXPECT_TRUE(Effect<logic::balloon_t>(row, *user)->apply_to_target(subject, *target));
  EXPECT_FALSE(target->condition_reported);
  EXPECT_EQ(Dump(), (std::vector<std::string>{"marks", "marks"}));
}

TEST_F(ConditionEffects, CopyConditionsPassesTheFlaggedOnesByCamp) {
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
  // Given with 7 turns so that the copy can be told apart from a fresh condition with its own
  // duration.
  ASSERT_TRUE(foe->add_condition(Condition(kSpread), 7).changed);
  Hold(*foe, kShared);
  Hold(*foe, kPoison);
  auto user = Snap(foe);
  auto hero = Snap(player);
  const auto row = SkillRow(kRowId, 61).Row();
  // Across camps: only the condition flagged for it, with its remaining turns and its reaction.
  act::subject_t subject = Subject(*player);
  EXPECT_TRUE(Effect<logic::copy_conditions_t>(row, *user)->apply_to_target(subject, *hero));
  EXPECT_TRUE(player->has_condition(kSpread));
  EXPECT_FALSE(player->has_condition(kShared));
  EXPECT_FALSE(player->has_condition(kPoison));
  EXPECT_EQ(Turns(*player, kSpread), 7.0);
  EXPECT_EQ(subject.voices_more, std::vector<std::int32_t>{21});
  EXPECT_TRUE(hero->condition_reported);
  // Copied again: the line of a condition held before, and the reaction all the same (forced).
  act::subject_t again = Subject(*player);
  // The player still holds the condition from the first copy. The effect succeeds again, but the
  // line changes to "spread again" while the reaction 21 is repeated.
  EXPECT_TRUE(Effect<logic::copy_conditions_t>(row, *user)->apply_to_target(again, *hero));
  EXPECT_EQ(again.voices_more, std::vector<std::int32_t>{21});
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"[80ffff]Hero[] spread", "[80ffff]Hero[] spread again"}));
  // Within a camp: the other flag.
  act_order.suborders.clear();
  // The hero now holds three conditions: the spread one from the copy above, the shared one and a
  // plain mark. Only the shared one may pass to the aide, so the flag for crossing camps does not
  // work within one.
  Hold(*player, kShared);
  Hold(*player, kPlainMark);
  auto valet = Snap(ally);
  act::subject_t valet_subject = Subject(*ally);
  EXPECT_TRUE(Effect<logic::copy_conditions_t>(row, *hero)->apply_to_target(valet_subject, *valet));
  EXPECT_TRUE(ally->has_condition(kShared));
  EXPECT_FALSE(ally->has_condition(kSpread));
  EXPECT_FALSE(ally->has_condition(kPlainMark));
  EXPECT_EQ(AllLines(), std::vector<std::string>{"[80ffff]Aide[] shares"});
  // Not onto the user itself, and not on a miss.
  EXPECT_FALSE(Effect<logic::copy_conditions_t>(row, *hero)->apply_to_target(subject, *hero));
  // The foe still has a condition it could pass to the aide, so the refusal here comes from the
  // miss alone.
  act::subject_t missed = Subject(*ally, 1);
  EXPECT_FALSE(Effect<logic::copy_conditions_t>(row, *user)->apply_to_target(missed, *valet));
}

}  // namespace condition_effects_test

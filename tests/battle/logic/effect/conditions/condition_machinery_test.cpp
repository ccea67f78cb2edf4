// The condition machinery with its numbers: the chance thresholds and the resistance roll on
// pinned streams, the durations and their doubling, the lines by presence, the confusion's turn,
// the reflection kinds, the receptiveness special cases and the nullification line.
#include <gtest/gtest.h>

#include "battle/logic/effect/conditions/condition_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/records/logic_types.h"
#include "battle/unit/hug.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_causers.h"

namespace condition_machinery_test {

using namespace condition_test;
namespace X = tovrane::Xorshift;

// Drives condition rows through the real effect. A test snapshots a giver and a target, passes
// both to Work with a row, then checks the outcome against the live unit, the random streams and
// the act order. Streams and act order last through the whole test body, so a test that compares
// several runs reseeds or clears them itself.
class ConditionMachinery : public ConditionTest {
 protected:
  // The row's condition effect worked on `target` by `user`: its hit verdict and whether it gave.
  struct outcome_t {
    // The verdict of is_hit, taken before anything is applied. It can be true while `applied`
    // stays false: a reflected row with chance 0 passes this check and then lands on nobody.
    bool hit = false;
    bool applied = false;
    act::subject_t subject;
  };
  // Asks is_hit first and then applies whatever the verdict, so a row that misses also shows that
  // apply_to_target gives nothing. Both steps share one effect object, and a chance roll must
  // advance the stream once over the pair, as the tests that compare stream states demand.
  outcome_t Work(const SkillRow& row, logic::status_snapshot_t& user, logic::status_snapshot_t& target) {
    // The effect is built from the stored row, not from a temporary. A std::list leaves its
    // elements in place when more are pushed, so a reference to an earlier row stays valid.
    rows.push_back(row.Row());
    auto effect = Effect<logic::condition_t>(rows.back(), user);
    // Each call starts with a fresh subject, so nothing a former call noted in its subject carries
    // over to the next.
    outcome_t out{false, false, Subject(*target.unit)};
    out.hit = effect->is_hit(target);
    out.applied = effect->apply_to_target(out.subject, target);
    return out;
  }
  // Declared as a list for its stable addresses; a vector could move the rows when it grows.
  std::list<tovrane::info::skillinf_t> rows;
};

// Separates two thresholds: 100 ignores resistance altogether, while 50 skips the chance roll but
// still lets the target resist. With 100 a unit with resistance 0.5 takes the condition; with 50 a
// total of 0.5 + 0.6 = 1.1 keeps it off.
TEST_F(ConditionMachinery, ChanceThresholdsAndTheResistanceRoll) {
  const struct {
    float near;
    std::vector<std::int32_t> resistances;
    bool takes_hold;
    // Whether the target's stream may advance. It is false in each case because the outcomes are
    // certain: a sure or zero chance needs no draw, and neither does a resistance of 1.0 or more.
    bool stream_moves;
  } cases[] = {
      {100.0f, {kResistHalf}, true, false},               // sure: no roll at all
      {50.0f, {}, true, false},                           // no pre-roll, nothing to resist
      {0.0f, {}, false, false},                           // never
      {50.0f, {kResistHalf, kResistMore}, false, false},  // 1.1 in all: the roll always succeeds
      {50.0f, {kImmune}, false, false},                   // a single 1.0: immune
  };
  for (const auto& c : cases) {
    Seed(7);
    auto user = Snap(player);
    const auto foe = Npc(kQuiet, 50.0);
    // The resistances go on before the snapshot, so the snapshot is taken of a unit that already
    // has them.
    for (const std::int32_t id : c.resistances) Hold(*foe, id);
    auto target = Snap(foe);
    const std::uint32_t before = State(data::floor_stream::condition_second);
    const outcome_t out = Work(ConditionRow(kPoison, c.near), *user, *target);
    EXPECT_EQ(out.hit, c.takes_hold) << c.near;
    EXPECT_EQ(out.applied, c.takes_hold) << c.near;
    EXPECT_EQ(foe->has_condition(kPoison), c.takes_hold) << c.near;
    EXPECT_EQ(State(data::floor_stream::condition_second) != before, c.stream_moves) << c.near;
  }
}

TEST_F(ConditionMachinery, AChanceBelowOneIsRolledOnTheTargetsConditionStream) {
  auto user = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  auto target = Snap(foe);
  // `auto` makes a copy of the stream, so the prediction below draws from the copy and leaves the
  // real one where it was. Afterwards both must have the same state, which proves that exactly the
  // predicted draw took place.
  auto expected = data::floor_stream_for_change(data::floor_stream::condition_second);
  const bool hold = X::xorshift32_chance(expected, 0.5);
  // The other condition stream must stay untouched: with this target the roll belongs to
  // condition_second.
  const std::uint32_t first = State(data::floor_stream::condition_first);
  const outcome_t out = Work(ConditionRow(kSleep, 0.5f), *user, *target);
  EXPECT_EQ(out.hit, hold);
  EXPECT_EQ(State(data::floor_stream::condition_second), expected.state());
  EXPECT_EQ(State(data::floor_stream::condition_first), first);
}

TEST_F(ConditionMachinery, SleepLastsTwiceOnAnEnemyButNotOnThePlayer) {
  auto hero = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  auto enemy = Snap(foe);
  ASSERT_TRUE(Work(ConditionRow(kSleep, 100.0f), *hero, *enemy).applied);
  // The record gives sleep 3 to 3 turns; doubled for the enemy that makes 6. The second half swaps
  // the roles, and the player keeps the plain 3.
  EXPECT_EQ(Turns(*foe, kSleep), 6.0);
  ASSERT_TRUE(Work(ConditionRow(kSleep, 100.0f), *enemy, *hero).applied);
  EXPECT_EQ(Turns(*player, kSleep), 3.0);
}

TEST_F(ConditionMachinery, NewSleepMakesAComputerUnitForgetItsTarget) {
  auto hero = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  // Gives the controller a remembered target first; without it the check that the memory is
  // cleared would pass for a unit that never had one.
  logic::get_ai(*foe).memory_a.assign(12, 3, 4);
  auto enemy = Snap(foe);
  ASSERT_TRUE(Work(ConditionRow(kSleep, 100.0f), *hero, *enemy).applied);
  EXPECT_FALSE(logic::get_ai(*foe).memory_a.is_set());
  EXPECT_TRUE(enemy->status_refresh);
}

TEST_F(ConditionMachinery, EqualBoundsDrawNoDurationAndARangeDrawsOne) {
  auto hero = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  auto enemy = Snap(foe);
  // Sleep has the bounds (3, 3), so its length is known without a draw. Poison has (2, 5) and
  // takes one draw from the same stream.
  const std::uint32_t before = State(data::floor_stream::duration);
  ASSERT_TRUE(Work(ConditionRow(kSleep, 100.0f), *hero, *enemy).applied);
  EXPECT_EQ(State(data::floor_stream::duration), before);
  // Copied after the sleep and right before the poison, so that the copy starts from the state the
  // poison will draw from.
  auto expected = data::floor_stream_for_change(data::floor_stream::duration);
  const std::int32_t turns = X::xorshift32_random_range({2, 5}, expected);
  ASSERT_TRUE(Work(ConditionRow(kPoison, 100.0f), *hero, *enemy).applied);
  EXPECT_EQ(State(data::floor_stream::duration), expected.state());
  // The drawn number is the stored one: poison on an enemy is not doubled as sleep is.
  EXPECT_EQ(Turns(*foe, kPoison), turns);
}

TEST_F(ConditionMachinery, TheLineIsBasePlusOneWhenNewAndBaseWhenHeldBefore) {
  auto hero = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  auto enemy = Snap(foe);
  ASSERT_TRUE(Work(ConditionRow(kPoison, 100.0f), *hero, *enemy).applied);
  // The same snapshots are used again, so the unit now has the poison from the first call. Base 25
  // is the line for a unit that had it before and 26 the line for a new one, hence "poisoned"
  // comes first and "poisoned again" second.
  Work(ConditionRow(kPoison, 100.0f), *hero, *enemy);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"[ff8000]Imp[] poisoned", "[ff8000]Imp[] poisoned again"}));
  EXPECT_TRUE(enemy->condition_reported);
  EXPECT_EQ(enemy->first_bad_condition, kPoison);
}

TEST_F(ConditionMachinery, ConfusionAlwaysTurnsTheUnitElsewhere) {
  auto expected = data::floor_stream_for_change(data::floor_stream::facing);
  // The draw covers 0 to 6, seven values for eight facings. A draw equal to the present facing is
  // replaced by 7, so the unit turns in any case. With a draw of 3, a unit facing 3 ends at 7 and
  // a unit facing 4 ends at 3.
  const std::int32_t draw = X::xorshift32_random_range({0, 6}, expected);
  // The first facing collides with the draw; the second is sure to differ from it, since adding 1
  // modulo 7 never gives the same value back. Together they take both branches.
  for (const std::int32_t facing : {draw, (draw + 1) % 7}) {
    // The same seed as in SetUp, so each pass repeats the draw predicted above.
    Seed(0x1234567u);
    auto hero = Snap(player);
    const auto foe = Npc(kQuiet, 50.0);
    foe->dir = facing;
    auto enemy = Snap(foe);
    ASSERT_TRUE(Work(ConditionRow(kConfusion, 100.0f), *hero, *enemy).applied);
    EXPECT_EQ(foe->dir, facing == draw ? 7 : draw);
    EXPECT_NE(foe->dir, facing);
  }
}

TEST_F(ConditionMachinery, ReflectionKindsByPassive) {
  // The skill table is rewritten and its cached copy reset; without the reset, rows read earlier
  // could still be served.
  WriteTable("btSkill", test_support::Fld1(88, {SkillRow(kRowId, 2).Set<std::uint8_t>(0x20, 0x01).Record()}));
  tovrane::master_table<tovrane::info::skillinf_t>().reset();
  const SkillRow reflectable = ConditionRow(kSilence, 100.0f).Set<std::uint8_t>(0x54, 0x20);
  rows.push_back(reflectable.Row());
  // Asks for the reflection kind directly, without applying the effect. Each call makes a new
  // unit, so one passive is tested at a time. It reads rows.back(), so no other row may be pushed
  // while it is in use.
  const auto kind_for = [&](std::int32_t passive) {
    auto user = Snap(player);
    const auto foe = Npc(kQuiet, 50.0);
    Hold(*foe, passive);
    auto target = Snap(foe);
    auto effect = Effect<logic::condition_t>(rows.back(), *user);
    return logic::check_reflection(*effect, *target);
  };
  EXPECT_EQ(kind_for(kReflectAll), 1);
  // A reflection chance of 1.2 is certain and must give kind 2 without touching the stream; only a
  // chance below 1, such as 0.4, is rolled.
  const std::uint32_t before = State(data::floor_stream::reflection);
  EXPECT_EQ(kind_for(kReflectSure), 2);
  EXPECT_EQ(State(data::floor_stream::reflection), before);
  std::set<std::int32_t> seen;
  // Tries seeds until both results have come up, at most 39 of them. The size check after the loop
  // keeps the test from passing on one outcome alone.
  for (std::uint32_t seed = 1; seed < 40 && seen.size() < 2; ++seed) {
    Seed(seed);
    auto expected = data::floor_stream_for_change(data::floor_stream::reflection);
    const std::int32_t kind = X::xorshift32_chance(expected, 0.4) ? 2 : 0;
    EXPECT_EQ(kind_for(kReflectSome), kind) << seed;
    seen.insert(kind);
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ConditionMachinery, ReceptivenessSpecialCases) {
  auto hero = Snap(player);
  auto valet = Snap(ally);
  const auto foe = Npc(kQuiet, 50.0);
  auto enemy = Snap(foe);
  // The row names sleep, yet the checks below pass other conditions: the condition asked about is
  // the argument, so one effect serves them all.
  rows.push_back(ConditionRow(kSleep, 100.0f).Row());
  auto effect = Effect<logic::condition_t>(rows.back(), *hero);
  // The gauge condition needs the player's worn kind-7 item above the floor.
  EXPECT_FALSE(logic::can_receive_condition(*effect, *hero, &Condition(kGauge)));
  // A second value of 0 is enough to receive the condition. The item belongs to the hero, and the
  // enemy is refused even while it lies in the belongings.
  tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(Weapon(unit_test::kHero, 0));
  EXPECT_TRUE(logic::can_receive_condition(*effect, *hero, &Condition(kGauge)));
  EXPECT_FALSE(logic::can_receive_condition(*effect, *enemy, &Condition(kGauge)));
  // Not on valets.
  EXPECT_FALSE(logic::can_receive_condition(*effect, *valet, &Condition(kValetFree)));
  EXPECT_TRUE(logic::can_receive_condition(*effect, *enemy, &Condition(kValetFree)));
  // No seizure of a unit already held.
  EXPECT_TRUE(logic::can_receive_condition(*effect, *enemy, &Condition(kSeizure)));
  auto hold = std::make_shared<unit::hug_t>();
  // The enemy's snapshot was taken before this hold, and the answer still changes from true to
  // false, so the check has to read the live unit and not a state stored in the snapshot.
  foe->held_by = hold;
  EXPECT_FALSE(logic::can_receive_condition(*effect, *enemy, &Condition(kSeizure)));
  // A missing condition or a fallen target takes nothing.
  EXPECT_FALSE(logic::can_receive_condition(*effect, *enemy, nullptr));
  // Hit points are fractional, and 0.5 already counts as fallen although it is above zero.
  foe->hp = 0.5;
  EXPECT_FALSE(logic::can_receive_condition(*effect, *enemy, &Condition(kSleep)));
}

TEST_F(ConditionMachinery, TheGaugeConditionSpendsTheItemWithALine) {
  auto hero = Snap(player);
  // Starts at 2 so that the spending shows as a step down to 1, with the item still in the table.
  tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(Weapon(unit_test::kHero, 2));
  auto foe = Snap(Npc(kQuiet, 50.0));
  const outcome_t out = Work(ConditionRow(kGauge, 100.0f), *foe, *hero);
  EXPECT_TRUE(out.applied);
  EXPECT_EQ(tovrane::data::item_table(tovrane::data::item_box::belongings).records.back().level(), 1);
  EXPECT_EQ(AllLines(), std::vector<std::string>{"[80ffff]Hero[] spends a gauge"});
}

TEST_F(ConditionMachinery, ReflectionThatLandsNothingGivesOneNullificationLinePerUnit) {
  auto user = Snap(Npc(kQuiet, 50.0));
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
  Hold(*foe, kReflectAll);
  auto target = Snap(foe);
  // The near chance 0 never takes hold on the user.
  const SkillRow row = ConditionRow(kSilence, 0.0f).Set<std::uint8_t>(0x54, 0x20);
  const outcome_t first = Work(row, *user, *target);
  // The second call gets a fresh subject, so the single line cannot depend on a mark in the
  // subject. Both subjects are marked nullified, but the act order gains one line for the unit.
  const outcome_t second = Work(row, *user, *target);
  EXPECT_TRUE(first.hit);  // the reflected case asks the receptiveness only
  EXPECT_FALSE(first.applied);
  EXPECT_FALSE(second.applied);
  EXPECT_TRUE(first.subject.nullified);
  EXPECT_TRUE(second.subject.nullified);
  EXPECT_EQ(Dump(), std::vector<std::string>{"log3"});
  EXPECT_EQ(AllLines(), std::vector<std::string>{"[ff80ff]Hex[] on [ff8000]Imp[] came to nothing"});
  EXPECT_FALSE(foe->has_condition(kSilence));
}

TEST_F(ConditionMachinery, AReflectedConditionLandsOnTheUser) {
  auto user = Snap(Npc(kQuiet, 50.0));
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
  Hold(*foe, kReflectAll);
  auto target = Snap(foe);
  const outcome_t out = Work(ConditionRow(kSilence, 100.0f).Set<std::uint8_t>(0x54, 0x20), *user, *target);
  EXPECT_TRUE(out.applied);
  EXPECT_TRUE(user->unit->has_condition(kSilence));
  EXPECT_FALSE(foe->has_condition(kSilence));
  // Pins the order as well: the log line of moment 3, then that of moment 4, then the suborder of
  // the status comparison.
  EXPECT_EQ(Dump(), (std::vector<std::string>{"log3", "log4", "status"}));
}

TEST_F(ConditionMachinery, TheSameSeedGivesTheSameOutcomesTwice) {
  const auto run = [&] {
    // Seeded once per run, not per round: each of the six rounds goes on from the draws of the one
    // before, so a single extra or missing draw would shift the later results.
    Seed(99);
    act_order.suborders.clear();
    std::vector<double> out;
    for (int i = 0; i < 6; ++i) {
      auto hero = Snap(player);
      const auto foe = Npc(kQuiet, 50.0);
      Hold(*foe, kResistHalf);
      auto enemy = Snap(foe);
      Work(ConditionRow(kPoison, 0.7f), *hero, *enemy);
      // Records the remaining turns, or -1 when the poison did not take hold, so the comparison
      // covers both the rolls and the durations.
      out.push_back(Turns(*foe, kPoison));
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(ConditionMachinery, TheChanceBoostRaisesTheChanceAndDividesTheResistance) {
  // Makes a new giver with the boost and a new target each time, so a condition from an earlier
  // call cannot affect the next one.
  const auto work = [&](std::int32_t condition, bool resisted) {
    const auto own = Npc(kQuiet, 50.0, 0x100, {2, 2});
    Hold(*own, kBoostPoison);
    auto user = Snap(own);
    const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
    if (resisted) Hold(*foe, kResistHalf);
    auto target = Snap(foe);
    return Work(ConditionRow(condition, 0.5f), *user, *target).applied;
  };
  std::set<bool> seen;
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    // 0.5 raised by (2 - 1) x 0.5 to 1.0: no chance roll, and nothing resists: no draw at all.
    Seed(seed);
    const std::uint32_t before = State(data::floor_stream::condition_second);
    EXPECT_TRUE(work(kPoison, false)) << seed;
    EXPECT_EQ(State(data::floor_stream::condition_second), before) << seed;
    // A resistance of 0.5 divided by 2: a single roll of 0.25.
    auto expected = data::floor_stream_for_change(data::floor_stream::condition_second);
    // The resistance roll succeeds when the target resists, so the poison holds when it fails. The
    // boosted chance of 1.0 draws nothing, which leaves this as the single draw.
    const bool holds = !X::xorshift32_chance(expected, 0.25);
    EXPECT_EQ(work(kPoison, true), holds) << seed;
    EXPECT_EQ(State(data::floor_stream::condition_second), expected.state()) << seed;
    seen.insert(holds);
    // The boost names poison only: sleep keeps its 0.5 and rolls for it.
    const std::uint32_t rolled = State(data::floor_stream::condition_second);
    // The outcome does not matter here, only that the stream moved.
    work(kSleep, false);
    EXPECT_NE(State(data::floor_stream::condition_second), rolled) << seed;
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ConditionMachinery, ThePlayersPoisonerAndBinderAreRecorded) {
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 8});
  auto giver = Snap(foe);
  auto hero = Snap(player);
  const data::floor_causer_t poisoner = data::poisoner_for_change();
  const data::floor_causer_t binder = data::binder_for_change();
  ASSERT_TRUE(Work(ConditionRow(kPoison, 100.0f), *giver, *hero).applied);
  EXPECT_EQ(poisoner.record_id, kQuiet);
  EXPECT_EQ(poisoner.sides, 0x100u);
  EXPECT_EQ(binder.record_id, 0);
  ASSERT_TRUE(Work(ConditionRow(kSeizure, 100.0f), *giver, *hero).applied);
  EXPECT_EQ(binder.record_id, kQuiet);
  EXPECT_EQ(binder.sides, 0x100u);
  // Only the player's causers are kept.
  poisoner.record_id = 0;
  const auto other = Npc(kQuiet, 50.0, 0x100, {9, 9});
  auto enemy = Snap(other);
  ASSERT_TRUE(Work(ConditionRow(kPoison, 100.0f), *hero, *enemy).applied);
  EXPECT_EQ(poisoner.record_id, 0);
}

TEST_F(ConditionMachinery, AValetWithShortenedConditionsHasOneTurnLess) {
  auto giver = Snap(Npc(kQuiet, 50.0, 0x100, {8, 8}));
  auto valet = Snap(ally);
  ASSERT_TRUE(Work(ConditionRow(kSleep, 100.0f), *giver, *valet).applied);
  EXPECT_EQ(Turns(*ally, kSleep), 6.0);  // doubled off the player
  // Set after the sleep was given, so those 6 turns are unaffected. From here one turn is taken
  // off: the mark falls from 3 to 2 and the confusion from 4 to 3, neither of them doubled.
  logic::get_ai(*ally).shortened_conditions = true;
  ASSERT_TRUE(Work(ConditionRow(kPlainMark, 100.0f), *giver, *valet).applied);
  EXPECT_EQ(Turns(*ally, kPlainMark), 2.0);
  ASSERT_TRUE(Work(ConditionRow(kConfusion, 100.0f), *giver, *valet).applied);
  EXPECT_EQ(Turns(*ally, kConfusion), 3.0);
}

TEST_F(ConditionMachinery, TurningAUnitAgainstItsOwnSideMarksItsController) {
  auto giver = Snap(Npc(kQuiet, 50.0, 0x100, {2, 2}));
  const auto mate = Npc(unit_test::kEnemy, 50.0, 0x100, {8, 8});  // speaks reactions
  auto target = Snap(mate);
  const outcome_t same = Work(ConditionRow(kTurnCoat, 100.0f), *giver, *target);
  ASSERT_TRUE(same.applied);
  EXPECT_TRUE(logic::get_ai(*mate).turned);
  EXPECT_EQ(same.subject.voices_more, std::vector<std::int32_t>{39});  // the generic reaction among its own
  // Given by the player: another side, no turned flag, and the generic reaction has no code here.
  auto hero = Snap(player);
  const auto other = Npc(unit_test::kEnemy, 50.0, 0x100, {9, 9});
  auto foe = Snap(other);
  const outcome_t across = Work(ConditionRow(kTurnCoat, 100.0f), *hero, *foe);
  ASSERT_TRUE(across.applied);
  EXPECT_FALSE(logic::get_ai(*other).turned);
  EXPECT_TRUE(across.subject.voices_more.empty());
}

TEST_F(ConditionMachinery, TheTransformationSetsTheWaitCounter) {
  auto hero = Snap(player);
  const auto foe = Npc(kQuiet, 50.0);
  auto enemy = Snap(foe);
  ASSERT_TRUE(Work(ConditionRow(kTransform, 100.0f), *hero, *enemy).applied);
  EXPECT_EQ(logic::get_ai(*foe).wait_count, 12);  // without the setting
  Config({{3, 50}, {4, 60}, {180, 5}});
  tovrane::btconfig_unload();  // read afresh
  // A second unit, since the first already has its counter at 12; only a new one shows the value 5
  // from the setting.
  const auto other = Npc(kQuiet, 50.0, 0x100, {9, 9});
  auto second = Snap(other);
  ASSERT_TRUE(Work(ConditionRow(kTransform, 100.0f), *hero, *second).applied);
  EXPECT_EQ(logic::get_ai(*other).wait_count, 5);
}

TEST_F(ConditionMachinery, TheLineBeforeNamesTheSourceByItsKind) {
  const struct {
    std::int32_t source;
    float text;
    const char* line;
  } cases[] = {
      {kTrapSource, 300.0f, "[ff8000]Imp[] caught by [40ff40]Snare[]"},
      {kItemSource, 301.0f, "[ff8000]Imp[] hit by [ffff40]Potion[]"},
      {kSkillSource, 302.0f, "[ff8000]Imp[] struck by [ff80ff]Bolt[]"},
  };
  for (const auto& c : cases) {
    act_order.suborders.clear();
    request.source_id = c.source;
    auto hero = Snap(player);
    auto enemy = Snap(Npc(kQuiet, 50.0));
    // The row stores the text number as a float, so 300.0 picks text 300. The source id decides
    // which name and colour go into it, and this line comes before the condition's own.
    ASSERT_TRUE(Work(ConditionRow(kPoison, 100.0f).Set(0x40, c.text), *hero, *enemy).applied);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{c.line, "[ff8000]Imp[] poisoned"})) << c.source;
  }
  // No source, no line before.
  act_order.suborders.clear();
  request.source_id = 0;
  auto hero = Snap(player);
  auto enemy = Snap(Npc(kQuiet, 50.0));
  // Keeps text 300 in the row, so it is the missing source alone that drops the line.
  ASSERT_TRUE(Work(ConditionRow(kPoison, 100.0f).Set(0x40, 300.0f), *hero, *enemy).applied);
  EXPECT_EQ(AllLines(), std::vector<std::string>{"[ff8000]Imp[] poisoned"});
}

TEST_F(ConditionMachinery, ASeizureTurnsTheGiverAndStartsTheHold) {
  for (const bool held_has_subject : {false, true}) {
    act_order.suborders.clear();
    act_order.subjects.clear();
    logic::test::reset_moved_units();
    const auto own = Npc(kQuiet, 50.0, 0x100, {4, 6});
    const auto foe = Npc(kQuiet, 50.0, 0x100, {6, 6});
    // The hold is made by the seizing move; the condition turns the giver and starts its figure.
    const std::shared_ptr<unit::hug_t> hold = unit::start_hold(*own, *foe);
    // Faces the giver the opposite way, four steps round of eight, so that a turn must happen:
    // with a hold direction of 6 it starts at 2.
    own->dir = (hold->dir + 4) % 8;
    auto user = Snap(own);
    auto target = Snap(foe);
    if (held_has_subject) act_order.subjects.push_back(Subject(*foe));
    rows.push_back(ConditionRow(kSeizure, 100.0f).Row());
    auto effect = Effect<logic::condition_t>(rows.back(), *user);
    act::subject_t subject = Subject(*foe);
    logic::give_options_t options;
    // Calls give_condition itself rather than Work. The subject passed here is separate from the
    // act order's list, whose content decides between the two branches checked below.
    ASSERT_TRUE(logic::give_condition(*effect, subject, *target, Condition(kSeizure), options).added);
    EXPECT_EQ(own->dir, hold->dir);
    EXPECT_EQ(act_order.user.facing, hold->dir);
    EXPECT_TRUE(user->seized_someone);
    // With a subject for the held unit the giver is relocated (and queued as moved); without
    // one the act order takes the giver's area.
    const auto& moved = logic::moved_unit_list();
    // The list holds weak pointers; one whose unit is gone locks to null and cannot match.
    const bool queued = std::any_of(moved.begin(), moved.end(), [&](const auto& m) { return m.lock() == own; });
    EXPECT_EQ(queued, held_has_subject);
    if (!held_has_subject) {
      EXPECT_EQ(act_order.user_area, own->area());
    }
    // The hold's figure must be the first suborder, ahead of anything the condition adds.
    const auto* hug = act_order.suborders.empty()
                          ? nullptr
                          : dynamic_cast<const act::begin_hug_so*>(act_order.suborders.front().get());
    ASSERT_NE(hug, nullptr);
    EXPECT_EQ(hug->unit, static_cast<tovrane::gameid::UNIT_ID>(own->id));
    EXPECT_EQ(hug->partner, static_cast<tovrane::gameid::UNIT_ID>(foe->id));
    EXPECT_FALSE(hug->flag);
  }
}

TEST_F(ConditionMachinery, OutlandishRowNumbersAndAUserOffTheFloorStayInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto hero = Snap(player);
  // Four turns from the row, spread by its integer part on the duration stream.
  const auto spread_row = [](float spread) {
    return ConditionRow(kPlainMark, 100.0f).Set(0x24, 4).Set(0x28, 4).Set(0x2C, 4).Set(0x3C, spread);
  };
  // Each of these comes down to a spread of zero: the negatives and NaN give none, and 0.9 has the
  // integer part 0. No draw is made and the 4 turns stand.
  for (const float spread : {-inf, nan, -3.5f, 0.9f}) {
    const auto foe = Npc(kQuiet, 50.0);
    auto enemy = Snap(foe);
    const std::uint32_t before = State(data::floor_stream::duration);
    ASSERT_TRUE(Work(spread_row(spread), *hero, *enemy).applied) << spread;
    EXPECT_EQ(State(data::floor_stream::duration), before) << spread;
    EXPECT_EQ(Turns(*foe, kPlainMark), 4.0) << spread;
  }
  auto expected = data::floor_stream_for_change(data::floor_stream::duration);
  // An infinite spread is capped at 2,000,000,000. With the 4 base turns the largest sum is
  // 2,000,000,004, still below the 32-bit limit of 2,147,483,647.
  const std::int32_t draw = X::xorshift32_random_range({0, 2'000'000'000}, expected);
  const auto foe = Npc(kQuiet, 50.0);
  auto enemy = Snap(foe);
  ASSERT_TRUE(Work(spread_row(inf), *hero, *enemy).applied);
  EXPECT_EQ(State(data::floor_stream::duration), expected.state());
  EXPECT_EQ(Turns(*foe, kPlainMark), 4.0 + draw);
  // A line before whose number no text can have: the condition lands all the same.
  request.source_id = kTrapSource;
  // The source set above is needed for this case, since without one no line before is attempted
  // and the huge number would go unused. Casting 1.0e20 to a 32-bit integer is undefined in C++,
  // so it must not be converted unchecked.
  const auto other = Npc(kQuiet, 50.0, 0x100, {9, 9});
  auto second = Snap(other);
  EXPECT_TRUE(Work(ConditionRow(kPlainMark, 100.0f).Set(0x40, 1.0e20f), *hero, *second).applied);
  // A user off the floor is near nobody: the far chance (never) holds.
  request.source_id = 0;
  const auto away = Npc(kQuiet, 50.0, 0x100, {2, 2});
  away->has_area_t::area = {act::unset_word, act::unset_word, act::unset_word, act::unset_word};
  auto giver = Snap(away);
  // Stands next to the cell where the giver was placed, so it would be near if the giver still had
  // its area. The near chance of 100 could not miss; the miss therefore comes from the far chance
  // of 0.
  const auto near = Npc(kQuiet, 50.0, 0x100, {3, 2});
  auto target = Snap(near);
  EXPECT_FALSE(Work(ConditionRow(kPlainMark, 100.0f).Set(0x38, 0.0f), *giver, *target).hit);
  EXPECT_FALSE(near->has_condition(kPlainMark));
}

TEST_F(ConditionMachinery, AGiverOfThreeCellsStaysWhereItStandsWhenItSeizes) {
  const auto own = Npc(kQuiet, 50.0, 0x100, {4, 6});
  // Spans 4 to 7 and 6 to 9, three cells each way with the end not counted.
  own->has_area_t::area = {4, 6, 7, 9};
  const auto foe = Npc(kQuiet, 50.0, 0x100, {8, 7});
  const std::shared_ptr<unit::hug_t> hold = unit::start_hold(*own, *foe);
  auto user = Snap(own);
  auto target = Snap(foe);
  // A subject for the held unit leads to the branch that relocates a one-cell giver, so the
  // unchanged area below is due to the giver's size. It still turns to the hold's direction.
  act_order.subjects.push_back(Subject(*foe));
  rows.push_back(ConditionRow(kSeizure, 100.0f).Row());
  auto effect = Effect<logic::condition_t>(rows.back(), *user);
  act::subject_t subject = Subject(*foe);
  ASSERT_TRUE(logic::give_condition(*effect, subject, *target, Condition(kSeizure), {}).added);
  EXPECT_EQ(own->area(), (tovrane::h_rect_t<int>{4, 6, 7, 9}));
  EXPECT_EQ(own->dir, hold->dir);
}

}  // namespace condition_machinery_test

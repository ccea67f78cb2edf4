// The damage computation's exact numbers: the survival margin, the fatal blow's nines, the exact
// kill, the restrained attack, the rounding, and the critical, fatal and discarded draws on
// pinned floor streams.
#include <cmath>
#include <limits>

#include "battle/logic/effect/attack/attack_fixture.h"
#include "data/random/xorshift_draws.h"

namespace attack_damage_test {

using namespace attack_test;
using unit_test::kEnemy;

namespace {

// Compares the computation's results as exact doubles, so a changed order of arithmetic or
// rounding shows up at once. Inputs joins two snapshots and a row but leaves subject, fatal_out
// and action unset; a test that looks at those outcomes fills them in before the call. Passives
// are given to the units behind the snapshots, and a computation made afterwards takes them into
// account. Where chance is involved, a test copies the floor stream first, replays the expected
// draws on the copy and then compares outcome or state with the real stream.
class Damage : public AttackTest {};

// The margin kept is the smallest double above 1. Taken from 1.5 it leaves exactly
// 1.0000000000000002; taken from 10 the difference rounds to 9, which leaves 1. The fraction in
// the second case also shows that the limit acts after the damage is rounded to a whole number,
// since rounding last would give 0.
TEST_F(Damage, TheSurvivalRuleLeavesOneHpOrJustAboveIt) {
  const struct {
    double hp;
    double damage;
    double left;
  } cases[] = {{10.0, 9.0, 1.0}, {1.5, 0.4999999999999998, 1.0000000000000002}};
  // Fixed damage 25 without defence, the target survives (P2 bit 0).
  const info::skillinf_t& row = Keep(Row(0x10 | 0x80, 0, 0x01, 1.0f, 25.0f));
  for (const auto& c : cases) {
    auto attacker = Entry(Foe(kEnemy, 100.0));
    auto target = Entry(Foe(kEnemy, c.hp));
    const logic::damage_result_t result = logic::compute_attack_damage(Inputs(*attacker, *target, row));
    EXPECT_EQ(result.damage, c.damage) << c.hp;
    EXPECT_EQ(c.hp - result.damage, c.left) << c.hp;
    EXPECT_FALSE(result.equipment);
  }
}

// The maximum of 150 lies below 1000, the next power of ten, so the damage is the largest double
// under 1000. The row's own fixed 10 plays no part in it.
TEST_F(Damage, AFatalBlowDealsTheLargestFigureOfNinesBelowTheNextPowerOfTen) {
  const info::skillinf_t& row = Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 10.0f).Set<std::int8_t>(0x2A, 100));
  auto attacker = Entry(Foe(kEnemy, 100.0));
  auto target = Entry(Foe(kEnemy, 150.0));
  target->max_hp = 150.0;
  act::subject_t subject = Subject(*target->unit);
  bool fatal = false;
  logic::damage_inputs_t in = Inputs(*attacker, *target, row);
  in.subject = &subject;
  in.fatal_out = &fatal;
  // The state is read before the call so that the last check can show that a certain blow leaves
  // the stream where it was.
  const std::uint32_t drawn_before = Stream(data::floor_stream::fatal).state();
  EXPECT_EQ(logic::compute_attack_damage(in).damage, 999.9999999999999);
  EXPECT_TRUE(fatal);
  EXPECT_TRUE(subject.fatal_blow);
  EXPECT_EQ(Stream(data::floor_stream::fatal).state(), drawn_before);  // a chance of 1 draws nothing
}

TEST_F(Damage, AnExactKillDealsTheLargestDoubleBelowTheCapPlusOne) {
  const info::skillinf_t& row = Keep(Row(0x80, 0x08));
  // The attacker has no stats, so the ordinary formula would give 0 and the figure can come only
  // from the target's cap of 50.
  auto attacker = Entry(Foe(kEnemy, 100.0));
  auto target = Entry(Foe(kEnemy, 50.0));
  target->max_hp = 50.0;
  const logic::damage_result_t result = logic::compute_attack_damage(Inputs(*attacker, *target, row));
  EXPECT_EQ(result.damage, std::nextafter(51.0, 0.0));
  EXPECT_FALSE(result.equipment);
}

TEST_F(Damage, ARestrainedAttackKeepsTheRawStatAndCannotKillUnlessPassive37LiftsIt) {
  // Stat 2 of 40, scale 2, offset 5, ratio 3, no defence.
  const info::skillinf_t& row = Keep(Row(0x40 | 0x80, 0, 0, 2.0f, 5.0f, 3.0f));
  auto attacker = Entry(Foe(kEnemy, 100.0), {0.0, 40.0, 0.0, 0.0});
  auto sturdy_target = Entry(Foe(kEnemy, 100.0));
  // The raw 40 goes through unchanged: scale 2, offset 5 and ratio 3 are all ignored while the
  // attack is restrained.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *sturdy_target, row)).damage, 40.0);
  auto weak_target = Entry(Foe(kEnemy, 30.0));
  // The raw 40 would kill a target with 30 HP, so the damage is limited by the survival margin
  // instead and comes to 29.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *weak_target, row)).damage, 30.0 - 1.0000000000000002);
  // Given only after the restrained cases have run, since the same attacker and row are used for
  // both halves of the test.
  Give(*attacker->unit, logic::restraint_lift_kind);
  // (2 x 40 + 5) x (1 + 3 - 1), and a kill is allowed again.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *sturdy_target, row)).damage, 255.0);
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *weak_target, row)).damage, 255.0);
}

// The fraction is cut toward zero, so -2.7 becomes -2 where rounding down would give -3.
// 2147483647.9 is still under the cap and loses only its fraction, infinity lands on the cap, and
// NaN becomes 0 so that it cannot spread into the HP.
TEST_F(Damage, RoundingTruncatesTheSizeKeepsTheSignAndCapsAt2To31) {
  const struct {
    double in;
    double out;
  } cases[] = {{3000000000.4, 2147483648.0}, {-3000000000.4, -2147483648.0}, {2147483647.9, 2147483647.0},
               {-2.7, -2.0}, {12.99, 12.0}, {std::numeric_limits<double>::infinity(), 2147483648.0},
               {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const auto& c : cases) EXPECT_EQ(logic::round_attack_damage(c.in), c.out) << c.in;
}

TEST_F(Damage, DefenceHalvesTheTargetsThirdStatAndTheRatioBelowOneScalesTheMultiplier) {
  // Stat 2 of 40 less half of the target's 16, then x 0.5.
  const info::skillinf_t& row = Keep(Row(0, 0, 0, 1.0f, 0.0f, 0.5f));
  auto attacker = Entry(Foe(kEnemy, 100.0), {0.0, 40.0, 0.0, 0.0});
  auto target = Entry(Foe(kEnemy, 100.0), {0.0, 0.0, 16.0, 0.0});
  // 40 - 16 / 2 = 32, and the multiplier 1 + 0.5 - 1 = 0.5 brings it to 16.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *target, row)).damage, 16.0);
}

// Over 80, the sum of critical and fatal without evasion, critical is 60 / 80 = 0.75 and fatal is
// 20 / 80 = 0.25.
TEST_F(Damage, TheSharedPercentagesGiveCriticalThreeQuartersAndFatalOneQuarter) {
  // Critical 60, evasion 30, fatal 20: the sum is 110, so each is taken over 80.
  const info::skillinf_t& row =
      Keep(Row(0x10, 0, 0, 1.0f, 10.0f).Set<std::int8_t>(0x28, 60).Set<std::int8_t>(0x29, 30).Set<std::int8_t>(0x2A, 20));
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    // Pin gives stream i the seed plus i, so consecutive seeds would hand one stream the state its
    // neighbour had a round earlier. The multiplier keeps the rounds apart.
    Pin(seed * 0x9E3779B9u);
    // Copied by value before the computation: drawing from the copies predicts the outcome without
    // moving the real streams.
    data::floor_stream_t fatal_copy = Stream(data::floor_stream::fatal);
    data::floor_stream_t critical_copy = Stream(data::floor_stream::critical);
    const bool fatal_expected = 0.25 > tovrane::Xorshift::xorshift32_canonical(fatal_copy);
    critical_copy.next();  // the row is not the equipment's: one draw is discarded first
    // The fatal blow is decided first and rules out a critical hit, so a round in which both draws
    // would succeed counts as fatal only.
    const bool critical_expected = !fatal_expected && tovrane::Xorshift::xorshift32_canonical(critical_copy) < 0.75;

    auto user = Entry(Foe(kEnemy, 100.0));
    auto target = Entry(Foe(kEnemy, 100.0));
    auto attack = Effect<logic::attack_t>(row, *user);
    act::subject_t subject = Subject(*target->unit);
    bool fatal = false;
    logic::damage_inputs_t in = Inputs(*user, *target, row);
    in.subject = &subject;
    in.fatal_out = &fatal;
    // The critical roll works on the attack itself, which Inputs does not supply.
    in.action = attack.get();
    logic::compute_attack_damage(in);
    EXPECT_EQ(fatal, fatal_expected) << seed;
    EXPECT_EQ(subject.result == 3, critical_expected) << seed;
    EXPECT_EQ(subject.critical, critical_expected) << seed;
  }
}

TEST_F(Damage, TheWeaponsCriticalRollDiscardsOneDrawUnlessTheRowIsTheEquipments) {
  for (const bool equipment : {false, true}) {
    // Pinned again for each shape, so both start from the same state and differ only in the
    // discarded draw.
    Pin(77);
    SkillRow shape = Row(0x01);  // W holds, no critical percentage, no kind-21 passive
    if (equipment) shape.Set<std::uint8_t>(0x54, 0x80);
    const info::skillinf_t& row = Keep(shape);
    auto user = Entry(Foe(kEnemy, 100.0));
    auto target = Entry(Foe(kEnemy, 100.0));
    auto attack = Effect<logic::attack_t>(row, *user);
    data::floor_stream_t expected = Stream(data::floor_stream::critical);
    if (!equipment) expected.next();
    EXPECT_FALSE(logic::roll_critical(*attack, *target, false));
    // With no critical chance nothing is drawn for the roll itself, so the stream moves by the one
    // discarded draw, or not at all for the equipment's row.
    EXPECT_EQ(Stream(data::floor_stream::critical).state(), expected.state()) << equipment;
  }
}

TEST_F(Damage, TheWeaponsFatalChanceDiscardsOneDrawAndTriesOncePerTimeHeld) {
  for (const bool equipment : {false, true}) {
    Pin(1234);
    SkillRow shape = Row(0x01 | 0x10, 0, 0, 1.0f, 10.0f);
    if (equipment) shape.Set<std::uint8_t>(0x54, 0x80);
    const info::skillinf_t& row = Keep(shape);
    auto user = Entry(Foe(kEnemy, 100.0));
    Give(*user->unit, logic::fatal_chance_kind, {}, {0.0f, 0.3f});  // class 1 (an enemy): 0.3
    auto target = Entry(Foe(kEnemy, 100.0));
    act::subject_t subject = Subject(*target->unit);
    data::floor_stream_t copy = Stream(data::floor_stream::fatal);
    if (!equipment) copy.next();
    // The chance is stored as a float, so it is widened from 0.3f before the comparison; the
    // double 0.3 is a slightly different number.
    const bool expected = static_cast<double>(0.3f) > tovrane::Xorshift::xorshift32_canonical(copy);
    logic::damage_inputs_t in = Inputs(*user, *target, row);
    in.subject = &subject;
    logic::compute_attack_damage(in);
    EXPECT_EQ(subject.fatal_blow, expected) << equipment;
    // The passive is held once, so one try follows the discarded draw. A second try would leave
    // the real stream ahead of the copy.
    EXPECT_EQ(Stream(data::floor_stream::fatal).state(), copy.state()) << equipment;
  }
}

TEST_F(Damage, TheEvasionRollDrawsOnlyForAPositiveChance) {
  const std::uint32_t before = Stream(data::floor_stream::evasion).state();
  EXPECT_FALSE(logic::roll_evasion(0.0));
  EXPECT_FALSE(logic::roll_evasion(-1.0));
  EXPECT_EQ(Stream(data::floor_stream::evasion).state(), before);
  EXPECT_TRUE(logic::roll_evasion(1.0));
  // The copy is taken only now, because the roll at 1.0 just before may have moved the stream.
  data::floor_stream_t copy = Stream(data::floor_stream::evasion);
  EXPECT_EQ(logic::roll_evasion(0.5), 0.5 > tovrane::Xorshift::xorshift32_canonical(copy));
  EXPECT_EQ(Stream(data::floor_stream::evasion).state(), copy.state());
}

TEST_F(Damage, AnElementResistanceAndAnAttackerBonusScaleTheDamage) {
  // Element 1: the target resists 0.25 (class 1 column), the attacker adds 0.5.
  const info::skillinf_t& row = Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 100.0f).Set(0x44, 1));
  auto user = Entry(Foe(kEnemy, 100.0));
  auto target = Entry(Foe(kEnemy, 500.0));
  Give(*target->unit, logic::element_resistance_kind, {1, 0}, {0.0f, 0.25f});
  Give(*user->unit, logic::attack_bonus_by_element_kind, {1}, {0.0f, 0.5f});
  // The two shares are added before they are applied: 100 x (1 - 0.25 + 0.5) = 125. Multiplying
  // them one after the other would give 112.5.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*user, *target, row)).damage, 125.0);
  logic::damage_inputs_t reflected = Inputs(*user, *target, row);
  reflected.reflected = true;  // a reflected attack skips the element multiplier
  EXPECT_EQ(logic::compute_attack_damage(reflected).damage, 100.0);
}

TEST_F(Damage, TheRowsRaceGivesAFatalBlowAndAWeaponPassiveCanSpareARace) {
  // P1 bit 0 with the race at 0x24: a fatal blow on that race only.
  const info::skillinf_t& slayer = Keep(Row(0x10 | 0x80, 0x01, 0, 1.0f, 10.0f).Set(0x24, kRace));
  auto attacker = Entry(Foe(kEnemy, 100.0));
  // The two names belong to different enums, and the list needs a single element type, hence the
  // conversions.
  for (const std::int32_t master : {std::int32_t{kRaced}, std::int32_t{kEnemy}}) {
    auto target = Entry(Foe(master, 50.0));
    act::subject_t subject = Subject(*target->unit);
    logic::damage_inputs_t in = Inputs(*attacker, *target, slayer);
    in.subject = &subject;
    const double damage = logic::compute_attack_damage(in).damage;
    EXPECT_EQ(subject.fatal_blow, master == kRaced) << master;
    EXPECT_EQ(damage, master == kRaced ? 999.9999999999999 : 10.0) << master;  // the cap of 100 sets the figure
  }
  // A kind-67 passive naming the race turns the weapon's damage to 0 (W: P0 bit 0).
  const info::skillinf_t& weapon = Keep(Row(0x01 | 0x10 | 0x80, 0, 0, 1.0f, 10.0f));
  // The passive sits on the attacker and is given after the loop, so the fatal blows above are
  // computed without it.
  Give(*attacker->unit, logic::race_immunity_kind, {kRace});
  auto raced = Entry(Foe(kRaced, 50.0));
  auto other = Entry(Foe(kEnemy, 50.0));
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *raced, weapon)).damage, 0.0);
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *other, weapon)).damage, 10.0);
}

TEST_F(Damage, TheLinearPassivesAndTheThirdMultiplierMayLeaveANegativeDamage) {
  // A fixed 10 with the target's kind-9 column 1 of -3: M3 = -2, and the damage stays negative.
  const info::skillinf_t& row = Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 10.0f));
  auto attacker = Entry(Foe(kEnemy, 100.0));
  auto target = Entry(Foe(kEnemy, 50.0));
  // The multiplier is 1 - 3 = -2, which turns the fixed 10 into -20. Nothing raises the result to
  // 0, and rounding keeps the sign.
  Give(*target->unit, logic::taken_bonus_kind, {}, {0.0f, -3.0f});
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *target, row)).damage, -20.0);
  // The attacker's kind 96 on a class-1 attack: d + 0.5 d + 4.
  const info::skillinf_t& physical = Keep(Row(0x01 | 0x10 | 0x80, 0, 0, 1.0f, 10.0f));
  auto plain_target = Entry(Foe(kEnemy, 50.0));
  Give(*attacker->unit, logic::physical_linear_kind, {}, {4.0f, 0.5f});
  // Column 1 is the factor and column 0 the flat part: 10 + 5 + 4 = 19. The new target lacks the
  // passive that made the first result negative.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *plain_target, physical)).damage, 19.0);
}

TEST_F(Damage, TheDifficultyKeepsThePartyAliveOrAtOneDamageAndScalesByTheTargetsSide) {
  const info::skillinf_t& row = Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 25.0f));
  auto attacker = Entry(Foe(kEnemy, 100.0));
  const struct {
    std::uint8_t flags;
    float party_factor;
    float enemy_factor;
    double on_ally;
    double on_enemy;
  } cases[] = {{0x04, 1.0f, 1.0f, 9.0, 25.0},    // the party survives: 10 HP facing 25
               {0x10, 1.0f, 1.0f, 1.0, 25.0},    // the party takes 1
               {0x00, 2.0f, 0.5f, 50.0, 12.0}};  // the factors by side (12.5 truncated)
  // In the first case 25 would kill the ally, so it takes 9 and keeps 1 of its 10 HP. In the last
  // case no flag protects it, and it takes 50, more than it has.
  for (const auto& c : cases) {
    WriteTable("btDifficulty", test_support::Fld1(196, {FldRecord(196).Set(0, 0).Set(12, c.party_factor).Set(16, c.enemy_factor).Set<std::uint8_t>(192, c.flags)}));
    // The loaded table and the current difficulty are both dropped after the file is rewritten;
    // otherwise a case could still be computed with the row of the one before.
    tovrane::master_table<info::difficultyinf_t>().reset();
    info::reset_current_difficulty();
    const auto valet = Npc(unit_test::kAlly, 10.0, 0x02);
    auto ally_target = Entry(valet);
    auto enemy_target = Entry(Foe(kEnemy, 100.0));
    // The flags are a byte, which a stream would print as a character, so they are widened to int
    // for the failure message.
    EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *ally_target, row)).damage, c.on_ally) << int{c.flags};
    EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *enemy_target, row)).damage, c.on_enemy) << int{c.flags};
  }
}

TEST_F(Damage, ACriticalHitAddsItsConfiguredBonusAndMultiplier) {
  Config({{3, 50}, {4, 60}, {157, 0.5}, {158, 10.0}});
  // Critical 100 %: fixed 20 + 10, then x (1 + 0.5).
  const info::skillinf_t& row = Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 20.0f).Set<std::int8_t>(0x28, 100));
  auto user = Entry(Foe(kEnemy, 100.0));
  auto target = Entry(Foe(kEnemy, 100.0));
  auto attack = Effect<logic::attack_t>(row, *user);
  act::subject_t subject = Subject(*target->unit);
  logic::damage_inputs_t in = Inputs(*user, *target, row);
  in.subject = &subject;
  in.action = attack.get();
  // The bonus goes in before the multiplier: (20 + 10) x 1.5 = 45. The other order would give 40.
  EXPECT_EQ(logic::compute_attack_damage(in).damage, 45.0);
  EXPECT_EQ(subject.result, 3);
}

TEST_F(Damage, ThePlayersKind61PassivesScaleAndRaiseTheAttackStat) {
  // Stat 2 of 40: x (1 + 0.5) + 2 = 62; defence skipped.
  const info::skillinf_t& row = Keep(Row(0x80));
  Give(*player, logic::player_stat_kind, {}, {2.0f, 0.5f});
  auto attacker = Entry(player, {0.0, 40.0, 0.0, 0.0});
  auto target = Entry(Foe(kEnemy, 100.0));
  // The factor comes before the flat part: 40 x 1.5 + 2 = 62, whereas adding first would give 63.
  EXPECT_EQ(logic::compute_attack_damage(Inputs(*attacker, *target, row)).damage, 62.0);
}

}  // namespace

}  // namespace attack_damage_test

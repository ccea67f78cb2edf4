// Recovery and gauge effects with the numbers of their rules: the rounding of a recovery, the
// exact path of a maximum, the passives that turn or boost a recovery, TP given after damage, a
// value lowered, and the recovery judge's chance and generator.
#include "battle/logic/effect/classes/recovery_effects.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/effect/judges/judge_repair.h"
#include "battle/logic/records/logic_types.h"
#include "data/random/xorshift_draws.h"

namespace recovery_effects_test {

using namespace effect_test;
using unit_test::kEnemy;

namespace {

constexpr std::int32_t kRowId = 0x13800020;

// A recovery row: target index, source index, scale, offset, factor.
SkillRow RepairRow(std::int32_t target, std::int32_t source, float scale, float offset, float factor = 1.0f) {
  return SkillRow(kRowId, 3).Set(36, target).Set(40, source).Set(52, scale).Set(56, offset).Set(60, factor);
}
// Type 26 keeps its index at 32, not at 36 as a recovery row does. The amount is a positive number
// to be taken away.
SkillRow LowerRow(std::int32_t index, float amount) { return SkillRow(kRowId, 26).Set(32, index).Set(52, amount); }

class RecoveryEffects : public EffectTest {
 protected:
  // Heals `target` (an enemy of HP `hp`, worked by an enemy user) with a fixed amount.
  struct healed_t {
    // The subject is handed back by value, so a test can look at its voices, HP change and
    // resources after the effect is gone.
    bool applied = false;
    act::subject_t subject;
  };
  // The row is copied into a local because an effect keeps a pointer to it. The effect is a
  // temporary that ends with its statement, before the local does.
  healed_t Heal(const SkillRow& row, logic::status_snapshot_t& user, logic::status_snapshot_t& target) {
    const tovrane::info::skillinf_t record = row.Row();
    healed_t out{false, Subject(*target.unit)};
    out.applied = Effect<logic::repair_t>(record, user)->apply_to_target(out.subject, target);
    return out;
  }
};

// 0.4 and -3 both become a gain of 1, and 7.9 is cut to 7. An accepted heal therefore never
// restores nothing and never takes HP away.
TEST_F(RecoveryEffects, AnAmountBelowOneRestoresOneAndOthersAreTruncated) {
  const struct {
    float amount;
    double hp_after;
  } cases[] = {{0.4f, 51.0}, {7.9f, 57.0}, {-3.0f, 51.0}};
  for (const auto& c : cases) {
    auto healer = Snap(Npc(kQuiet, 100.0));
    const auto patient = Npc(kQuiet, 50.0);
    auto target = Snap(patient);
    // Log lines gather in the suborders. Clearing them per case lets the check below compare with
    // exactly one line.
    act_order.suborders.clear();
    const auto healed = Heal(RepairRow(23, 6, 0.0f, c.amount), *healer, *target);
    EXPECT_TRUE(healed.applied);
    EXPECT_EQ(patient->hp, c.hp_after) << c.amount;
    ASSERT_TRUE(healed.subject.hp);
    EXPECT_EQ(healed.subject.hp->change, c.hp_after - 50.0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"[ff8000]Imp[] HP+" + std::to_string(static_cast<int>(c.hp_after - 50.0))});
  }
}

// Source index 27 is the target's maximum. The sum 50 + 120 = 170 is handed on uncapped, with 120
// as a separate bound, so the capping is left to the HP write.
TEST_F(RecoveryEffects, TheMaximumAsSourcePassesTheExactSumWithTheCapAsBound) {
  auto healer = Snap(Npc(kQuiet, 100.0));
  const auto patient = Npc(kQuiet, 50.0);
  auto target = Snap(patient);
  // Only the snapshot's maximum is changed, and the 120 in the recorded write shows that the
  // effect reads it from there.
  target->max_hp = 120.0;
  EXPECT_TRUE(Heal(RepairRow(23, 27, 0.0f, 0.0f), *healer, *target).applied);
  ASSERT_EQ(patient->writes.size(), 1u);
  EXPECT_EQ(patient->writes[0].value, 170.0);
  EXPECT_EQ(patient->writes[0].maximum, 120.0);
}

TEST_F(RecoveryEffects, ADownOrNeutralTargetOrAMissIsRefusedWithoutAChange) {
  auto healer = Snap(Npc(kQuiet, 100.0));
  // HP of 0.5 already counts as down, since a unit needs at least 1 to be alive.
  auto down = Snap(Npc(kQuiet, 0.5));
  auto alive = Snap(Npc(kQuiet, 50.0));
  const tovrane::info::skillinf_t row = RepairRow(23, 6, 0.0f, 10.0f).Row();
  // The subject's result is set to 1 for the miss. The target itself is healthy, so that value
  // alone causes the refusal.
  act::subject_t missed = Subject(*alive->unit, 1);
  EXPECT_FALSE(Effect<logic::repair_t>(row, *healer)->apply_to_target(missed, *alive));
  act::subject_t fallen = Subject(*down->unit);
  EXPECT_FALSE(Effect<logic::repair_t>(row, *healer)->apply_to_target(fallen, *down));
  EXPECT_FALSE(missed.hp);
  EXPECT_FALSE(fallen.hp);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(RecoveryEffects, APassive45TurnsAHealOf30IntoALossWithItsReactions) {
  // The heal of 30 is taken away: 50 becomes 20, 80 becomes 50, and 25 stops at 0 and not at -5.
  // Voice 12 comes with every loss, and 15 joins it when HP reaches 20 %, exactly 20 included. A
  // fall brings 16 from a healer of the same camp or 17 from the other, in place of 15.
  const struct {
    const char* name;
    double hp;
    std::uint32_t healer_type;
    std::vector<std::int32_t> voices;
    double hp_after;
  } cases[] = {
      {"crossing 20 %", 50.0, 0x100, {12, 15}, 20.0},
      {"staying above 20 %", 80.0, 0x100, {12}, 50.0},
      {"falling, same camp", 25.0, 0x100, {12, 16}, 0.0},
      {"falling, other camp", 25.0, 0x02, {12, 17}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto healer = Snap(Npc(kQuiet, 100.0, c.healer_type));
    const auto patient = Npc(kEnemy, c.hp);
    Hold(*patient, kTurnsHeal);
    auto target = Snap(patient);
    // Byte 0x54 bit 7 is named by the same-camp mask, byte 0x55 bit 0 by the other-camp one.
    const auto healed = Heal(RepairRow(23, 6, 0.0f, 30.0f).Bit(0x54, 7).Bit(0x55, 0), *healer, *target);
    EXPECT_EQ(patient->hp, c.hp_after);
    EXPECT_EQ(healed.subject.voices, c.voices);
    EXPECT_EQ(healed.subject.doa, c.hp_after < 1.0 ? act::doa_felled : act::doa_alive);
  }
}

// The patient holds the same passive as above, but the row sets neither mask bit. The heal stays a
// gain, 50 + 30 = 80, and the predicate is checked on an equal row first.
TEST_F(RecoveryEffects, AMaskThatMissesTheRowLeavesTheHealAlone) {
  auto healer = Snap(Npc(kQuiet, 100.0));
  const auto patient = Npc(kEnemy, 50.0);
  Hold(*patient, kTurnsHeal);
  auto target = Snap(patient);
  EXPECT_FALSE(logic::heal_modifier_applies(RepairRow(23, 6, 0.0f, 30.0f).Row(), *healer->unit, *patient));
  const auto healed = Heal(RepairRow(23, 6, 0.0f, 30.0f), *healer, *target);
  EXPECT_EQ(patient->hp, 80.0);
  EXPECT_TRUE(healed.subject.voices.empty()) << "a gain from a healer not of category 1";
}

TEST_F(RecoveryEffects, AModifierTurnsTheMaximumPathOrdinary) {
  auto healer = Snap(Npc(kQuiet, 100.0));
  const auto patient = Npc(kEnemy, 50.0);
  Hold(*patient, kHalvesHeal);
  auto target = Snap(patient);
  target->max_hp = 101.0;
  Heal(RepairRow(23, 27, 0.0f, 0.0f).Bit(0x54, 7), *healer, *target);
  ASSERT_EQ(patient->writes.size(), 1u);
  EXPECT_EQ(patient->writes[0].value, 100.0) << "101 x 0.5 truncated to 50";
}

// Source 2 gives 10 + 5 + 2 = 17, so HP goes from 50 to 67. When the row also matches the gated
// entry the amount is 13: the last matching entry takes over from the earlier one and does not add
// to it. Source 3 pairs with neither, so the plain offset of 10 gives 60.
TEST_F(RecoveryEffects, APassive115EntryBoostsTheSourceItIsPairedWith) {
  const auto nurse = Npc(kQuiet, 100.0);
  Hold(*nurse, kBoostsStat2);
  Hold(*nurse, kBoostsGated);
  auto healer = Snap(nurse);
  // Source indices start at 1 and the array at 0, so source 2 reads status[1]. The bonus is set to
  // zero to keep the base at exactly 10.
  healer->status[1] = 10.0;
  healer->bonus_status[1] = 0.0;
  const struct {
    const char* name;
    SkillRow row;
    double hp_after;
  } cases[] = {
      {"source 2: 10 + 0.5 x 10 + 2", RepairRow(23, 2, 1.0f, 0.0f), 67.0},
      {"source 2 with byte 0x55 bit 2: the gated entry is the last", RepairRow(23, 2, 1.0f, 0.0f).Bit(0x55, 2), 63.0},
      {"source 3: no entry pairs", RepairRow(23, 3, 0.0f, 10.0f), 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto patient = Npc(kQuiet, 50.0);
    auto target = Snap(patient);
    Heal(c.row, *healer, *target);
    EXPECT_EQ(patient->hp, c.hp_after);
  }
}

// Target index 25 is TP. The player starts at 5, so a recovery of 4 gives 9.
TEST_F(RecoveryEffects, ATpRecoveryLogsTheGaugeLineAndRecordsTheChange) {
  auto healer = Snap(ally);
  auto target = Snap(player);
  const auto healed = Heal(RepairRow(25, 6, 0.0f, 4.0f), *healer, *target);
  EXPECT_TRUE(healed.applied);
  EXPECT_EQ(unit::player_tp(), 9);
  ASSERT_TRUE(healed.subject.resources);
  // `present` holds the value before the change, `first` the value after it, `second` the maximum
  // and `spare` the amount added.
  EXPECT_EQ(healed.subject.resources->tp.present, 5);
  EXPECT_EQ(healed.subject.resources->tp.first, 9);
  EXPECT_EQ(healed.subject.resources->tp.second, 50);
  EXPECT_EQ(healed.subject.resources->tp.spare, 4);
  EXPECT_EQ(Lines(), std::vector<std::string>{"[80ffff]Hero[] TP+4"});
}

TEST_F(RecoveryEffects, AHealerOfCategoryOneEarnsThanksFromAnotherOfItsCamp) {
  auto healer = Snap(Npc(kHealer, 100.0));
  auto target = Snap(Npc(kEnemy, 50.0));
  EXPECT_EQ(Heal(RepairRow(23, 6, 0.0f, 5.0f), *healer, *target).subject.voices, std::vector<std::int32_t>{37});
  // Only the use flag changes between the two heals, so the thanks depend on it as well as on the
  // healer.
  act_order.use_flag = 0;
  EXPECT_TRUE(Heal(RepairRow(23, 6, 0.0f, 5.0f), *healer, *target).subject.voices.empty()) << "not asked for";
}

// The int32 at 32 is the TP given, here 3. The effect works once after all targets are done, and
// one damaged target is enough for the gift.
TEST_F(RecoveryEffects, TpGivenAfterDamageGoesToThePlayerEvenWhenNotATarget) {
  const tovrane::info::skillinf_t row = SkillRow(kRowId, 58).Set(32, 3).Row();
  auto user = Snap(ally);
  logic::snapshot_list_t targets;
  targets.push_back(Snap(Npc(kEnemy, 50.0)));
  targets.push_back(Snap(Npc(kEnemy, 50.0)));
  Effect<logic::add_tp_t>(row, *user)->after_compute(targets, 2);
  EXPECT_EQ(targets.size(), 2u) << "every hit missed";
  EXPECT_TRUE(act_order.subjects.empty());
  EXPECT_EQ(unit::player_tp(), 5);

  // Damage is read from the snapshot, not from the unit's HP. With the second target now hit, the
  // player is appended as a third target with a subject of its own, and TP goes from 5 to 8.
  targets[1]->dealt = 12.0;
  Effect<logic::add_tp_t>(row, *user)->after_compute(targets, 2);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[2]->unit, player);
  EXPECT_EQ(unit::player_tp(), 8);
  ASSERT_EQ(act_order.subjects.size(), 1u);
  EXPECT_EQ(act_order.subjects[0].unit, player->id);
  EXPECT_EQ(Lines(), std::vector<std::string>{"[80ffff]Hero[] TP+3"});
}

TEST_F(RecoveryEffects, TpGivenByAnEnemyOrWithoutAPlayerGivesNothing) {
  const tovrane::info::skillinf_t row = SkillRow(kRowId, 58).Set(32, 3).Row();
  auto enemy_user = Snap(Npc(kEnemy, 50.0));
  logic::snapshot_list_t targets;
  targets.push_back(Snap(Npc(kEnemy, 50.0)));
  targets[0]->dealt = std::numeric_limits<double>::quiet_NaN();
  Effect<logic::add_tp_t>(row, *enemy_user)->after_compute(targets, 2);
  // The player joins the list only when TP is given, so a list still one long shows that nothing
  // was handed out.
  EXPECT_EQ(targets.size(), 1u);
  EXPECT_EQ(unit::player_tp(), 5);
}

// TP is not held at zero when lowered: 5 - 10 is stored as -5, and the log shows the full 10.
TEST_F(RecoveryEffects, LoweringThePlayersTpByTenFromFiveWritesMinusFive) {
  auto user = Snap(Npc(kEnemy, 50.0));
  auto target = Snap(player);
  act::subject_t subject = Subject(*player);
  const tovrane::info::skillinf_t row = LowerRow(25, 10.0f).Row();
  EXPECT_TRUE(Effect<logic::down_mtg_t>(row, *user)->apply_to_target(subject, *target));
  EXPECT_EQ(unit::player_tp(), -5);
  EXPECT_EQ(subject.voices, std::vector<std::int32_t>{34});
  EXPECT_TRUE(target->status_refresh);
  EXPECT_EQ(Lines(), std::vector<std::string>{"[80ffff]Hero[] TP-10"});
}

TEST_F(RecoveryEffects, TheTpLossIsRefusedByImmunityAndByTheDifficultysFlag) {
  auto user = Snap(Npc(kEnemy, 50.0));
  const tovrane::info::skillinf_t row = LowerRow(25, 10.0f).Row();
  {
    // This check runs before the difficulty table is written, so passive 142 is the only ground
    // for the refusal.
    Hold(*ally, kTpGuard);
    auto guarded = Snap(ally);
    act::subject_t subject = Subject(*ally);
    EXPECT_FALSE(Effect<logic::down_mtg_t>(row, *user)->apply_to_target(subject, *guarded)) << "passive 142";
  }
  WriteTable("btDifficulty", test_support::Fld1(196, {FldRecord(196).Set(0, 0).Set<std::uint8_t>(192, 0x20)}));
  // The current difficulty must be dropped after the table is written, so that the next lookup
  // finds the row with bit 0x20. The player holds no guard, which leaves this flag as the only
  // ground for the second refusal.
  tovrane::info::reset_current_difficulty();
  auto target = Snap(player);
  act::subject_t subject = Subject(*player);
  EXPECT_FALSE(Effect<logic::down_mtg_t>(row, *user)->apply_to_target(subject, *target)) << "difficulty bit 0x20";
  EXPECT_EQ(unit::player_tp(), 5);
  EXPECT_FALSE(target->status_refresh);
}

// Index 12 lowers the user's own TP, and the target passed in only has to be there. A valet draws
// on the player's gauge, 5 - 4 = 1, while the log line names the valet.
TEST_F(RecoveryEffects, TheUsersOwnTpIsThePartysForAValetAndNothingForAnEnemy) {
  const tovrane::info::skillinf_t row = LowerRow(12, 4.0f).Row();
  auto valet = Snap(ally);
  auto target = Snap(Npc(kEnemy, 50.0));
  act::subject_t subject = Subject(*target->unit);
  EXPECT_TRUE(Effect<logic::down_mtg_t>(row, *valet)->apply_to_target(subject, *target));
  EXPECT_EQ(unit::player_tp(), 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"[80ffff]Aide[] TP-4"});

  act_order.suborders.clear();
  auto enemy_user = Snap(Npc(kEnemy, 50.0));
  // The effect still reports that it applied, although an enemy has no gauge to lower and nothing
  // is logged.
  EXPECT_TRUE(Effect<logic::down_mtg_t>(row, *enemy_user)->apply_to_target(subject, *target));
  EXPECT_EQ(unit::player_tp(), 1) << "an enemy has no TP";
  EXPECT_TRUE(Lines().empty());
}

// A NaN heal falls to the minimum gain of 1, so 50 becomes 51. A NaN loss stores 0 TP and logs no
// line, yet counts as applied.
TEST_F(RecoveryEffects, NanParametersRestoreOneAndLowerToZeroWithoutALine) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto healer = Snap(Npc(kQuiet, 100.0));
  const auto patient = Npc(kQuiet, 50.0);
  auto target = Snap(patient);
  EXPECT_TRUE(Heal(RepairRow(23, 6, nan, nan, nan), *healer, *target).applied);
  EXPECT_EQ(patient->hp, 51.0);
  act_order.suborders.clear();
  auto user = Snap(Npc(kEnemy, 50.0));
  auto drained = Snap(player);
  act::subject_t subject = Subject(*player);
  const tovrane::info::skillinf_t row = LowerRow(25, nan).Row();
  EXPECT_TRUE(Effect<logic::down_mtg_t>(row, *user)->apply_to_target(subject, *drained));
  EXPECT_EQ(unit::player_tp(), 0);
  EXPECT_TRUE(Lines().empty());
  // An index that names no value gives back the fallback passed as the last argument, even at the
  // two ends of int32.
  EXPECT_EQ(logic::stat_value(*user, *drained, INT32_MIN, -1.0), -1.0);
  EXPECT_EQ(logic::stat_value(*user, *drained, INT32_MAX, -1.0), -1.0);
}

// 3e10 is far beyond the int32 limit of 2147483647, and converting such a double directly is
// undefined in C++. The write therefore has to clamp before it converts, and NaN has to become 0.
TEST_F(RecoveryEffects, ATpWriteSaturatesAtTheInt32Limits) {
  auto entry = Snap(player);
  // The return value does not tell whether TP was stored: it is false here, and the new value is
  // in place on the next line.
  EXPECT_FALSE(logic::write_stat_value(*entry, 25, 3e10));
  EXPECT_EQ(unit::player_tp(), INT32_MAX);
  logic::write_stat_value(*entry, 25, -3e10);
  EXPECT_EQ(unit::player_tp(), INT32_MIN);
  logic::write_stat_value(*entry, 25, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(unit::player_tp(), 0);
}

TEST_F(RecoveryEffects, TheJudgeDrawsItsChanceFromTheControllersJudgeGenerator) {
  Config({{3, 50}, {4, 60}, {36, 0.5}, {37, 0.5}});
  const auto healer = Npc(kQuiet, 100.0, 0);
  const auto patient = Npc(kQuiet, 50.0, 0);
  const tovrane::info::skillinf_t row = RepairRow(23, 6, 0.0f, 10.0f).Row();
  // The judge's generator starts from the healer's seeds moved three steps on. This separate copy
  // predicts its draws without touching the healer's own state.
  tovrane::Xorshift::xorshift_t<64> expected(healer->seeds);
  expected.discard(3);
  std::vector<bool> draws;
  for (int i = 0; i < 8; ++i) draws.push_back(tovrane::Xorshift::xorshift_chance(expected, 0.5));
  std::vector<bool> judged;
  for (int i = 0; i < 8; ++i) judged.push_back(logic::repair_is_worthwhile(*healer, *patient, row));
  EXPECT_EQ(judged, draws) << "p = 0.5 whatever the fill ratio";
  // Both answers must occur among the eight, so the match above cannot come from a judge that
  // always says the same.
  EXPECT_NE(std::count(judged.begin(), judged.end(), true), 0);
  EXPECT_NE(std::count(judged.begin(), judged.end(), false), 0);

  // A restored controller has no judge generator: it is made again from the unit's own.
  logic::get_ai(*healer).judge_generator.reset();
  const bool first = logic::repair_is_worthwhile(*healer, *patient, row);
  logic::get_ai(*healer).judge_generator.reset();
  // The reset before this call makes it the first draw again, and it leaves the generator one step
  // on. The judge_repair check below relies on that and meets draws[1], so no other draw may come
  // between them.
  EXPECT_EQ(logic::repair_is_worthwhile(*healer, *patient, row), first);
  EXPECT_EQ(first, draws[0]);
  EXPECT_EQ(logic::judge_repair(*healer, *patient, row, 0), draws[1] ? 0 : 2) << "the generator's second draw";
}

// Entries 36 and 37 at 1.0 make the chance certain, so none of the refusals here can be bad luck.
// The candidate at 10 HP is accepted with the same row, which leaves the fill of 0.95 and the
// turned heal as the grounds.
TEST_F(RecoveryEffects, TheJudgeRefusesAFullValueATurnedHealAndANeutralCandidate) {
  Config({{3, 50}, {4, 60}, {36, 1.0}, {37, 1.0}});
  const auto healer = Npc(kQuiet, 100.0, 0);
  const auto full = Npc(kQuiet, 95.0, 0);
  const auto turning = Npc(kEnemy, 10.0, 0);
  Hold(*turning, kTurnsHeal);
  const auto low = Npc(kQuiet, 10.0, 0);
  const tovrane::info::skillinf_t row = RepairRow(23, 6, 0.0f, 10.0f).Bit(0x54, 7).Row();
  EXPECT_EQ(logic::judge_repair(*healer, *full, row, 0), 2) << "0.95 above 0.9";
  EXPECT_EQ(logic::judge_repair(*healer, *turning, row, 0), 2);
  EXPECT_EQ(logic::judge_repair(*healer, *low, row, 0), 0) << "p = 1";
  // The same low candidate is refused once the row's target index is 3, a value for which the
  // judge has no fill ratio to weigh.
  const tovrane::info::skillinf_t other_index = RepairRow(3, 6, 0.0f, 10.0f).Row();
  EXPECT_EQ(logic::judge_repair(*healer, *low, other_index, 0), 2) << "no fill ratio";
}

}  // namespace
}  // namespace recovery_effects_test

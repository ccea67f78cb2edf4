// The player unit over the player record and the status store: experience and levels, HP with
// the undying flag, its two forms, the equipment-bonus cache, the weapon attack, sight and the
// stored battle values.
#include <gtest/gtest.h>

#include <cfloat>

#include "battle/unit/party_fixture.h"
#include "data/helpers/worn_pieces.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/passive_caches.h"

namespace unit_test {
namespace {

using tovrane::data::game_tables;
using tovrane::data::level_state_t;

// Tests put their inputs into the stored player record, the status store or the bag, build the
// player and read back both the unit's answers and the stores, since level, HP and conditions live
// there and not in the unit. Conditions that decide the form must be in place before MakePlayer,
// because the constructor looks at them. Sight, attack and equipment results are cached, so a test
// that changes their sources midway calls invalidate_passive_caches before it expects a new
// answer.
class PlayerUnit : public PartyTest {
 protected:
  static void SetRecord(level_state_t state) {
    tovrane::data::lazy_change(game_tables().player_record) = state;
    tovrane::data::lazy_stored(game_tables().player_record);  // current: a change shows as `valid` 0
  }
  static const level_state_t& PlayerRecord() { return tovrane::data::player_record(); }
  // A piece of `id` worn by the hero, appended to the bag.
  static void Wear(std::int32_t id) {
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(id), 2);
    // The owner is what ties the piece to the hero: equipment_bonus is asked for the pieces of
    // kHero.
    item.set_owner(kHero);
    // Appending straight to the table leaves the passive generation as it was, so results already
    // cached stay in use until a test invalidates them.
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(item);
  }
};

// A level state reads level, best level, experience. In the fixture's table levels 1 to 5 start at
// 0, 10, 30, 60 and 100 experience. A change reads kind, old level, new level, and those two are
// best levels: {2, 4, 15} plus 20 gives 35 experience and level 3, yet reports {1, 4, 4}.
struct ExperienceCase {
  const char* name;
  level_state_t before;
  std::int32_t amount;
  level_state_t after;
  level_change_t change;
};

class GainExperience : public PlayerUnit, public testing::WithParamInterface<ExperienceCase> {};

TEST_P(GainExperience, MovesTheRecordByTheLevelTable) {
  const ExperienceCase& c = GetParam();
  SetRecord(c.before);
  const auto player = MakePlayer();
  // Taken after the player is made, so that a generation step during construction is not counted
  // as the work of gain_experience.
  const std::uint32_t generation = tovrane::data::passive_generation();
  // The nines are values no case expects, so a field that gain_experience leaves unwritten fails
  // the test.
  level_change_t change{9, 9, 9};
  player->gain_experience(change, c.amount);
  EXPECT_EQ(PlayerRecord(), c.after);
  EXPECT_EQ(change.kind, c.change.kind);
  EXPECT_EQ(change.old_level, c.change.old_level);
  EXPECT_EQ(change.new_level, c.change.new_level);
  EXPECT_EQ(game_tables().player_record.valid, c.amount == 0 ? 1 : 0) << "only a real change marks the record";
  EXPECT_EQ(tovrane::data::passive_generation() != generation, c.change.kind == 2) << "a new best level drops the caches";
}

// A loss of 1000 from 35 stops at 0 experience and level 1 while the best level stays 3. In the
// last case 4000000000 does not fit 32 bits and is held at 2147483647; the level is already the
// table's last, so the kind is 0 although the record did change.
INSTANTIATE_TEST_SUITE_P(
    Cases, GainExperience,
    testing::Values(ExperienceCase{"NothingForZero", {2, 2, 15}, 0, {2, 2, 15}, {0, 0, 0}},
                    ExperienceCase{"ANewBestLevel", {1, 1, 0}, 12, {2, 2, 12}, {2, 1, 2}},
                    ExperienceCase{"BelowTheBestLevel", {2, 4, 15}, 20, {3, 4, 35}, {1, 4, 4}},
                    ExperienceCase{"ALossLowersTheLevel", {3, 3, 35}, -30, {1, 3, 5}, {-1, 3, 3}},
                    ExperienceCase{"ALargerLossStopsAtZero", {3, 3, 35}, -1000, {1, 3, 0}, {-1, 3, 3}},
                    ExperienceCase{"TheSumSaturates", {5, 5, 2000000000}, 2000000000, {5, 5, 2147483647}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// set_level leaves the player's record alone and reports kind 0, while set_console_level does
// write it: 9 is cut to 4. normalize_experience(true) then brings the experience in line with the
// new level, from 35 up to 60, where level 4 starts.
TEST_F(PlayerUnit, LevelSlotsReadTheRecordAndSetLevelChangesNothing) {
  Config({{6, 4}});
  SetRecord({3, 4, 35});
  const auto player = MakePlayer();
  EXPECT_EQ(player->level(), 3);
  EXPECT_EQ(player->record_level(), 3);
  EXPECT_EQ(player->best_level(), 4);
  EXPECT_EQ(player->level_cap(), 4);
  level_change_t change{9, 9, 9};
  player->set_level(change, 5);
  EXPECT_EQ(change.kind, 0);
  EXPECT_EQ(PlayerRecord(), (level_state_t{3, 4, 35}));
  player->set_console_level(change, 9);
  EXPECT_EQ(PlayerRecord().level, 4) << "the console's level is capped by entry 6";
  player->normalize_experience(true);
  EXPECT_EQ(PlayerRecord(), (level_state_t{4, 4, 60}));
}

// `stored` is the raw HP kept in the status store and `now` is what hp_now makes of it.
struct PlayerHpCase {
  const char* name;
  double value;
  bool undying;
  double stored;
  double now;
};

class PlayerHp : public PlayerUnit, public testing::WithParamInterface<PlayerHpCase> {};

// The limits are applied when HP is read, so 150 stays 150 in the store and reads as 100. The
// undying flag acts on the write instead, lifting 0.5 to 1. A cap of 1.0 passed to set_hp_capped
// alters neither the stored value nor the false result, even for 150.
TEST_P(PlayerHp, IsStoredUnclampedAndReadClamped) {
  const PlayerHpCase& c = GetParam();
  system.undying = c.undying;
  const auto player = MakePlayer();
  EXPECT_FALSE(player->set_hp(c.value, true));
  EXPECT_DOUBLE_EQ(player->hp_raw(), c.stored);
  EXPECT_DOUBLE_EQ(player->hp_now(), c.now);
  EXPECT_FALSE(player->set_hp_capped(c.value, true, 1.0)) << "the cap is not the player's";
  EXPECT_DOUBLE_EQ(tovrane::data::player_status(tovrane::data::status_store()).hp, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerHp,
                         testing::Values(PlayerHpCase{"HalfWithoutUndying", 0.5, false, 0.5, 0.0},
                                         PlayerHpCase{"HalfWhileUndying", 0.5, true, 1.0, 1.0},
                                         PlayerHpCase{"AboveTheMaximum", 150.0, false, 150.0, 100.0},
                                         PlayerHpCase{"WithinTheMaximum", 40.0, true, 40.0, 40.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The type bit and the `second_form` member are separate: the bit follows kTransformed and the
// member follows kSecondForm. With both conditions stored before construction both are set, and
// the unit still uses its base master record.
TEST_F(PlayerUnit, TheTransformedConditionGivesTheSecondForm) {
  AddCondition(PlayerStatus().conditions, kTransformed);
  AddCondition(PlayerStatus().conditions, kSecondForm);
  const auto both = MakePlayer();
  EXPECT_NE(both->type & type_bits::player_second_form, 0u);
  EXPECT_TRUE(both->second_form);
  EXPECT_EQ(both->info, both->base_info);
}

TEST_F(PlayerUnit, TheSecondFormAloneKeepsTheFirstForm) {
  AddCondition(PlayerStatus().conditions, kSecondForm);
  // The record asks for the second form in its type bits, which shows that the constructor clears
  // the bit by the stored conditions and does not just leave it unset.
  const auto player = Enter<player_unit_t>(Record(kHero, type_bits::player | type_bits::player_second_form));
  EXPECT_EQ(player->type & type_bits::player_second_form, 0u) << "cleared when the transformed condition is absent";
  EXPECT_TRUE(player->second_form);
}

TEST_F(PlayerUnit, SetFormFollowsTheTransformedFlag) {
  const auto player = MakePlayer();
  // An empty cache is planted so that its pointer tells whether set_form dropped it. A call that
  // changes nothing returns false and keeps it; a call that changes the form returns true, drops
  // it and moves the passive generation on.
  player->bonus_cache = std::make_unique<bonus_cache_t>();
  EXPECT_FALSE(player->set_form(player->base_info, false, false, 0));
  EXPECT_NE(player->bonus_cache, nullptr) << "nothing changed, nothing dropped";
  const std::uint32_t generation = tovrane::data::passive_generation();
  EXPECT_TRUE(player->set_form(player->base_info, true, false, 0));
  EXPECT_NE(player->type & type_bits::player_second_form, 0u);
  EXPECT_EQ(player->bonus_cache, nullptr);
  EXPECT_NE(tovrane::data::passive_generation(), generation);
}

// Cached bonuses are valid for one pair of input values and passive generation. The test changes
// the bag without moving the generation, sees the old bonus again, then invalidates and compares
// with a bonus worked out afresh by `worn`.
TEST_F(PlayerUnit, TheEquipmentBonusIsKeptUntilTheItemsOrTheInputChange) {
  Wear(kShield);
  const auto player = MakePlayer();
  const status_t input{1, 2, 3, 4};
  const auto worn = [] {
    return tovrane::data::equipment_bonus(kHero, tovrane::data::item_table(tovrane::data::item_box::belongings),
                                          nullptr, true);
  };
  status_t first{};
  player->equipment_bonus_for(first, input);
  EXPECT_EQ(first, worn());
  // Without this the later comparisons could pass on zeros alone.
  ASSERT_NE(first, status_t{}) << "the shield gives a bonus";
  Wear(kShield);  // a change the cache is not told about
  status_t again{};
  player->equipment_bonus_for(again, input);
  EXPECT_EQ(again, first) << "the same input and item generation reuse the cache";
  tovrane::data::invalidate_passive_caches();
  player->equipment_bonus_for(again, input);
  EXPECT_EQ(again, worn()) << "an equipment change recomputes it";
  EXPECT_NE(again, first);
  status_t values{10, 10, 10, 10};
  player->add_equipment_bonus(values, input);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(values[i], 10 + again[i]);
}

TEST_F(PlayerUnit, SightWithPassive29LeavesTheCacheAlone) {
  AddCondition(PlayerStatus().conditions, kWholeFloor);
  const auto player = MakePlayer();
  sight_t sight;
  player->sight(sight);
  EXPECT_EQ(sight.range, 0);
  EXPECT_TRUE(sight.whole_floor);
  // A zero in `sight_cache` is also its state after an invalidation, so the whole-floor answer is
  // worked out without leaving a range behind for later calls.
  EXPECT_EQ(tovrane::data::player_status(tovrane::data::status_store()).sight_cache, 0);
}

// The range is the largest of 2, the floor's sight and the kind 65 value: first 2, then 5 from the
// floor, then 7 from kFarSight. A change of floor sight is not noticed by itself, which is why the
// second call still gives 2.
TEST_F(PlayerUnit, SightIsTheLargestOfTwoTheFloorAndKind65UntilTheCachesAreInvalidated) {
  const auto player = MakePlayer();
  sight_t sight;
  player->sight(sight);
  EXPECT_EQ(sight.range, 2);
  system.floor_sight = 5;
  player->sight(sight);
  EXPECT_EQ(sight.range, 2) << "cached";
  tovrane::data::invalidate_passive_caches();
  player->sight(sight);
  EXPECT_EQ(sight.range, 5);
  AddCondition(PlayerStatus().conditions, kFarSight);
  tovrane::data::invalidate_passive_caches();
  player->sight(sight);
  EXPECT_EQ(sight.range, 7);
  EXPECT_FALSE(sight.whole_floor);
}

TEST_F(PlayerUnit, WithoutPassive58TheOwnAttackIsUsedAndRemembered) {
  const auto player = MakePlayer();
  attack_summary_t summary;
  // Starts at 9 so that the expected 0 must have been written by the call.
  std::int32_t kind = 9;
  player->attack_with_kind(summary, kind);
  EXPECT_EQ(kind, 0);
  EXPECT_TRUE(summary.special);
  EXPECT_EQ(summary.skill_id, 0x220000F1);
  EXPECT_EQ(summary.last, 1);
  // The outcome without a weapon attack is cached too, as a value other than the 0 that stands
  // there after an invalidation.
  EXPECT_EQ(tovrane::data::player_status(tovrane::data::status_store()).attack_skill, 0x22FFFFFF);
  EXPECT_FALSE(player->has_weapon_attack());
}

// The kind 58 passive names kSword as the weapon it applies to and kWeaponAttack as the skill it
// gives. The sword has to be worn and the condition stored for has_weapon_attack to hold here.
TEST_F(PlayerUnit, Passive58MatchingTheWornWeaponGivesTheWeaponAttack) {
  Wear(kSword);
  AddCondition(PlayerStatus().conditions, kWeaponSkill);
  const auto player = MakePlayer();
  attack_summary_t summary;
  std::int32_t kind = 0;
  player->attack_with_kind(summary, kind);
  EXPECT_EQ(kind, 0x220000F0);
  EXPECT_FALSE(summary.special);
  EXPECT_EQ(summary.skill_id, kWeaponAttack);
  EXPECT_EQ(summary.last, 0);
  EXPECT_TRUE(player->has_weapon_attack());
}

// Three calls fill the caches first: attack stores the skill, sight stores 2, and the kind 16
// values 1 and 4 combine into 5. Invalidation puts the first two back to 0 but the bits to -1,
// which stays distinct from a result with no bits set.
TEST_F(PlayerUnit, InvalidatingThePassiveCachesResetsTheThreeStatusCaches) {
  AddCondition(PlayerStatus().conditions, kBits);
  const auto player = MakePlayer();
  attack_summary_t summary;
  player->attack(summary);
  sight_t sight;
  player->sight(sight);
  EXPECT_EQ(player_kind16_bits(*player), 5);
  const auto& status = tovrane::data::player_status(tovrane::data::status_store());
  EXPECT_EQ(status.attack_skill, 0x22FFFFFF);
  EXPECT_EQ(status.sight_cache, 2);
  EXPECT_EQ(status.kind16_bits, 5);
  tovrane::data::invalidate_passive_caches();
  const auto& reset = tovrane::data::player_status(tovrane::data::status_store());
  EXPECT_EQ(reset.attack_skill, 0);
  EXPECT_EQ(reset.sight_cache, 0);
  EXPECT_EQ(reset.kind16_bits, -1);
}

TEST_F(PlayerUnit, TheDisplayedActorIsTheWornWeapons) {
  const auto player = MakePlayer();
  EXPECT_EQ(player->display_actor_id(), 501);
  Wear(kSword);
  // No invalidation comes between wearing the sword and this call, so the actor is looked up from
  // the worn items at the time of asking.
  EXPECT_EQ(player->display_actor_id(), 777);
}

TEST_F(PlayerUnit, TheFloorFlagAddsItsCondition) {
  const auto player = MakePlayer();
  EXPECT_TRUE(player->extra_condition_ids_sorted().empty());
  system.floor_flags = tovrane::battle::floor_flag_player_condition;
  EXPECT_EQ(player->extra_condition_ids_sorted(), (std::vector<std::int32_t>{0x2400001E}));
}

TEST_F(PlayerUnit, ThePassiveBonusAddsTheFloorsRealBonus) {
  AddCondition(PlayerStatus().conditions, kBonus);
  // The floor's real bonus is a flat addition to value 0: 10 + 0.5 x 20 from the passive, plus 5,
  // gives 25. Value 1 has neither and stays 0.
  tovrane::data::floor_state_for_change(tovrane::data::battle_state()).real_a = 5.0;
  const auto player = MakePlayer();
  status_t bonus{};
  player->passive_bonus(bonus, {20, 0, 0, 0});
  EXPECT_DOUBLE_EQ(bonus[0], 10 + 0.5 * 20 + 5);
  EXPECT_DOUBLE_EQ(bonus[1], 0.0);
}

TEST_F(PlayerUnit, ConditionsForChangeMarksTheStatusAndConditionsDoNot) {
  const auto player = MakePlayer();
  // Brings `valid` to 1 first, so that a later 0 can come only from the calls below it.
  tovrane::data::lazy_stored(tovrane::data::status_store());
  player->conditions();
  EXPECT_EQ(tovrane::data::status_store().valid, 1);
  player->conditions_for_change();
  EXPECT_EQ(tovrane::data::status_store().valid, 0);
}

// The player has no one before it, and no one after it until an ally joins the system. The chain
// lists player and ally in order, and its index points at the unit it was asked of.
TEST_F(PlayerUnit, HeadsThePartyChain) {
  const auto player = MakePlayer({3, 4});
  EXPECT_EQ(player->previous_unit(false, false), nullptr);
  EXPECT_EQ(player->next_unit(false), nullptr);
  const auto ally = MakeAlly(1, kAlly, {3, 5});
  EXPECT_EQ(player->next_unit(true), ally);
  const unit_chain_t chain = player->chain();
  ASSERT_EQ(chain.units.size(), 2u);
  EXPECT_EQ(chain.units[0], player);
  EXPECT_EQ(chain.index, 0);
}

// The maximum is entry 4 or entry 3 plus the floor's bonus, whichever is smaller, and not below 0.
// With entries 5 and 6 and a bonus of 3 the sum 8 is cut to 6; with entry 4 at 10 it stays 8; a
// bonus of -9 gives -4, read as 0.
struct TpCase {
  const char* name;
  std::map<int, double> config;
  std::int32_t tp_bonus;
  std::int32_t maximum;
};

class TpMaximum : public PlayerUnit, public testing::WithParamInterface<TpCase> {};

TEST_P(TpMaximum, IsEntry4OrEntry3WithTheBonusFlooredAtZero) {
  const TpCase& c = GetParam();
  Config(c.config);
  tovrane::data::floor_state_for_change(tovrane::data::battle_state()).tp_bonus = c.tp_bonus;
  EXPECT_EQ(player_tp_max(), c.maximum);
}

// The largest bonus would overflow when added to 5, so the sum has to saturate before it is
// compared with entry 4. The empty configuration shows the readers' defaults, which give 1.
INSTANTIATE_TEST_SUITE_P(Cases, TpMaximum,
                         testing::Values(TpCase{"Defaults", {}, 0, 1}, TpCase{"Entry4BelowTheSum", {{3, 5}, {4, 6}}, 3, 6},
                                         TpCase{"TheSumBelowEntry4", {{3, 5}, {4, 10}}, 3, 8},
                                         TpCase{"ANegativeSumIsZero", {{3, 5}, {4, 10}}, -9, 0},
                                         TpCase{"AHugeBonusSaturates", {{3, 5}, {4, 10}}, 2147483647, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerUnit, StoredValuesAreClampedToTheirMaxima) {
  tovrane::data::set_ivalue(14, 30);
  set_player_mp(50);
  EXPECT_EQ(player_mp_max(), 30);
  EXPECT_EQ(player_mp_now(), 30);
  // clamp_to_player_mp limits its argument to the stored 50, not to the maximum of 30 that
  // player_mp_now applies. The TP and gauge versions below likewise give back the current value
  // when asked for more.
  EXPECT_EQ(clamp_to_player_mp(60), 50);
  EXPECT_EQ(clamp_to_player_mp(20), 20);
  set_player_tp(-4);
  EXPECT_EQ(player_tp_now(), 0);
  EXPECT_EQ(clamp_to_player_tp(3), 0);
  set_player_gauge(2.5f);
  EXPECT_FLOAT_EQ(clamp_to_player_gauge(9.0f), 2.5f);
  EXPECT_FALSE(set_player_hp(&system, 0.0));
  const auto player = MakePlayer();
  const player_maxima_t maxima = player_maxima(*player);
  EXPECT_DOUBLE_EQ(maxima.hp, 100.0);
  EXPECT_EQ(maxima.mp, 30);
  EXPECT_EQ(maxima.tp, 1);
}

}  // namespace
}  // namespace unit_test

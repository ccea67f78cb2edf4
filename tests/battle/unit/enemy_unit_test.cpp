// Enemies: HP with 99999 and the clamp flag, the dying test, level changes with the base level,
// forms and object slots, the carried-item roll and its restore, carried items, the take stock
// and `_BTL_CarryEnemy`.
#include "battle/unit/enemy_unit.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/unit/party_fixture.h"
#include "data/item/containers/item_selection.h"
#include "data/random/xorshift_draws.h"
#include "data/rules/chances.h"

namespace unit_test {
namespace {

using tovrane::data::item_t;

// Brings enemies into a battle and checks how HP, levels, forms, carried items and take stock
// change, and how they survive a restore. MakeEnemy enters a fresh enemy, which may roll an item
// on the battle's generator, while Enter with stored bytes rebuilds one without rolling. The
// lasting state is read through stored(), and NpcBytes gives its encoded form. Rolls advance the
// shared generator, so the order in which enemies are made matters wherever its state is compared.
constexpr std::int32_t kTakeSkill = 0x10000200;
constexpr std::int32_t kOtherSkill = 0x10000201;

class EnemyUnit : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    // The two skill records differ just in their id and in the value at offset 28. The stock tests
    // rely on that: the first skill yields the 5 stored at offset 36, the second yields 0.
    WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, kTakeSkill).Set(28, 62).Set(32, 0).Set(36, 5),
                                                  FldRecord(88).Set(0, kOtherSkill).Set(28, 61).Set(32, 0).Set(36, 5)}));
  }
  static item_t Item(std::int32_t id) { return make_carried_item(*tovrane::info::unitinf_find(id)); }
  static std::vector<std::int32_t> Ids(const enemy_unit_t& enemy) {
    std::vector<std::int32_t> ids;
    for (const item_t& item : enemy.stored().items) ids.push_back(item.id);
    return ids;
  }
  // The "npc" bytes of the enemy's backup.
  std::vector<std::uint8_t> NpcBytes(const enemy_unit_t& enemy) {
    // The bytes are obtained by a full pass: the enemy is written into a root object, parsed, and
    // restored into the same system, after which the services hold them. A call therefore enters
    // another unit, and a test that compares generator states must take its state afterwards.
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    enemy.write(writer);
    const std::vector<std::uint8_t> backup = tovrane::value_writer_take(writer);
    const tovrane::value_node tree = data_test::Parse(backup);
    // This is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(restore_unit(system, tree), nullptr);
    return services.npc_bytes;
  }
  static const tovrane::info::skillinf_t* Skill(std::int32_t id) { return tovrane::info::skillinf_find(id); }
};

// The enemy is first set to `before` without the flag. Then `value` and `clamp` go into the call
// under test, with `stored` as the raw HP left behind and `exceeded` as the call's result.
struct HpCase {
  const char* name;
  double before;
  double value;
  bool clamp;
  double stored;
  bool exceeded;
};

class EnemyHp : public EnemyUnit, public testing::WithParamInterface<HpCase> {};

TEST_P(EnemyHp, FollowsTheFullValueAndTheClampFlag) {
  const HpCase& c = GetParam();
  const auto enemy = MakeEnemy(1);
  EXPECT_DOUBLE_EQ(enemy->hp_raw(), 100.0) << "a fresh enemy is full";
  enemy->set_hp(c.before, false);
  EXPECT_EQ(enemy->set_hp(c.value, c.clamp), c.exceeded);
  EXPECT_DOUBLE_EQ(enemy->hp_raw(), c.stored);
}

// The cap is 100. A value of 99999 or more means full and gives 100, even without the flag. A
// plain 150 is cut to 100 with the flag, but is stored as 150 without it, and then the call
// returns true.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyHp,
                         testing::Values(HpCase{"FullValueFillsToTheCap", 20.0, 99999.0, false, 100.0, false},
                                         HpCase{"AboveTheFullValueToo", 20.0, 1e9, true, 100.0, false},
                                         HpCase{"HealingStopsAtTheCapWithTheFlag", 50.0, 150.0, true, 100.0, false},
                                         HpCase{"HealingPassesTheCapWithoutIt", 50.0, 150.0, false, 150.0, true},
                                         HpCase{"ALossWithTheFlag", 50.0, 20.0, true, 20.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyUnit, AStoredHpAboveTheStatusRaisesTheMaximum) {
  const auto enemy = MakeEnemy(1);
  EXPECT_DOUBLE_EQ(enemy->max_hp(), 100.0);
  // Without the flag the raw HP may pass the status value of 100, and max_hp then reports the
  // larger of the two, so current HP does not exceed the maximum.
  enemy->set_hp(150.0, false);
  EXPECT_DOUBLE_EQ(enemy->max_hp(), 150.0);
  EXPECT_DOUBLE_EQ(enemy->hp_now(), 150.0);
  // The third argument replaces the enemy's own cap, so the full value fills to 120 and not to 100
  // or to the raised 150.
  EXPECT_FALSE(enemy->set_hp_capped(99999.0, false, 120.0));
  EXPECT_DOUBLE_EQ(enemy->hp_raw(), 120.0);
}

TEST_F(EnemyUnit, TheOneHpObjectIsNeverCappedByTheFlag) {
  const auto object = MakeEnemy(1, kOneHpObject);
  EXPECT_DOUBLE_EQ(object->natural_max_hp(), 1.0);
  EXPECT_DOUBLE_EQ(object->max_hp(), 1.0);
  // The flag is set, yet 60 is stored against a maximum of 1. The result is still true because the
  // value lies above that maximum.
  EXPECT_TRUE(object->set_hp(60.0, true));
  EXPECT_DOUBLE_EQ(object->hp_raw(), 60.0);
  EXPECT_DOUBLE_EQ(MakeEnemy(1, kSolidObject)->max_hp(), 50.0) << "an object without bit 6 keeps its status";
}

struct DyingCase {
  const char* name;
  std::int32_t level;
  double hp;
  std::uint32_t type;
  bool dying;
};

class EnemyDying : public EnemyUnit, public testing::WithParamInterface<DyingCase> {};

TEST_P(EnemyDying, ByTheLevelsShareOfHp) {
  const DyingCase& c = GetParam();
  const auto enemy = MakeEnemy(c.level, kEnemy, c.type);
  enemy->set_hp(c.hp, false);
  EXPECT_EQ(enemy->is_dying(), c.dying);
}

// The limit is a share of maximum HP, here 100, and is itself included. It is 10 percent at level
// 1 and 40 at level 100, and grows no further, so at level 200 an HP of 40 is dying and 41 is not.
// Type 0x300 uses 20 percent instead, even at level 1.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyDying,
                         testing::Values(DyingCase{"Level1AtTenPercent", 1, 10.0, 0x100, true},
                                         DyingCase{"Level1AboveTenPercent", 1, 11.0, 0x100, false},
                                         DyingCase{"Level100AtFortyPercent", 100, 40.0, 0x100, true},
                                         DyingCase{"Level100AboveFortyPercent", 100, 41.0, 0x100, false},
                                         DyingCase{"Level200StaysAtFortyPercent", 200, 41.0, 0x100, false},
                                         DyingCase{"Level200AtFortyPercent", 200, 40.0, 0x100, true},
                                         DyingCase{"BelowOneHp", 1, 0.9, 0x100, true},
                                         DyingCase{"ALeaderUsesTheUnitRule", 1, 20.0, 0x300, true},
                                         DyingCase{"ALeaderAboveTheUnitRule", 1, 21.0, 0x300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyUnit, TheBaseLevelFollowsLevelChanges) {
  const auto enemy = MakeEnemy(10);
  EXPECT_EQ(enemy->stored().base_level, 10);
  EXPECT_EQ(enemy->level_cap(), 32767);
  // The nines make sure that a kind of 0 was written by the call and is not just left over from an
  // untouched structure.
  level_change_t change{9, 9, 9};
  enemy->set_level(change, 10);
  EXPECT_EQ(change.kind, 0);
  enemy->set_level(change, 15);
  EXPECT_EQ(change.kind, 2);
  EXPECT_EQ(enemy->level(), 15);
  EXPECT_EQ(enemy->stored().base_level, 15);
  enemy->set_level(change, 3);
  EXPECT_EQ(enemy->stored().base_level, 3);
  // The best level stays at 15 after the drop to 3, while the experience falls to 30, the first
  // value of level 3.
  EXPECT_EQ(enemy->stored().levels, (tovrane::data::level_state_t{3, 15, 30})) << "the experience is reset when lower";
  enemy->gain_experience(change, 1000);
  EXPECT_EQ(change.kind, 0);
  EXPECT_EQ(enemy->level(), 3) << "enemies gain no experience";
}

TEST_F(EnemyUnit, AFormChangeIsRememberedAsTheShapeId) {
  const auto enemy = MakeEnemy(1);
  const tovrane::info::unitinf_t* other = tovrane::info::unitinf_find(kOtherForm);
  // Asking for the form the enemy already has changes nothing and returns false.
  EXPECT_FALSE(enemy->set_form(enemy->base_info, false, false, 0));
  EXPECT_TRUE(enemy->set_form(other, false, false, 0));
  EXPECT_EQ(enemy->stored().shape_id, kOtherForm);
  // The vector from NpcBytes is a temporary that lives until the end of this statement, so the
  // span over it is valid for the whole call.
  const auto restored = Enter<enemy_unit_t>(Record(kEnemy, 0x100), std::span<const std::uint8_t>(NpcBytes(*enemy)));
  EXPECT_EQ(restored->info, other) << "a restored enemy takes its stored form again";
  // Going back to base_info stores shape id 0 instead of the form's own id. The second argument is
  // true this time, and the second-form bit is expected in the type.
  EXPECT_TRUE(enemy->set_form(enemy->base_info, true, false, 0));
  EXPECT_NE(enemy->type & type_bits::enemy_second_form, 0u);
  EXPECT_EQ(enemy->stored().shape_id, 0) << "its own form";
}

TEST_F(EnemyUnit, ObjectSlotsFollowTheFormAndTheBinding) {
  const auto plain = MakeEnemy(1);
  EXPECT_FALSE(plain->is_object());
  EXPECT_FALSE(plain->is_solid_object());
  // The binding condition alone turns the plain enemy into an object, a solid one too, without any
  // change of form.
  AddCondition(plain->conditions_for_change(), kBound);
  EXPECT_TRUE(plain->is_object());
  EXPECT_TRUE(plain->is_object_b());
  EXPECT_TRUE(plain->is_bound());
  EXPECT_TRUE(plain->is_held());
  EXPECT_TRUE(plain->is_solid_object());
  EXPECT_TRUE(MakeEnemy(1, kSolidObject)->is_solid_object());
  // This form is an object by itself, with no binding, but it does not count as solid. The two
  // properties therefore have to be asked for separately.
  const auto one_hp = MakeEnemy(1, kOneHpObject);
  EXPECT_TRUE(one_hp->is_object());
  EXPECT_FALSE(one_hp->is_solid_object());
  EXPECT_FALSE(one_hp->is_bound());
}

TEST_F(EnemyUnit, CanActUnlessLeftOfTheGridWithoutBit8) {
  // Column -1 is left of the grid. Type 0 cannot act there, the same place with 0x100 can, and at
  // column 0 the bit is not needed.
  EXPECT_FALSE(Enter<enemy_unit_t>(Record(kEnemy, 0, {-1, 4}), 1)->can_act());
  EXPECT_TRUE(Enter<enemy_unit_t>(Record(kEnemy, 0x100, {-1, 4}), 1)->can_act());
  EXPECT_TRUE(Enter<enemy_unit_t>(Record(kEnemy, 0, {0, 4}), 1)->can_act());
}

TEST_F(EnemyUnit, TheCarriedItemIsRolledOnTheBattlesGenerator) {
  Config({{127, 0.5}, {128, 1}, {129, kSword}});
  system.generator.set_state(0x0123456789ABCDEFull);
  for (int i = 0; i < 8; ++i) {
    // A copy of the generator replays the expected draws: the chance first, then the choice of
    // item if the chance succeeds. The enemy must make the same draws in the same order, or the
    // states compared below differ.
    tovrane::Xorshift::xorshift_t<64> expected = system.generator;
    const bool carries = tovrane::Xorshift::xorshift_chance(expected, 0.5);
    // The chosen value is dropped because the call is needed just to advance the copy. The
    // configuration names kSword as the one item.
    if (carries) tovrane::data::config_choice(expected, false);
    const auto enemy = MakeEnemy(1);
    EXPECT_EQ(Ids(*enemy), carries ? std::vector<std::int32_t>{kSword} : std::vector<std::int32_t>{});
    EXPECT_EQ(system.generator.state(), expected.state());
    if (carries) {
      EXPECT_TRUE(enemy->stored().items.front().is_equipment());
    }
  }
}

TEST_F(EnemyUnit, SomeEnemiesNeverRollAnItem) {
  // With a chance of 1.0 a plain enemy is certain to carry the sword, so an empty list further
  // down can come just from the kind of enemy.
  Config({{127, 1.0}, {128, 1}, {129, kSword}});
  EXPECT_EQ(Ids(*MakeEnemy(1)), std::vector<std::int32_t>{kSword});
  const std::uint64_t state = system.generator.state();
  EXPECT_TRUE(Ids(*MakeEnemy(1, kEnemy, 0x300)).empty()) << "a leader";
  EXPECT_EQ(services.controller_reseeds, 1) << "a leader's controller is reseeded";
  EXPECT_TRUE(Ids(*MakeEnemy(1, kEnemy, 0x100 | type_bits::enemy_second_form)).empty());
  EXPECT_TRUE(Ids(*MakeEnemy(1, kNoItemEnemy)).empty());
  EXPECT_TRUE(Ids(*MakeEnemy(1, kSolidObject)).empty());
  // The excluded enemies must skip the chance draw as well, not merely drop its result, or later
  // rolls in the battle would shift.
  EXPECT_EQ(system.generator.state(), state) << "nothing was drawn";
}

TEST_F(EnemyUnit, ARestoreKeepsTheRecordAndRollsNothing) {
  // The certain roll makes a mistake visible: a restore that rolled again would move the
  // generator's state.
  Config({{127, 1.0}, {128, 1}, {129, kSword}});
  const auto enemy = MakeEnemy(7);
  enemy->set_hp(33.0, false);
  enemy->push_item(Item(kHerb));
  enemy->add_stock(4);
  const std::vector<std::uint8_t> bytes = NpcBytes(*enemy);
  // The state is taken after NpcBytes because that call restores a unit itself.
  const std::uint64_t state = system.generator.state();
  const auto restored = Enter<enemy_unit_t>(Record(kEnemy, 0x100), std::span<const std::uint8_t>(bytes));
  EXPECT_EQ(system.generator.state(), state);
  // The herb was pushed in front of the rolled sword, and the restore keeps that order.
  EXPECT_EQ(Ids(*restored), (std::vector<std::int32_t>{kHerb, kSword}));
  EXPECT_EQ(restored->level(), 7);
  EXPECT_EQ(restored->stored().base_level, 7);
  EXPECT_DOUBLE_EQ(restored->hp_raw(), 33.0);
  EXPECT_EQ(restored->stock(nullptr), 4);
  EXPECT_EQ(restored->record.valid, 0) << "marked for writing again";
  // The restored record has to be encoded afresh, and the result must match the bytes it was
  // loaded from.
  EXPECT_EQ(NpcBytes(*restored), bytes);
}

TEST_F(EnemyUnit, CarriedItemsAreHeldFrontFirst) {
  const auto enemy = MakeEnemy(1);
  item_t sword = Item(kSword);
  sword.set_owner(kHero);
  item_t herb = Item(kHerb);
  herb.set_append(0, 7);
  enemy->push_item(herb);
  enemy->push_item(sword);
  // A default item has id 0 and is not added. The pushes of herb and then sword leave the sword in
  // front.
  enemy->push_item(item_t{});
  ASSERT_EQ(Ids(*enemy), (std::vector<std::int32_t>{kSword, kHerb}));
  EXPECT_EQ(enemy->stored().items.front().owner(), 0) << "nobody wears a carried piece";
  EXPECT_EQ(enemy->stored().items.back().append(0), 0) << "a stack keeps only its first words";
  const auto is_herb = [](const item_t& item) { return item.id == kHerb; };
  EXPECT_TRUE(enemy->any_item(is_herb));
  EXPECT_EQ(enemy->take_item(is_herb).id, kHerb);
  EXPECT_FALSE(enemy->any_item_for_change(is_herb));
  // Taking removes the item, so a second search finds no herb and returns an item with id 0.
  EXPECT_EQ(enemy->take_item(is_herb).id, 0);
  enemy->clear_items();
  EXPECT_TRUE(enemy->stored().items.empty());
  // The list is already empty here, so the empty function has to be rejected even when there is no
  // item to test it on.
  EXPECT_THROW(enemy->any_item({}), std::bad_function_call);
  EXPECT_THROW(enemy->take_item({}), std::bad_function_call);
  EXPECT_THROW(enemy->any_item_for_change({}), std::bad_function_call);
}

TEST_F(EnemyUnit, OneTakeIsLimitedByTheRuleThenTheStockIsEmpty) {
  const auto enemy = MakeEnemy(4);
  EXPECT_EQ(enemy->stock(Skill(kTakeSkill)), 5) << "the rule's amount before anything was taken";
  EXPECT_EQ(enemy->stock(Skill(kOtherSkill)), 0);
  EXPECT_EQ(enemy->stock(nullptr), 0);
  // A take that yields nothing does not fix the stock: the next line still gets the rule's full 5.
  EXPECT_EQ(enemy->take_stock(Skill(kOtherSkill), 3), 0);
  // The request for 100 is cut to the 5 available. From then on has_take_stock separates a stock
  // used up to 0 from one that was never set.
  EXPECT_EQ(enemy->take_stock(Skill(kTakeSkill), 100), 5);
  EXPECT_TRUE(enemy->stored().has_take_stock);
  EXPECT_EQ(enemy->stock(Skill(kTakeSkill)), 0) << "not the rule's value again";
  EXPECT_EQ(enemy->take_stock(Skill(kTakeSkill), 100), 0);
  EXPECT_EQ(enemy->add_stock(7), 7);
  EXPECT_EQ(enemy->take_stock(Skill(kTakeSkill), 3), 3);
  // A negative request takes nothing and adds nothing. Of the 7 added, 3 were taken, so 4 remain
  // for take_all_stock.
  EXPECT_EQ(enemy->take_stock(Skill(kTakeSkill), -3), 0);
  EXPECT_EQ(enemy->take_all_stock(), 4);
  EXPECT_EQ(enemy->take_all_stock(), 0);
  // The result is the amount really added. A negative amount leaves the stock at 0, so INT_MAX
  // then fits in full, and a second INT_MAX adds 0 instead of overflowing.
  EXPECT_EQ(enemy->add_stock(-5), 0);
  EXPECT_EQ(enemy->add_stock(INT_MAX), INT_MAX);
  EXPECT_EQ(enemy->add_stock(INT_MAX), 0) << "the stock saturates";
}

class CarryEnemy : public EnemyUnit {
 protected:
  // The selection is shared state outside the battle system. A successful carry clears it, so a
  // test must select again before the next one.
  static void Select(std::int32_t id) { tovrane::data::item_selection_set_made(Item(id)); }
};

TEST_F(CarryEnemy, IsRefusedWithoutABattleAnEnemyOrASelection) {
  Select(kHerb);
  EXPECT_FALSE(carry_selected_item(nullptr, 1));
  EXPECT_FALSE(carry_selected_item(&system, 0x20000999)) << "no unit of that id";
  const auto other = Make(kPlainUnit);
  // The unit is registered under its id so that the lookup succeeds and the refusal comes from its
  // not being an enemy.
  system.units[other->id] = other;
  EXPECT_FALSE(carry_selected_item(&system, other->id)) << "not an enemy";
  const auto carrying = MakeEnemy(1);
  carrying->push_item(Item(kSword));
  EXPECT_FALSE(carry_selected_item(&system, carrying->id)) << "a follower that already carries something";
  EXPECT_NE(tovrane::data::selected_item(), nullptr) << "the selection stays";
  // The selection is cleared last. The fresh enemy below carries nothing, so the missing selection
  // is what refuses it.
  tovrane::data::clear_item_selection();
  EXPECT_FALSE(carry_selected_item(&system, MakeEnemy(1)->id)) << "nothing selected";
}

TEST_F(CarryEnemy, TheEnemyCarriesTheSelectedItemInFront) {
  const auto leader = MakeEnemy(1, kEnemy, 0x300);
  // A leader may already carry something and still accept the selected item, unlike the follower
  // refused in the test before.
  leader->push_item(Item(kSword));
  Select(kHerb);
  EXPECT_TRUE(carry_selected_item(&system, leader->id));
  EXPECT_EQ(Ids(*leader), (std::vector<std::int32_t>{kHerb, kSword}));
  EXPECT_EQ(tovrane::data::selected_item(), nullptr);
  const auto empty = MakeEnemy(1);
  Select(kSword);
  EXPECT_TRUE(carry_selected_item(&system, empty->id));
  EXPECT_EQ(Ids(*empty), std::vector<std::int32_t>{kSword});
}

}  // namespace
}  // namespace unit_test

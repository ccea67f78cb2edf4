// What a hit sets off beyond the damage: the counter skill with its two message copies, the
// release of conditions, and the worn weapon's presentation before the targets.
#include <limits>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/attack/attack_fixture.h"

namespace attack_on_hit_test {

using namespace attack_test;
using unit_test::kEnemy;

namespace {

// Applies attacks, or only their step before the computation, and checks the side effects that
// passives attach to them. The counter tests need the skill table that SetUp writes, because the
// passive names its skill by id and the row that strikes back is found there. What an attack sets
// off is read from the shared action as log lines or effect suborders, and from the units and
// snapshots themselves. The counter's damage is a fixed 7, so it cannot be mistaken for the
// player's 30.
constexpr std::int32_t kCounterSkill = 0x13000077;
constexpr std::int32_t kCounterRow = 0x13800077;
constexpr std::int32_t kCounterText = 77;

class OnHit : public AttackTest {
 protected:
  // The base setup runs first, since it prepares the battle texts and pins the streams. The row
  // helper fills in its own id, so the counter row's id is written over it at offset 0.
  void SetUp() override {
    AttackTest::SetUp();
    // The counter skill: its base record, and one attack row of fixed damage 7 without defence.
    WriteTable("btSkill", test_support::Fld1(88, {
        SkillRow(kCounterSkill, 1).Record(),
        AttackTest::Row(0x10 | 0x80, 0, 0, 1.0f, 7.0f).Set(0, kCounterRow).Record()}));
  }
  // The pointers still belong to the action's suborders and are good only while that list is left
  // alone. Suborders of other types are skipped, so an index here need not match one in the list.
  std::vector<const act::show_log_t<4>*> LogLines() const {
    std::vector<const act::show_log_t<4>*> out;
    for (const auto& suborder : act_order.suborders) {
      if (const auto* line = dynamic_cast<const act::show_log_t<4>*>(suborder.get())) out.push_back(line);
    }
    return out;
  }
};

TEST_F(OnHit, ACounterSkillStrikesBackWithItsLineAndSilencesTheFirstMessageCopy) {
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  // Skill, any race, message 77; byte 0x1C (a damage line) and 0x1D (the killer) set.
  Give(*foe, logic::counter_skill_kind, {kCounterSkill, 0, kCounterText, 0x0101});
  auto user = Entry(player, {0.0, 30.0, 0.0, 0.0});
  auto target = Entry(foe);
  const double hp = player->hp_now();
  act::subject_t subject = Subject(*foe);
  auto attack = Effect<logic::attack_t>(Keep(AttackTest::Row(0x01)), *user);
  EXPECT_TRUE(attack->apply(subject, *target, {}));
  EXPECT_EQ(player->hp_now(), hp - 7.0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ff8000]Ogre[] HP-30", "[ff8000]Ogre[] strikes back",
                                               "[ff8000]Ogre[] strikes back", "[ff80ff]Riposte[] 7"}));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  // keep is an optional flag, so its presence is checked before the two values are read.
  ASSERT_TRUE(lines[1]->keep && lines[2]->keep);
  EXPECT_TRUE(*lines[1]->keep);   // the first copy is switched off after an attack row
  EXPECT_FALSE(*lines[2]->keep);  // the second still shows
  EXPECT_FALSE(user->responsible);  // the player survived
  // The dump tells only whether keep is set, not its value: both message copies print the same,
  // which is why their values are compared separately above.
  EXPECT_EQ(Dump(), "show_log_t<4> 4 0 0 \"[ff8000]Ogre[] HP-30\" set empty\n"
            "show_log_t<4> 4 0 0 \"[ff8000]Ogre[] strikes back\" empty set\n"
            "show_log_t<4> 4 0 0 \"[ff8000]Ogre[] strikes back\" empty set\n"
            "show_log_t<4> 4 0 0 \"[ff80ff]Riposte[] 7\" set empty\n");
}

TEST_F(OnHit, ACounterNeedsAClassOneAttackThatCanBeCountered) {
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  Give(*foe, logic::counter_skill_kind, {kCounterSkill, 0, kCounterText, 0x0101});
  auto user = Entry(player, {0.0, 30.0, 0.0, 0.0});
  auto target = Entry(foe);
  const double hp = player->hp_now();
  // The first row is of class 2; the second is of class 1 but has P1 bit 0x02, which rules out a
  // counter.
  for (const SkillRow& row : {AttackTest::Row(0x02), AttackTest::Row(0x01, 0x02)}) {
    act::subject_t subject = Subject(*foe);
    // Both attacks must land, so that the unchanged HP below means a refused counter and not a
    // miss.
    EXPECT_TRUE(Effect<logic::attack_t>(Keep(row), *user)->apply(subject, *target, {}));
  }
  EXPECT_EQ(player->hp_now(), hp);
}

TEST_F(OnHit, AHitReleasesAHeldConditionByChanceAndTheFlaggedConditionAlways) {
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  Hold(*foe, effect_test::kTpGuard);
  Hold(*foe, effect_test::kHalvesHeal);
  // The passive names only the first of the two held conditions. With 1 in all three columns, the
  // release does not hang on a draw or on which column applies.
  Give(*foe, logic::release_kind, {effect_test::kTpGuard}, {1.0f, 1.0f, 1.0f});
  auto user = Entry(player, {0.0, 30.0, 0.0, 0.0});
  auto target = Entry(foe);
  act::subject_t subject = Subject(*foe);
  EXPECT_TRUE(Effect<logic::attack_t>(Keep(AttackTest::Row(0x01)), *user)->apply(subject, *target, {}));
  EXPECT_FALSE(foe->has_condition(effect_test::kTpGuard));
  // The condition the passive does not name stays, so a hit does not simply clear whatever is
  // held.
  EXPECT_TRUE(foe->has_condition(effect_test::kHalvesHeal));
  EXPECT_TRUE(target->condition_reported);
}

TEST_F(OnHit, TheWornWeaponsPresentationIsASingleEffectOrAnAreaEffectForANegativeId) {
  auto user = Entry(player);
  Give(*player, logic::weapon_effect_kind, {}, {12.0f, 0.5f});
  auto attack = Effect<logic::attack_t>(Keep(AttackTest::Row(0x01)), *user);
  EXPECT_TRUE(attack->before_compute({}));
  ASSERT_EQ(act_order.suborders.size(), 1u);
  const auto* single = dynamic_cast<const act::singly_so*>(act_order.suborders[0].get());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->effect_id, 12);
  EXPECT_EQ(single->offset, 0.5);
  // The effect is shown on the attacker, not on a target; the list of targets passed in is empty.
  EXPECT_EQ(single->figure, static_cast<tovrane::gameid::UNIT_ID>(player->id));

  // The earlier passive is still held, so this also shows that the override wins. The sign of -5
  // selects the area effect and is dropped from the id, and an offset of NaN is taken as 0.
  Give(*player, logic::weapon_effect_override_kind, {}, {-5.0f, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_TRUE(attack->before_compute({}));
  // The first presentation is still in the list, so the new one is found at index 1.
  ASSERT_EQ(act_order.suborders.size(), 2u);
  const auto* spread = dynamic_cast<const act::effect_so*>(act_order.suborders[1].get());
  ASSERT_NE(spread, nullptr);
  EXPECT_EQ(spread->effect_id, 5);
  EXPECT_EQ(spread->offset, 0.0);
}

}  // namespace

}  // namespace attack_on_hit_test

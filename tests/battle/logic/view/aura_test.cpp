// The aura of a unit: never put out on a unit that never had it, put out once when the passive
// goes, lit everywhere by the dungeon's rule and by the marked floor object under the unit.
#include "battle/logic/view/aura.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/view/follow_fixture.h"

namespace follow_test {
namespace {

// The enemy starts without the passive, so a test that needs it grants it first. Update gives one
// entry per switch asked for, and an empty list means that the aura stays as it was.
class UnitAuraTest : public FollowTest {
 protected:
  void SetUp() override {
    FollowTest::SetUp();
    enemy_ = EnemyAt({3, 2}, kGlowing);
  }
  // The aura switches the update asks for.
  std::vector<bool> Update() {
    std::vector<bool> switched;
    logic::update_aura(*enemy_, logic::get_ai(*enemy_), [&switched](bool on) { switched.push_back(on); });
    return switched;
  }

  std::shared_ptr<unit::enemy_unit_t> enemy_;
};

// State 0 is a unit never evaluated. Even with the rule bit set, a unit without the passive stays
// at 0.
TEST_F(UnitAuraTest, AUnitThatNeverHadThePassiveIsNotEvaluated) {
  EXPECT_TRUE(Update().empty());
  EXPECT_EQ(logic::get_ai(*enemy_).aura_state, 0);
  system.floor_mode.mode = logic::aura_rule_bit;
  EXPECT_TRUE(Update().empty());
  EXPECT_EQ(logic::get_ai(*enemy_).aura_state, 0);
}

// Neither the rule nor an object is there to light it, so the first evaluation goes from 0 to -1
// and asks for off; the second finds -1 and asks for nothing.
TEST_F(UnitAuraTest, ThePassiveAloneLeavesTheAuraOffOnce) {
  Grant(*enemy_, kAura);
  EXPECT_EQ(Update(), std::vector<bool>{false});
  EXPECT_EQ(logic::get_ai(*enemy_).aura_state, -1);
  EXPECT_TRUE(Update().empty());
}

TEST_F(UnitAuraTest, LosingThePassiveAfterTheAuraWasOnPutsItOutOnce) {
  Grant(*enemy_, kAura);
  system.floor_mode.mode = logic::aura_rule_bit;
  EXPECT_EQ(Update(), std::vector<bool>{true});
  // The state is 1 when the passive goes, so unlike a unit at 0 this one is still evaluated and
  // put out.
  UngrantAll(*enemy_);
  EXPECT_EQ(Update(), std::vector<bool>{false});
  EXPECT_TRUE(Update().empty());
  EXPECT_EQ(logic::get_ai(*enemy_).aura_state, -1);
}

TEST_F(UnitAuraTest, TheDungeonRuleLightsEveryHolderWhereverItStands) {
  Grant(*enemy_, kAura);
  auto other = EnemyAt({9, 2}, kGlowing);
  Grant(*other, kAura);
  system.floor_mode.mode = logic::aura_rule_bit | 0x01;
  for (unit::enemy_unit_t* unit : {enemy_.get(), other.get()}) {
    const logic::aura_state_t aura = logic::evaluate_aura(*unit, logic::get_ai(*unit), true);
    EXPECT_TRUE(aura.on);
    EXPECT_TRUE(aura.changed);
  }
  // The first evaluation stored the state, so the same call again is no change.
  EXPECT_FALSE(logic::evaluate_aura(*other, logic::get_ai(*other), true).changed);
}

TEST_F(UnitAuraTest, TheMarkedObjectUnderTheUnitLightsIt) {
  Grant(*enemy_, kAura);
  ObjectAt(kAuraObject, {4, 2});
  // An object on the next cell does not count; the second object, on the unit's own cell, turns -1
  // into 1.
  EXPECT_EQ(Update(), std::vector<bool>{false});
  ObjectAt(kAuraObject, {3, 2});
  EXPECT_EQ(Update(), std::vector<bool>{true});
  EXPECT_EQ(logic::get_ai(*enemy_).aura_state, 1);
}

TEST_F(UnitAuraTest, TheAuraOrderCarriesTheUnitsPairAndFollowsTheUnitOnlyWhenInitial) {
  // The pair 1.5 and 0.25 comes from the passive's record, and both orders carry it, on or off.
  Grant(*enemy_, kAuraPair);
  logic::order_list orders;
  logic::push_change_aura(orders, *enemy_, true, true);
  logic::push_change_aura(orders, *enemy_, false, false);
  const std::string id = std::to_string(enemy_->id);
  EXPECT_EQ(DumpFollowOrders(orders), "change_aura_t " + id + " [] 0 0 0 " + id + " 2 1.5 0.25 1\n" +
                                         "change_aura_t " + id + " [] 0 1 0 " + id + " 2 1.5 0.25 0\n");
}

}  // namespace
}  // namespace follow_test

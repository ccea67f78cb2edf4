// The actor wrappers on the presentation rig's facade: the set-up chain while the floor is set
// up, then the main chain when immediate, else after every running chain.
#include <gtest/gtest.h>

#include <memory>

#include "battle/joining/joining_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/rig.h"

namespace joining_test {
namespace {

class ActorWrappers : public JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    system.interface = std::make_unique<tovrane::Interface::interface_t>(rig.make_interface());
  }
  void TearDown() override {
    system.interface.reset();
    JoiningTest::TearDown();
  }
  // A chain on the main container that runs for ten seconds.
  void KeepTheMainChainBusy() { rig.facade.root()->push(rig.facade.wait_time(10.0)); }

  presentation_rig::rig_t rig;
};

TEST_F(ActorWrappers, WithoutAPresentationNothingIsPushed) {
  system.interface.reset();
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  EXPECT_EQ(system.add_enemy_actor(*enemy, true), nullptr);
  EXPECT_EQ(system.make_unit_actor(*enemy, 2), nullptr);
}

TEST_F(ActorWrappers, AnEnemyMadeDuringTheSetUpIsShownWithTheFloor) {
  system.wait_token = std::make_shared<int>(0);
  KeepTheMainChainBusy();
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto node = system.add_enemy_actor(*enemy, false);
  ASSERT_NE(node, nullptr);
  rig.step(1.0 / 60.0);
  EXPECT_TRUE(node->started()) << "the set-up chain does not wait for the main chain";
}

TEST_F(ActorWrappers, AfterTheSetUpOnlyAnImmediateActorSkipsTheRunningChains) {
  KeepTheMainChainBusy();
  const auto waiting = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto immediate = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto late = system.add_enemy_actor(*waiting, false);
  const auto now = system.add_enemy_actor(*immediate, true);
  rig.step(1.0 / 60.0);
  EXPECT_TRUE(now->started());
  EXPECT_FALSE(late->started()) << "joined after the running chain";
  rig.run(10.5);
  EXPECT_TRUE(late->started());
}

TEST_F(ActorWrappers, TheUnitActorOfAnOrderComesAfterTheNode) {
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto after = rig.facade.root()->push(rig.facade.wait_time(10.0));
  const auto tail = system.add_unit_actor(*system.interface, after, *enemy);
  ASSERT_NE(tail, after);
  rig.step(1.0 / 60.0);
  EXPECT_FALSE(std::dynamic_pointer_cast<tovrane::driver::node_t>(tail)->started());
  tovrane::Interface::interface_t other = *system.interface;
  EXPECT_EQ(system.add_unit_actor(other, after, *enemy), after) << "another presentation gets nothing";
}

}  // namespace
}  // namespace joining_test

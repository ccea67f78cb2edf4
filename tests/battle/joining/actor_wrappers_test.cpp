// The actor wrappers on the presentation rig's facade: the set-up chain while the floor is set
// up, then the main chain when immediate, else after every running chain; the preloads and the
// appearance token of a summon, the actor of an act order and a carried enemy's gauge.
#include <gtest/gtest.h>

#include <memory>

#include "battle/act/batch.h"
#include "battle/joining/joining_fixture.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/rig.h"

namespace joining_test {
namespace {

// Gives the system an interface on the rig's facade, so that actors it asks for become nodes on
// the rig's containers. Tests push a long wait, call a wrapper, advance the rig and ask whether
// the node has started, which shows what it was queued behind.
class ActorWrappers : public JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    system.interface = std::make_unique<tovrane::Interface::interface_t>(rig.make_interface());
  }
  void TearDown() override {
    // Released here because the system belongs to the base fixture and the rig to this one.
    // Members of a derived class are destroyed first, so the interface would otherwise outlive the
    // rig it was made from.
    system.interface.reset();
    JoiningTest::TearDown();
  }
  // A chain on the main container that runs for ten seconds.
  void KeepTheMainChainBusy() { rig.facade.root()->push(rig.facade.wait_time(10.0)); }

  presentation_rig::rig_t rig;
};

TEST_F(ActorWrappers, WithoutAPresentationNothingIsPushed) {
  // A null interface is how the system runs without a presentation. Both wrappers then answer
  // null, and callers have to expect that.
  system.interface.reset();
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  EXPECT_EQ(system.add_enemy_actor(*enemy, true), nullptr);
  EXPECT_EQ(system.make_unit_actor(*enemy, 2), nullptr);
}

TEST_F(ActorWrappers, AnEnemyMadeDuringTheSetUpIsShownWithTheFloor) {
  // A live wait token marks the floor as still being set up. It is what sends the actor to the
  // set-up chain here, although the last argument is false.
  system.wait_token = std::make_shared<int>(0);
  KeepTheMainChainBusy();
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto node = system.add_enemy_actor(*enemy, false);
  ASSERT_NE(node, nullptr);
  // One frame is enough for a node that waits for nothing, and far too short for the ten seconds
  // on the main chain.
  rig.step(1.0 / 60.0);
  EXPECT_TRUE(node->started()) << "the set-up chain does not wait for the main chain";
}

TEST_F(ActorWrappers, AfterTheSetUpOnlyAnImmediateActorSkipsTheRunningChains) {
  KeepTheMainChainBusy();
  const auto waiting = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto immediate = MakeEnemy(3, kPlainEnemy, 0x100);
  // The waiting actor is asked for first, so the immediate one starting before it cannot be put
  // down to the order of the calls.
  const auto late = system.add_enemy_actor(*waiting, false);
  const auto now = system.add_enemy_actor(*immediate, true);
  rig.step(1.0 / 60.0);
  EXPECT_TRUE(now->started());
  EXPECT_FALSE(late->started()) << "joined after the running chain";
  // Half a second more than the busy chain's ten seconds, after which the waiting actor gets its
  // turn.
  rig.run(10.5);
  EXPECT_TRUE(late->started());
}

TEST_F(ActorWrappers, TheUnitActorOfAnOrderComesAfterTheNode) {
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto after = rig.facade.root()->push(rig.facade.wait_time(10.0));
  const auto tail = system.add_unit_actor(*system.interface, after, *enemy);
  ASSERT_NE(tail, after);
  rig.step(1.0 / 60.0);
  // The wrapper returns the general chain type, so the result is cast to a node before it can be
  // asked whether it has started.
  EXPECT_FALSE(std::dynamic_pointer_cast<tovrane::driver::node_t>(tail)->started());
  // A copy with the same content still counts as another presentation: the wrapper goes by which
  // object it is given, not by what is in it. It then hands back the node it got, so the caller's
  // chain stays usable.
  tovrane::Interface::interface_t other = *system.interface;
  EXPECT_EQ(system.add_unit_actor(other, after, *enemy), after) << "another presentation gets nothing";
}

// Adds the grid that summoned units need in order to be placed. As a member it exists before SetUp
// runs and until the test is over.
class JoiningActors : public ActorWrappers {
 protected:
  GridOfTwelve grid_;
};

TEST_F(JoiningActors, ASummonReadsItsAppendedConditionsAhead) {
  SetFloorCondition();
  // Cleared so that conditions remembered from an earlier summon cannot stand in for the read this
  // test looks for.
  tovrane::battle::unit::reset_appended_cache();
  const auto joined = system.add_summoned_unit(Summon(kPlainEnemy, {3, 5}));
  ASSERT_NE(joined.object, nullptr);
  ASSERT_TRUE(rig.facade.impl->preloads);
  EXPECT_EQ(rig.facade.impl->preloads->count(kFloorCondition), 1u);
  // Together with the count above, this shows that the floor's condition was read ahead and
  // nothing else was.
  EXPECT_EQ(rig.facade.impl->preloads->size(), 1u);
}

TEST_F(JoiningActors, TheAppearanceTokensCommandsEndTheChainAndHoldItWeakly) {
  auto token = std::make_shared<int>(0);
  auto request = Summon(kPlainEnemy, {3, 5});
  request.token = token;
  const auto joined = system.add_summoned_unit(request);
  ASSERT_NE(joined.object, nullptr);
  // The last node of the returned chain must be the callback that carries the token's commands, so
  // whatever is pushed after it also comes after them.
  ASSERT_NE(std::dynamic_pointer_cast<tovrane::Interface::actor_callback_t>(joined.chain), nullptr);
  // The request is still in scope here, so the count of 1 shows that it does not share ownership
  // of the token either.
  EXPECT_EQ(token.use_count(), 1) << "the commands hold the token weakly";
  rig.run(1.0);
  EXPECT_TRUE(joined.chain->finished());
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(ActorWrappers, AnOrdersActorFollowsTheOrdersChainAndBecomesTheUnitsLastNode) {
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  tovrane::battle::act::act_batch_t batch(rig.facade);
  const std::shared_ptr<tovrane::driver::has_push_t> chain = rig.facade.root()->push(rig.facade.wait_time(10.0));
  std::shared_ptr<tovrane::driver::has_push_t> out = chain;
  // The second chain argument goes both ways: it names the node to follow and comes back as the
  // new end. The batch files the same node under the unit's id, so later steps for this unit can
  // continue from it.
  system.appear_for_order(batch, out, *enemy);
  ASSERT_NE(out, chain);
  EXPECT_EQ(batch.last.at(static_cast<tovrane::gameid::UNIT_ID>(enemy->id)), out);
  rig.step(1.0 / 60.0);
  EXPECT_FALSE(std::dynamic_pointer_cast<tovrane::driver::node_t>(out)->started()) << "after the order's chain";

  system.interface.reset();
  std::shared_ptr<tovrane::driver::has_push_t> unchanged = chain;
  system.appear_for_order(batch, unchanged, *enemy);
  EXPECT_EQ(unchanged, chain) << "no presentation: nothing made";
}

TEST_F(ActorWrappers, ACarriedEnemysGaugeIsOneCommandAfterTheChain) {
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  const auto chain = rig.facade.root()->push(rig.facade.wait_time(1.0));
  // The chain's wait takes one second, so the half second left of the run below is what the
  // gauge's command has to finish in.
  const auto tail = system.carried_enemy_gauge(*enemy, chain);
  ASSERT_NE(tail, chain);
  rig.run(1.5);
  EXPECT_TRUE(tail->finished());
  system.interface.reset();
  // Without a presentation the chain itself comes back, and a caller can go on pushing to the
  // result without a check.
  EXPECT_EQ(system.carried_enemy_gauge(*enemy, chain), chain);
}

TEST_F(ActorWrappers, ADiscardedActorSubsidesAfterItsLiftAndTheWatchedObject) {
  const auto enemy = MakeEnemy(3, kPlainEnemy, 0x100);
  auto watched = std::make_shared<int>(0);
  const auto chain = rig.facade.root()->push(rig.facade.wait_time(0.5));
  system.discard_actor(chain, *enemy, watched, 1.0);
  // A marker pushed behind every open end of the main container. It starts only when all of them
  // are done, so its start shows that the whole discard is over.
  const auto after = std::dynamic_pointer_cast<tovrane::driver::node_t>(
      rig.facade.root()->join_tails()->push(rig.facade.wait_time(0.0)));
  ASSERT_NE(after, nullptr);
  // Well past the chain's 0.5 s and the 1.0 s wait, so only the watched object can still be
  // holding things up. The wait is counted from its release, which is why half a second after the
  // reset is not yet enough.
  rig.run(2.0);
  EXPECT_FALSE(after->started()) << "the watched object still lives";
  watched.reset();
  rig.run(0.5);
  EXPECT_FALSE(after->started()) << "the second's wait";
  rig.run(3.0);
  EXPECT_TRUE(after->started()) << "lifted, waited and subsided";

  system.interface.reset();
  system.discard_actor(chain, *enemy, {}, 1.0);  // no presentation: nothing to do
}

}  // namespace
}  // namespace joining_test

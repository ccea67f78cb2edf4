// The dead command: the fade's steps, the erase, frozen frames, the start invisible, a figure
// without puppet, and the residuum the erased actor leaves.
#include "battle/presentation/commands/dead.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/presentation/actor/actor_fixture.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// Starts dead commands below the root and watches two things: the factor, which the command shares
// with the figure's look, and whether the unit can still be found.
class DeadTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
  }
  std::shared_ptr<ui::dead_t> Start(const std::int32_t unit, const bool invisible) {
    // The command itself is returned so that a test can read its factor, which exists only while
    // there is something to fade.
    auto dead = ui::make_dead(Facade(), UNIT_ID{unit}, invisible);
    rig_->facade.root()->push(dead);
    return dead;
  }
  bool Standing(const std::int32_t unit) { return Facade().find_actor(UNIT_ID{unit}) != nullptr; }
};

TEST_F(DeadTest, EighthSecondFramesFadeInFourStepsAndEraseInTheFourth) {
  ASSERT_TRUE(Add(1, 1, 2, 2));
  const auto dead = Start(1, false);
  ASSERT_TRUE(dead->factor);
  // A weak reference, because the command lets go of its own pointer when it ends and the value
  // must still be readable after that.
  const std::weak_ptr<double> factor = dead->factor;
  // Each frame takes off 2 * 0.125 = 0.25, so from 1 the factor reaches 0 in the fourth frame,
  // after 0.5 s, and the erase happens in that same frame.
  for (const double expected : {0.75, 0.5, 0.25}) {
    rig_->step(0.125);
    EXPECT_DOUBLE_EQ(*factor.lock(), expected);
    EXPECT_TRUE(Standing(1));
    EXPECT_FALSE(dead->finished());
  }
  rig_->step(0.125);
  EXPECT_FALSE(Standing(1));
  EXPECT_TRUE(dead->finished());
  EXPECT_FALSE(dead->factor);
  ASSERT_FALSE(factor.expired());  // parked in the graveyard for one more frame
  EXPECT_DOUBLE_EQ(*factor.lock(), 0.0);
  rig_->step(0.125);
  EXPECT_TRUE(factor.expired());
}

TEST_F(DeadTest, ThirtiethSecondFramesEraseInTheSixteenth) {
  ASSERT_TRUE(Add(1, 2, 2, 2));
  const auto dead = Start(1, false);
  // Fifteen frames of 1/30 s should add up to 0.5 s, but rounding leaves the factor a trace above
  // zero. The erase needs it to reach zero, so it falls to the sixteenth frame.
  for (int frame = 1; frame <= 15; ++frame) rig_->step(1.0 / 30.0);
  EXPECT_TRUE(Standing(1));
  EXPECT_GT(*dead->factor, 0.0);
  rig_->step(1.0 / 30.0);
  EXPECT_FALSE(Standing(1));
  EXPECT_TRUE(dead->finished());
}

TEST_F(DeadTest, FrozenFramesLowerNothingAndAStartInvisibleErasesInTheFirstRunningFrame) {
  ASSERT_TRUE(Add(1, 1, 2, 2));
  const auto dead = Start(1, true);
  EXPECT_EQ(*dead->factor, ui::dead_invisible_factor);
  rig_->halt(true);
  // A frozen frame changes neither the factor nor the actor, so even a figure that starts
  // invisible stays until time runs again.
  rig_->step(0.125);
  EXPECT_EQ(*dead->factor, ui::dead_invisible_factor);
  EXPECT_TRUE(Standing(1));
  rig_->halt(false);
  rig_->step(0.125);
  EXPECT_FALSE(Standing(1));
}

TEST_F(DeadTest, TheErasedActorLeavesItsResiduumForTheInformer) {
  std::shared_ptr<ui::actor_t> actor = Add(1, 1, 3, 4);
  ASSERT_TRUE(actor);
  // Copied by value, because the actor will be gone when the positions are compared.
  const D3DXVECTOR3 position = actor->position;
  // The test gives up its own reference so that the erase can really end the actor; the informer
  // found afterwards is what remains of it.
  actor.reset();
  Start(1, false);
  rig_->run(0.5, 0.125);
  ASSERT_FALSE(Standing(1));
  const ui::action_informer_t* const left = Facade().informer(UNIT_ID{1});
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->get_position(), position);
}

TEST_F(DeadTest, AFigureWithoutPuppetFinishesAtItsFirstRunningFrame) {
  ASSERT_TRUE(Add(3, 3, 2, 2));
  ASSERT_FALSE(Facade().find_actor(UNIT_ID{3})->puppet);
  const auto dead = Start(3, false);
  // Without a puppet there is nothing to fade, so no factor is made. The command ends in its first
  // running frame and leaves the actor standing instead of erasing it.
  EXPECT_FALSE(dead->factor);
  rig_->step(0.125);
  EXPECT_TRUE(dead->finished());
  EXPECT_TRUE(Standing(3));
}

TEST_F(DeadTest, AnActorErasedMeanwhileDoesNotEndTheFade) {
  ASSERT_TRUE(Add(1, 1, 2, 2));
  const auto dead = Start(1, false);
  rig_->step(0.125);
  // The fade does not depend on the actor being there: it goes from 0.75 to 0.5 after the erase,
  // and two more frames bring it to 0 and end the command, although there is no actor left to
  // erase.
  Facade().erase_actor(UNIT_ID{1});
  rig_->step(0.125);
  EXPECT_FALSE(dead->finished());
  EXPECT_DOUBLE_EQ(*dead->factor, 0.5);
  rig_->run(0.25, 0.125);
  EXPECT_TRUE(dead->finished());
}

}  // namespace

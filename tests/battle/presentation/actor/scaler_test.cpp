// The actor's timed scale: at once, over time, and a scaler whose actor is gone.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle/presentation/actor/actor_fixture.h"

namespace {

using actor_fixture::ActorTest;
namespace ui = tovrane::Interface;

// Each test works on one unit's actor held in the fixture, and reads results from its puppet and
// from the scene's holder list.
class ScalerTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    actor = Add(1, 1, 2, 2);
    ASSERT_TRUE(actor && actor->puppet);
  }
  void TearDown() override {
    actor.reset();  // before the scene and its device go
    ActorTest::TearDown();
  }
  float Vertical() const { return actor->puppet->get()->vertical_scale; }
  // The running scaler is searched for by type in the scene, so a timed change can be told from
  // one made at once.
  bool ScalerListed() const {
    for (const auto& node : rig_->core().holder_list())
      if (dynamic_cast<ui::actor_t::scaler_t*>(node.get()) != nullptr) return true;
    return false;
  }

  std::shared_ptr<ui::actor_t> actor;
};

TEST_F(ScalerTest, NoTimeAtTheCurrentScaleChangesNothingAndANewOneAppliesAtOnce) {
  actor->puppet->get()->vertical_scale = 7.0f;  // left alone unless the factors are applied again
  actor->scale_to(1.0f, 0.0);
  EXPECT_EQ(Vertical(), 7.0f);
  // A NaN time counts as no time: the factor is 2 straight away and no scaler joins the scene.
  actor->scale_to(2.0f, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(actor->base_scale_factor, 2.0f);
  EXPECT_EQ(Vertical(), 2.0f);
  EXPECT_FALSE(ScalerListed());
}

TEST_F(ScalerTest, ASecondToTwiceTheSizePassesOneAndAHalfHalfway) {
  actor->scale_to(2.0f, 1.0);
  EXPECT_TRUE(ScalerListed());
  // Four steps of 0.125 make half of the one second, so the factor is 1 + (2 - 1) * 0.5 = 1.5.
  rig_->run(0.5, 0.125);
  EXPECT_FLOAT_EQ(actor->base_scale_factor, 1.5f);
  EXPECT_FLOAT_EQ(Vertical(), 1.5f);
  rig_->halt(true);
  rig_->step(0.125);  // frozen: no time passes
  EXPECT_FLOAT_EQ(Vertical(), 1.5f);
  rig_->halt(false);
  rig_->run(0.5, 0.125);
  EXPECT_EQ(Vertical(), 2.0f);
  EXPECT_FALSE(ScalerListed());
}

TEST_F(ScalerTest, AScalerWhoseActorIsGoneEnds) {
  actor->scale_to(2.0f, 1.0);
  // The facade and the fixture both hold the actor, so both references must go before the step.
  Facade().erase_actor(tovrane::gameid::UNIT_ID{1});
  actor.reset();
  rig_->step(0.125);
  EXPECT_FALSE(ScalerListed());
}

}  // namespace

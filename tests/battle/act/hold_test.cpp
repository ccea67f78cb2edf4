// An object made from a unit's actor and handed to the act batch lives until the batch's token
// is released, by `release_token` or by the batch's end.
#include <gtest/gtest.h>

#include <memory>

#include "battle/act/batch.h"
#include "battle/presentation/actor/actor_fixture.h"

namespace {

using tovrane::gameid::UNIT_ID;
namespace act = tovrane::battle::act;

class ActHoldForActor : public actor_fixture::ActorTest {
 protected:
  // A maker that answers a fresh object and remembers it and the actor it was given.
  act::actor_maker_t Maker() {
    return [this](tovrane::Interface::actor_t& actor) -> std::shared_ptr<const void> {
      made_for = &actor;
      auto object = std::make_shared<int>(1);
      made = object;
      return object;
    };
  }
  void Run(const double seconds) { rig_->run(seconds, 0.125); }

  tovrane::Interface::actor_t* made_for = nullptr;
  std::weak_ptr<int> made;
};

TEST_F(ActHoldForActor, TheMadeObjectLivesUntilTheTokenIsReleased) {
  WriteLooks();
  const auto walker = Add(2, 2, 5, 5);
  ASSERT_TRUE(walker);
  auto& facade = rig_->make_interface();
  act::act_batch_t batch(facade);
  const auto start = facade.root()->push(facade.wait_time(0.25));
  batch.hold_for_actor(*start, UNIT_ID{2}, Maker());
  EXPECT_TRUE(batch.holding);
  ASSERT_NE(batch.token, nullptr);
  EXPECT_EQ(start->followers().size(), 1u) << "the node itself is not advanced";
  EXPECT_EQ(made_for, nullptr);
  Run(0.5);
  EXPECT_EQ(made_for, walker.get());
  EXPECT_FALSE(made.expired());
  Run(1.0);
  EXPECT_FALSE(made.expired());
  EXPECT_TRUE(batch.release_token(*facade.root()));
  Run(0.25);
  EXPECT_TRUE(made.expired());
}

TEST_F(ActHoldForActor, HoldingAgainReleasesTheFirstObjectAndKeepsTheSecond) {
  WriteLooks();
  ASSERT_TRUE(Add(2, 2, 5, 5));
  auto& facade = rig_->make_interface();
  std::weak_ptr<int> first;
  {
    act::act_batch_t batch(facade);
    batch.hold_for_actor(*facade.root(), UNIT_ID{2}, Maker());
    first = made;
    ASSERT_FALSE(first.expired());
    batch.hold_for_actor(*facade.root(), UNIT_ID{2}, Maker());
    Run(0.25);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(made.expired());
  }
  Run(0.25);  // the batch's end released its token
  EXPECT_TRUE(made.expired());
}

TEST_F(ActHoldForActor, AUnitWithoutActorMakesNothing) {
  WriteLooks();
  Facade();
  auto& facade = rig_->make_interface();
  act::act_batch_t batch(facade);
  batch.hold_for_actor(*facade.root(), UNIT_ID{9}, Maker());
  EXPECT_TRUE(batch.holding);
  Run(0.25);
  EXPECT_EQ(made_for, nullptr);
}

}  // namespace

// The time stop: its token and the screen's inversion made once and shared by every holder, the
// invertible actors held (also those made during the stop), and everything let go when the last
// holder goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/hud/cockpit_fixture.h"
#include "battle/presentation/actor/actor.h"
#include "core/scene3d/has_3d.h"

namespace {

namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

// Two invertible actors, units 1 and 2, stand beside unit 3, which is not, so each test can see
// whom a stop reaches. The stop lasts as long as its holders do. Tests therefore end it by
// dropping entries of holders_, and watch the token and the inversion through the weak pointers in
// the scene's part.
class TimeStopTest : public cockpit_fixture::CockpitTest {
 protected:
  void SetUp() override {
    CockpitTest::SetUp();
    first_ = Add(1, 2, 1, 1);
    second_ = Add(2, 2, 2, 2);
    fixed_ = AddFixed(3, 3, 3);
  }

  // A unit whose actor is not invertible.
  std::shared_ptr<ui::actor_t> AddFixed(std::int32_t unit, std::int32_t x, std::int32_t y) {
    auto init = std::make_shared<ui::unit_actor_init_t>(UNIT_ID{unit}, 2, 0, x, y, 100.0, false);
    // Cleared before add_actor, because the actor is made from this init.
    init->invert_flag = false;
    return Facade().add_actor(init);
  }
  // A time stop run by a chain; its holder is kept by the test.
  void StopTime() {
    // Each run hands its continuation a holder of its own, so holders_ grows by one per stop, in
    // the order they were started.
    Run(Hud().time_stop([this](std::shared_ptr<const void> holder) { holders_.push_back(std::move(holder)); }));
  }
  tovrane::core::has_3d_t::implement_t& Part() { return rig_->scene3d().part(); }

  std::shared_ptr<ui::actor_t> first_, second_, fixed_;
  std::vector<std::shared_ptr<const void>> holders_;
};

TEST_F(TimeStopTest, TheFirstRunMakesTheTokenAndTheInversionAndHoldsTheInvertibleActors) {
  // These are asserts because the lines below dereference the actors, and because the frozen
  // checks mean nothing unless exactly the third is not invertible.
  ASSERT_TRUE(first_ && second_ && fixed_);
  ASSERT_TRUE(first_->invertible && second_->invertible);
  ASSERT_FALSE(fixed_->invertible);
  EXPECT_TRUE(Part().inversion.expired());
  StopTime();
  ASSERT_EQ(holders_.size(), 1u);
  EXPECT_FALSE(Part().pause_token.expired());
  EXPECT_FALSE(Part().inversion.expired());
  // The cockpit refers to the running stop weakly. What the test keeps in holders_ is therefore
  // what keeps it going.
  EXPECT_EQ(Hud().impl->time_stop.lock(), holders_[0]);
  EXPECT_TRUE(first_->is_frozen());
  EXPECT_TRUE(second_->is_frozen());
  EXPECT_FALSE(fixed_->is_frozen());
}

TEST_F(TimeStopTest, ASecondRunSharesTheTokenAndInversionAndTheScreenStaysInvertedUntilBothHoldersGo) {
  StopTime();
  // Strong references, so the second run can be compared by identity with the first. They have to
  // be let go before the holders are, or the test itself would keep the token and the inversion
  // alive.
  std::shared_ptr<const void> token = Part().pause_token.lock();
  auto inversion = Part().inversion.lock();
  StopTime();
  ASSERT_EQ(holders_.size(), 2u) << "the continuation is called again";
  EXPECT_NE(holders_[0], holders_[1]);
  EXPECT_EQ(Part().pause_token.lock(), token);
  EXPECT_EQ(Part().inversion.lock(), inversion);
  // The cockpit now points at the newest holder, although the first one is still alive.
  EXPECT_EQ(Hud().impl->time_stop.lock(), holders_[1]);
  const std::weak_ptr<const void> token_seen = token;
  const std::weak_ptr<const void> inversion_seen = inversion;
  token.reset();
  inversion.reset();

  // Dropping the older holder changes nothing visible, since the second has its own share in the
  // token and the inversion and its own hold on the actors.
  holders_[0].reset();
  EXPECT_FALSE(inversion_seen.expired());
  EXPECT_TRUE(first_->is_frozen()) << "the second holder holds it";
  // The field's objects draw inverted in the passes the hook inverts while the inversion lives.
  using part_t = tovrane::core::has_3d_t::implement_t;
  // The hook gives the shared inversion a value when called with true and takes it away when
  // called with false. The inversion object itself lives on through both calls.
  part_t::inversion_pass_hook(true, 2, &Part());
  EXPECT_TRUE(Part().inversion.lock()->has_value());
  part_t::inversion_pass_hook(false, 2, &Part());
  EXPECT_FALSE(Part().inversion.lock()->has_value());

  holders_[1].reset();
  EXPECT_TRUE(inversion_seen.expired());
  EXPECT_TRUE(token_seen.expired());
  EXPECT_FALSE(first_->is_frozen());
  EXPECT_FALSE(second_->is_frozen());
  // With the inversion expired the hook has no object to write to and answers 0.
  EXPECT_EQ(part_t::inversion_pass_hook(true, 2, &Part()), 0);  // nothing left to invert

  StopTime();
  EXPECT_FALSE(Part().inversion.expired()) << "the next stop makes everything again";
}

TEST_F(TimeStopTest, AnActorMadeDuringTheStopJoinsItAndOneMadeAfterDoesNot) {
  ui::test::RecordCockpitCalls calls;
  StopTime();
  // Nothing but Add is called here. Adding an actor while a stop is running makes it join, which
  // the recorder, started beforehand, sees as the last call.
  const std::shared_ptr<ui::actor_t> late = Add(4, 2, 4, 4);
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->is_frozen());
  EXPECT_EQ(calls.calls.back(), "join_time_stop");
  holders_.clear();
  EXPECT_FALSE(late->is_frozen());
  const std::shared_ptr<ui::actor_t> after = Add(5, 2, 5, 5);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->is_frozen());
  // Joining with no stop running gives null and leaves the actor moving.
  EXPECT_EQ(Hud().join_time_stop(after), nullptr);
  EXPECT_FALSE(after->is_frozen());
}

// With nobody to take the holder, it is gone by the time the chain has run. The inversion, the
// cockpit's reference and the hold on the actors are gone with it.
TEST_F(TimeStopTest, WithoutAContinuationTheHolderIsDroppedAtOnce) {
  Run(Hud().time_stop(nullptr));
  EXPECT_TRUE(Part().inversion.expired());
  EXPECT_TRUE(Hud().impl->time_stop.expired());
  EXPECT_FALSE(first_->is_frozen());
}

TEST_F(TimeStopTest, AHoldWithoutStopOverridesTheStopWhileItsHolderLives) {
  StopTime();
  auto holder = std::make_shared<int>(0);
  // Laid over the stop's own hold on unit 1. Of two holds on one actor the later one counts, and
  // this one does not freeze.
  Run(ui::make_hold_actor_callback(Hud(), UNIT_ID{1}, holder));
  Run(ui::make_hold_actor_callback(Hud(), UNIT_ID{2}, nullptr));  // no holder: nothing
  Run(ui::make_hold_actor_callback(Hud(), UNIT_ID{3}, holder));   // not invertible: nothing
  Run(ui::make_hold_actor_callback(Hud(), UNIT_ID{9}, holder));   // no actor: nothing
  EXPECT_FALSE(first_->is_frozen()) << "held, not stopped: the newest hold decides";
  EXPECT_TRUE(second_->is_frozen());
  EXPECT_FALSE(fixed_->is_frozen());
  // Drops the last reference, which ends the later hold. The stop's hold underneath applies again,
  // so unit 1 freezes without a new stop.
  holder.reset();
  EXPECT_TRUE(first_->is_frozen());
}

}  // namespace

// The actor's fade in and out, over half a second or at once, and its timed alpha.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/fades.h"

namespace {

using actor_fixture::ActorTest;
using actor_fixture::CombinedOpacity;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

class FadeTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    // Built by hand because an actor from Add does not fade out, as a later test shows, and most
    // fade tests need one that does.
    auto init = std::make_shared<ui::unit_actor_init_t>(UNIT_ID{1}, 2, 1, 2, 2, 100.0, true);
    object = Facade().add_actor(init);
    ASSERT_TRUE(object && object->puppet);
    unit = Add(2, 2, 4, 4);
    ASSERT_TRUE(unit && unit->puppet);
  }
  void TearDown() override {
    object.reset();  // before the scene and its device go
    unit.reset();
    ActorTest::TearDown();
  }
  // Counts the nodes of one type in the rig's holder list. A fade or timer leaves that list when
  // it ends, so the count tells whether it is still running.
  template <class Node>
  std::size_t Listed() const {
    std::size_t count = 0;
    for (const auto& node : rig_->core().holder_list())
      if (dynamic_cast<Node*>(node.get()) != nullptr) ++count;
    return count;
  }
  float Opacity(const std::shared_ptr<ui::actor_t>& actor) const { return CombinedOpacity(*actor); }

  std::shared_ptr<ui::actor_t> object;  // a floor object: it may fade out
  std::shared_ptr<ui::actor_t> unit;
};

// The first argument of fade chooses in or out, the second asks for it at once. A timed fade-in
// replaces the running fade-out and starts from its opacity: 0.5, then 0.25 more each step,
// reaching 1 after two steps, with the frozen one left out.
TEST_F(FadeTest, AFadeInHalfwayThroughAFadeOutContinuesFromWhereItWas) {
  object->fade(false, false);
  EXPECT_EQ(Listed<ui::fadeout_t>(), 1u);
  rig_->run(0.25, 0.125);
  EXPECT_FLOAT_EQ(Opacity(object), 0.5f);
  object->fade(true, false);
  EXPECT_EQ(Listed<ui::fadeout_t>(), 0u);
  EXPECT_EQ(Listed<ui::fadein_t>(), 1u);
  EXPECT_FALSE(object->fade_factor);
  rig_->step(0.125);
  EXPECT_FLOAT_EQ(Opacity(object), 0.75f);
  rig_->halt(true);
  rig_->step(0.125);  // frozen: nothing moves
  EXPECT_FLOAT_EQ(Opacity(object), 0.75f);
  rig_->halt(false);
  rig_->step(0.125);
  EXPECT_FLOAT_EQ(Opacity(object), 1.0f);
  EXPECT_EQ(Listed<ui::fadein_t>(), 0u);
  EXPECT_FALSE(object->fade_factor) << "a finished fade-in leaves no factor";
}

// The actor gives up its factor at once, but the running node still holds it, so the figure goes
// on fading to 0.25. It returns to 1 in a single step when the node ends.
TEST_F(FadeTest, AnInstantFadeInDuringAFadeOutLetsItFinishAndThenTheFigureIsBack) {
  object->fade(false, false);
  object->fade(true, true);
  EXPECT_FALSE(object->fade_factor);
  rig_->run(0.25, 0.125);
  EXPECT_FLOAT_EQ(Opacity(object), 0.5f);
  rig_->step(0.125);
  EXPECT_FLOAT_EQ(Opacity(object), 0.25f);
  rig_->step(0.125);  // at 0: the node ends and lets its factor go
  EXPECT_FLOAT_EQ(Opacity(object), 1.0f);
  EXPECT_EQ(Listed<ui::fadeout_t>(), 0u);
}

// The node ends after half a second, yet the opacity stays 0 and the token hiding the marker stays
// alive until a fade-in.
TEST_F(FadeTest, AFinishedFadeOutKeepsTheFigureAndItsMarkerHidden) {
  object->fade(false, false);
  rig_->run(1.0, 0.125);
  EXPECT_EQ(Listed<ui::fadeout_t>(), 0u);
  EXPECT_FLOAT_EQ(Opacity(object), 0.0f);
  ASSERT_EQ(object->marker_state.hide_tokens.size(), 1u);
  EXPECT_FALSE(object->marker_state.hide_tokens.back().expired());
}

// An instant fade creates no node. The fade-in lets the hide token expire but leaves its entry in
// the list, so readers must test for expiry and not for an empty list.
TEST_F(FadeTest, InstantFadesHideAndRestoreAtOnce) {
  object->fade(false, true);
  EXPECT_FLOAT_EQ(Opacity(object), 0.0f);
  EXPECT_EQ(Listed<ui::fadeout_t>(), 0u);
  rig_->run(1.0, 0.125);
  EXPECT_FLOAT_EQ(Opacity(object), 0.0f);
  ASSERT_FALSE(object->marker_state.hide_tokens.empty());
  EXPECT_FALSE(object->marker_state.hide_tokens.back().expired());
  object->fade(true, true);
  EXPECT_FLOAT_EQ(Opacity(object), 1.0f);
  EXPECT_TRUE(object->marker_state.hide_tokens.back().expired());
}

// Neither form of fade-out gives the unit a factor, and a fade-in without an earlier fade-out
// starts no node.
TEST_F(FadeTest, AUnitThatIsNoFloorObjectNeverFadesOutAndAnUnfadedOneDoesNotFadeIn) {
  unit->fade(false, false);
  unit->fade(false, true);
  EXPECT_FALSE(unit->fade_factor);
  EXPECT_FLOAT_EQ(Opacity(unit), 1.0f);
  unit->fade(true, false);
  object->fade(true, false);
  EXPECT_EQ(Listed<ui::fadein_t>(), 0u);
  EXPECT_EQ(Listed<ui::fadeout_t>(), 0u);
}

// The arguments are the alpha, the whole time, the fade-in and the fade-out. At 0.25 s half of the
// 0.7 drop is done, giving 0.65. The hold ends at 2.0 - 0.5 = 1.5 s.
TEST_F(FadeTest, TimedAlphaFadesHoldsAndReturnsOnItsTimetable) {
  unit->time_alpha(0.3, 2.0, 0.5, 0.5);
  EXPECT_FLOAT_EQ(Opacity(unit), 1.0f);
  rig_->run(0.25, 0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.65f);
  rig_->run(0.25, 0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.3f);
  rig_->halt(true);
  rig_->run(1.0, 0.125);  // frozen steps count no time
  rig_->halt(false);
  rig_->run(1.0, 0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.3f) << "held until 1.5 s";
  rig_->run(0.25, 0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.65f);
  rig_->run(0.25, 0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 1.0f);
  EXPECT_EQ(Listed<ui::actor_t::timer_t>(), 1u) << "at 2.0 s the timer still runs";
  rig_->step(0.125);
  EXPECT_EQ(Listed<ui::actor_t::timer_t>(), 0u);
  EXPECT_FLOAT_EQ(Opacity(unit), 1.0f);
}

// Each timer has a factor of its own, so 0.3 * 0.5 = 0.15 while both run. When the first ends,
// only the second's 0.5 is left.
TEST_F(FadeTest, TimedAlphaWithoutFadesJumpsAndTwoTimersMultiply) {
  unit->time_alpha(0.3, 1.0, 0.0, 0.0);
  rig_->step(0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.3f) << "no fade-in: at alpha on the first frame";
  unit->time_alpha(0.5, 1.0, 0.0, 0.0);
  rig_->step(0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.15f);
  rig_->run(0.75, 0.125);  // the first timer's second reaches its end
  EXPECT_FLOAT_EQ(Opacity(unit), 0.15f) << "no fade-out: back to 1 only at the end";
  rig_->step(0.125);
  EXPECT_FLOAT_EQ(Opacity(unit), 0.5f);
  EXPECT_EQ(Listed<ui::actor_t::timer_t>(), 1u);
}

}  // namespace

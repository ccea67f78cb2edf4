// Finding actors through the two caches, positions and metrics of units with and without
// actors, and the camera following a regarded actor.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "battle/system/main.h"
#include "core/scene3d/has_3d.h"
#include "support/allocation/allocation_count.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;

// Exercises the facade's queries by unit id and its camera regard. A lookup goes through two cache
// slots whose order changes with use, and metrics fall back from the actor to the unit's record. A
// regard is begun with a unit id and carried out by the following step, which moves the camera
// target and scales its speeds. Live tokens, held by the test through shared pointers, block the
// camera or mark an actor as walking. The fixture's helpers place and read the camera target and
// reach the speeds in use.
class RegardTest : public ActorTest {
 protected:
  tovrane::core::has_3d_t::context_t& Context() { return rig_->scene3d().part().context(); }
  void Focus(const D3DXVECTOR3& at) { rig_->scene3d().part().set_target(at, 0.0f); }
  D3DXVECTOR3 Target() { return Context().camera->target(); }
  std::array<float, 6>& Speeds() { return Context().applied.camera_speeds; }
};

TEST_F(ActorTest, LookupsSwapTheCachesAndARemovedActorIsNotFound) {
  WriteLooks();
  auto& facade = Facade();
  const auto a = Add(1, 3, 1, 1);
  const auto b = Add(2, 3, 2, 2);
  EXPECT_EQ(facade.find_actor(UNIT_ID{1}), a);
  // The unit found last sits in the first slot and the one before it in the second. Finding unit 2
  // therefore exchanges the two ids.
  EXPECT_EQ(facade.cache_a.id, UNIT_ID{1});
  EXPECT_EQ(facade.cache_b.id, UNIT_ID{2});
  EXPECT_EQ(facade.find_actor(UNIT_ID{2}), b);
  EXPECT_EQ(facade.cache_a.id, UNIT_ID{2});
  EXPECT_EQ(facade.cache_b.id, UNIT_ID{1});
  {
    test_support::AllocationCount count;
    // The first call hits the second slot and swaps, the repeat hits the first slot; neither may
    // allocate.
    EXPECT_EQ(facade.find_actor(UNIT_ID{1}), a);
    EXPECT_EQ(facade.find_actor(UNIT_ID{1}), a);
    EXPECT_EQ(count.count(), 0u);
  }
  EXPECT_EQ(facade.cache_a.id, UNIT_ID{1});
  EXPECT_FALSE(facade.find_actor(tovrane::gameid::UNIT_NONE));
  // The test still owns this actor and its id is in the first cache slot, so the miss below shows
  // that erasing clears the cache as well.
  facade.erase_actor(UNIT_ID{1});
  EXPECT_FALSE(facade.find_actor(UNIT_ID{1}));
  EXPECT_TRUE(std::isnan(facade.actor_position(UNIT_ID{1}).x));
  // Compares addresses: the position comes back as a reference to the actor's own field. A unit
  // without an actor gives NaN instead.
  EXPECT_EQ(&facade.actor_position(UNIT_ID{2}), &b->position);
}

TEST_F(ActorTest, MetricsComeFromTheActorElseFromTheUnitsRecordUnscaled) {
  WriteLooks();
  auto& facade = Facade();
  const auto walker = Add(1, 2, 1, 1, 4, 1, 2.0f);
  const auto metrics = facade.actor_metrics(UNIT_ID{1});
  EXPECT_TRUE(metrics.found);
  EXPECT_EQ(metrics.scale, 2.0f);
  EXPECT_EQ(metrics.height, walker->get_height());

  // Unit 5 has a record but no actor, so its size comes from the look of its race at scale 1.
  rig_->main->unit_records[UNIT_ID{5}] = {tovrane::gameid::RACE_ID{1}, {0, 0}};
  const auto from_record = facade.actor_metrics(UNIT_ID{5});
  EXPECT_TRUE(from_record.found);
  EXPECT_EQ(from_record.scale, 1.0f);
  EXPECT_FLOAT_EQ(from_record.width, 1.2f);
  EXPECT_EQ(from_record.height, 8.0f);
  rig_->main->unit_records[UNIT_ID{6}] = {tovrane::gameid::RACE_ID{2}, {0, 0}};
  EXPECT_EQ(facade.actor_metrics(UNIT_ID{6}).width, 5.0f);  // NaN width
  // Three ways to find nothing: a race without a look, a default race id, and a unit with neither
  // actor nor record.
  rig_->main->unit_records[UNIT_ID{7}] = {tovrane::gameid::RACE_ID{404}, {0, 0}};
  EXPECT_FALSE(facade.actor_metrics(UNIT_ID{7}).found);
  rig_->main->unit_records[UNIT_ID{8}] = {tovrane::gameid::RACE_ID{}, {0, 0}};
  EXPECT_FALSE(facade.actor_metrics(UNIT_ID{8}).found);
  EXPECT_FALSE(facade.actor_metrics(UNIT_ID{9}).found);
}

TEST_F(RegardTest, TheFocusApproachesFasterFromFurtherAway) {
  WriteLooks();
  auto& facade = Facade();
  const auto actor = Add(1, 3, 5, 5);
  // The loaded speeds are the unscaled source; the step writes scaled ones into the applied set.
  // Scaling the applied values in place would shrink them further with each regard.
  Context().loaded.camera_speeds = {0.8f, 0.6f, 0.4f, 1.0f, 1.0f, 1.0f};
  struct case_t {
    float distance;
    float factor;
  };
  // The factors fit sqrt(distance / 5) held between 0.25 and 1. Distance 10 would give 1.41 and is
  // cut to 1, distance 1 gives 0.447, and distance 0.1 would give 0.141 and is raised to 0.25.
  for (const case_t& c : {case_t{10.0f, 1.0f}, case_t{1.0f, std::sqrt(0.2f)}, case_t{0.1f, 0.25f}}) {
    SCOPED_TRACE(c.distance);
    Focus(actor->position + D3DXVECTOR3(c.distance, 0.0f, 0.0f));
    // Ends the previous regard first, since asking for the unit already regarded changes nothing
    // and the next distance would not be measured.
    facade.end_regard();
    facade.regard_unit(UNIT_ID{1});
    EXPECT_EQ(facade.regard_state, -1);
    facade.regard_step();
    EXPECT_EQ(Target(), actor->position);
    EXPECT_FLOAT_EQ(Speeds()[0], 0.8f * c.factor);
    EXPECT_FLOAT_EQ(Speeds()[1], 0.6f * c.factor);
    EXPECT_FLOAT_EQ(Speeds()[2], 0.4f * c.factor);
  }
  // On the actor already: the focus is set with no speed, and asking again changes nothing.
  Focus(actor->position);
  facade.end_regard();
  facade.regard_unit(UNIT_ID{1});
  EXPECT_EQ(facade.regard_state, 1);
  facade.regard_unit(UNIT_ID{1});
  EXPECT_EQ(facade.regard_state, 1);
  // Asking for a unit without an actor drops the current regard instead of keeping the old one.
  facade.regard_unit(UNIT_ID{404});
  EXPECT_TRUE(facade.regard.expired());
}

TEST_F(RegardTest, ALiveBlockerKeepsTheCameraWhereItIs) {
  WriteLooks();
  auto& facade = Facade();
  const auto actor = Add(1, 3, 5, 5);
  const D3DXVECTOR3 away = actor->position + D3DXVECTOR3(8.0f, 0.0f, 0.0f);
  Focus(away);
  facade.regard_unit(UNIT_ID{1});
  auto blocker = std::make_shared<int>(0);
  // The list does not own the blocker: once the test lets go of it, the facade counts as idle even
  // before the next step.
  facade.regard_blockers.push_back(blocker);
  facade.regard_step();
  EXPECT_EQ(Target(), away);
  // State 0 means that the step has run but the camera has not been sent; -1 was the state before
  // any step and 1 the state once the focus is set.
  EXPECT_EQ(facade.regard_state, 0);
  EXPECT_FALSE(facade.regard_idle());
  blocker.reset();
  EXPECT_TRUE(facade.regard_idle());
  facade.regard_step();
  EXPECT_EQ(Target(), actor->position);
}

TEST_F(RegardTest, AWalkingActorIsLedAndAVerticalMoveKeepsTheLeadFinite) {
  WriteLooks();
  auto& facade = Facade();
  const auto actor = Add(1, 3, 5, 5);
  Focus(actor->position + D3DXVECTOR3(20.0f, 0.0f, 0.0f));
  facade.regard_unit(UNIT_ID{1});
  auto walking = std::make_shared<int>(0);
  // While this token lives the actor counts as walking. It is added before the move, so the next
  // step sees both.
  actor->mover_tokens.push_back(walking);
  actor->set_base_position(actor->base_position + D3DXVECTOR3(1.0f, 0.0f, 0.0f));
  facade.regard_step();
  EXPECT_TRUE(facade.lead_active);
  // The lead points along the horizontal move and is 2.5 units long, whatever the length of the
  // move, here 1 unit.
  EXPECT_NEAR(facade.lead_offset.x, 2.5f, 1e-5f);
  EXPECT_NEAR(facade.lead_offset.z, 0.0f, 1e-5f);
  EXPECT_EQ(Target(), actor->position + facade.lead_offset);

  // A purely vertical move has no horizontal direction. Dividing by its zero length would give
  // NaN, so the earlier lead of 2.5 is kept.
  actor->set_base_position(actor->base_position + D3DXVECTOR3(0.0f, 3.0f, 0.0f));
  facade.regard_step();
  EXPECT_TRUE(std::isfinite(facade.lead_offset.x) && std::isfinite(facade.lead_offset.z));
  EXPECT_NEAR(facade.lead_offset.x, 2.5f, 1e-5f);

  walking.reset();
  facade.regard_step();
  EXPECT_FALSE(facade.lead_active);
  EXPECT_EQ(facade.lead_offset, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(Target(), actor->position);
}

}  // namespace

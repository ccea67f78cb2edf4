// The actor callbacks that place, turn, hug, swing and warp figures: the grid's axis rule, the
// cell cache, heights, falls to the nearest cell, the lean by screen quarter, the turn and the
// model's refresh, looks that keep their facing, hugs begun, ended and retargeted, swings pushed
// into root when reached, warps kept until their token has gone and objects attached while they
// live.
#include "battle/presentation/callbacks/actor_callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/hug.h"
#include "battle/presentation/actor/warp.h"
#include "battle/presentation/commands/afterimages.h"
#include "battle/stratum/grid.h"
#include "core/driver/driver_node.h"
#include "core/scene3d/render_state.h"
#include "puppet/holders/model_holder.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// Stands for a value that is not given. As a height it means the ground to a fall or a combine and
// no change to a height callback; as part of a fall's point it voids the whole move.
constexpr float kPlaceNan = std::numeric_limits<float>::quiet_NaN();
// The smallest 32-bit integer marks a missing cell coordinate, and one such coordinate is enough
// to cancel the whole placement.
constexpr std::int32_t kNoCell = std::numeric_limits<std::int32_t>::min();
// The unit the tests' own figure is added as. Ids 9 and 42 are used where a callback must find no
// actor.
constexpr UNIT_ID kPlaced{1};

// The tests keep their figure in actor and read it back after Run. They share a floor of 16 by 12
// cells of 5 units, on which cell (x, y) lies at world x = (x - 8) * 5 and z = ((11 - y) - 6) * 5;
// the expected positions are worked out from that.
class ActorCallbacksTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    tovrane::stratum::grid_width = 16;
    tovrane::stratum::grid_height = 12;
    // Look 4 has bit 0x08 set in its byte 128, which makes a figure of that look keep its own
    // facing. Tests that add a figure with look 4 depend on this record.
    test_support::FldRecord keeps_facing = actor_fixture::LookRecord(4, 'S', 1);
    keeps_facing.Set(128, std::uint8_t{0x08});
    WriteLooks({keeps_facing});
    // CentredView replaces the current view, so it is kept here and put back in TearDown.
    saved_view_ = tovrane::core::view_record().current;
  }
  void TearDown() override {
    // The figure is let go first, while everything the base class set up for it still stands.
    actor.reset();
    tovrane::core::view_record().current = saved_view_;
    ActorTest::TearDown();
  }
  // Pushes the command into root and answers whether it finished in the same step.
  bool Run(const std::shared_ptr<tovrane::driver::node_t>& command) {
    // A push runs the node at once when root has nothing unfinished before it, so finished() is
    // true here without a step of the rig. A node still waiting answers false.
    rig_->facade.root()->push(command);
    return command->finished();
  }
  // A view in which a world point (x, y) lands on pixel (640 + x, 360 - y) of the 1280 x 720 screen.
  static void CentredView() { actor_fixture::SetFlatView(1280.0f, 720.0f, 0.5f); }
  // Checks nothing for null, so a test has to assert actor->puppet before calling it.
  tovrane::puppet::holder_t& Holder() const { return *actor->puppet->get()->holder(); }

  std::shared_ptr<ui::actor_t> actor;
  tovrane::core::view_t saved_view_{};
};

// Cell (3, 2) gives x = (3 - 8) * 5 = -25 and z = ((11 - 2) - 6) * 5 = 15, while y stays at the 7
// set beforehand. The index counts row by row: 3 + 2 * 16 = 35.
TEST_F(ActorCallbacksTest, PlacingOnACellUsesTheAxisRuleAndKeepsTheHeight) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor);
  actor->set_base_position({0.0f, 7.0f, 0.0f});
  EXPECT_TRUE(Run(rig_->facade.place_actor(kPlaced, 3, 2)));
  EXPECT_EQ(actor->base_position, D3DXVECTOR3(-25.0f, 7.0f, 15.0f));
  EXPECT_EQ(actor->marker_state.cell_x, 3);
  EXPECT_EQ(actor->marker_state.cell_y, 2);
  EXPECT_EQ(actor->marker_state.grid_index, 3 + 2 * 16);
  // position is base_position moved by the footprint's offset, so a placement has to refresh both.
  EXPECT_EQ(actor->position, actor->base_position + actor->footprint_offset);
}

TEST_F(ActorCallbacksTest, AttachingDropsTheExpiredObjectsAndKeepsOnlyLiveOnes) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor);
  auto kept = std::make_shared<int>(1);
  auto dropped = std::make_shared<int>(2);
  actor->attached = {kept, dropped};
  // The list holds weak entries, so the dead one still counts towards the size until a later
  // attach sweeps it out.
  dropped.reset();
  auto late = std::make_shared<int>(3);
  // The callback must not keep its object alive: once late is reset, there is nothing left to
  // attach when root reaches it. The list is then not even swept, which is why the size stays 2
  // with one dead entry.
  const auto too_late = ui::make_attach_callback(Facade(), kPlaced, late);
  late.reset();
  EXPECT_TRUE(Run(too_late));
  EXPECT_EQ(actor->attached.size(), 2u) << "an object gone by then changes nothing";

  auto token = std::make_shared<int>(4);
  EXPECT_TRUE(Run(ui::make_attach_callback(Facade(), kPlaced, token)));
  // The size is 2 again, but by one entry removed and one added; only the front and back checks
  // below tell this from an untouched list.
  ASSERT_EQ(actor->attached.size(), 2u) << "the expired entry went first";
  EXPECT_EQ(actor->attached.front().lock(), kept);
  EXPECT_EQ(actor->attached.back().lock(), token);
  EXPECT_EQ(token.use_count(), 1) << "held weakly";
  EXPECT_TRUE(Run(ui::make_attach_callback(Facade(), UNIT_ID{9}, token))) << "no actor: nothing";
}

// Each call has one bad coordinate and one good one, so a callback that stored the good half
// before checking the other would show up in the cell or the position.
TEST_F(ActorCallbacksTest, ACellOfNoneOrANaNPointChangesNothingNotEvenTheCell) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor);
  const D3DXVECTOR3 before = actor->base_position;
  const std::int32_t cell_x = actor->marker_state.cell_x, cell_y = actor->marker_state.cell_y;
  Run(ui::make_place_actor_callback(Facade(), kPlaced, kNoCell, 2));
  Run(ui::make_combine_callback(Facade(), kPlaced, 3, kNoCell, 4.0f));
  Run(ui::make_fall_callback(Facade(), kPlaced, kPlaceNan, 2.0f, 4.0f));
  Run(ui::make_fall_callback(Facade(), kPlaced, 2.0f, kPlaceNan, 4.0f));
  EXPECT_EQ(actor->base_position, before);
  EXPECT_EQ(actor->marker_state.cell_x, cell_x);
  EXPECT_EQ(actor->marker_state.cell_y, cell_y);
}

// A half goes to the even neighbour, so 2.5 becomes cell 2 and 3.5 becomes cell 4. The figure
// itself stands at the exact point, x = (2.5 - 8) * 5 = -27.5 and z = (7.5 - 6) * 5 = 7.5, and not
// at the centre of the cached cell.
TEST_F(ActorCallbacksTest, AFallTakesTheNearestCellTiesToEvenAndTheUnroundedPoint) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor);
  EXPECT_TRUE(Run(ui::make_fall_callback(Facade(), kPlaced, 2.5f, 3.5f, kPlaceNan)));
  EXPECT_EQ(actor->marker_state.cell_x, 2);
  EXPECT_EQ(actor->marker_state.cell_y, 4);
  EXPECT_EQ(actor->base_position, D3DXVECTOR3((2.5f - 8.0f) * 5.0f, 0.0f, ((11.0f - 3.5f) - 6.0f) * 5.0f));
  Run(ui::make_fall_callback(Facade(), kPlaced, 1.0f, 1.0f, 3.0f));
  EXPECT_EQ(actor->base_position.y, 3.0f);
}

// The same NaN means two things: combine replaces the old height of 9 with 0, whereas the height
// callback leaves the 4 it finds.
TEST_F(ActorCallbacksTest, CombineAndHeightSetTheHeightAsAsked) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor);
  actor->set_base_position({0.0f, 9.0f, 0.0f});
  Run(ui::make_combine_callback(Facade(), kPlaced, 3, 2, kPlaceNan));
  EXPECT_EQ(actor->base_position, D3DXVECTOR3(-25.0f, 0.0f, 15.0f)) << "a NaN height is the ground";
  Run(ui::make_height_callback(Facade(), kPlaced, 4.0f));
  EXPECT_EQ(actor->base_position, D3DXVECTOR3(-25.0f, 4.0f, 15.0f));
  Run(ui::make_height_callback(Facade(), kPlaced, kPlaceNan));
  EXPECT_EQ(actor->base_position.y, 4.0f);
  // The cell is set apart from the position, so a height callback that worked the cell out again
  // from the world point would overwrite this 1.
  actor->set_cell(1, 1);
  Run(ui::make_height_callback(Facade(), kPlaced, 2.0f));
  EXPECT_EQ(actor->marker_state.cell_x, 1) << "the height leaves the cell";
}

// Changing x after the first maker's call must not move the first callback's target: it still goes
// to column 3, x = -25, and only the second goes to column 9, x = (9 - 8) * 5 = 5.
TEST_F(ActorCallbacksTest, TheValuesAreThoseOfTheMakersCallAndAMissingActorLetsTheChainGoOn) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor);
  std::int32_t x = 3;
  const auto place = ui::make_place_actor_callback(Facade(), kPlaced, x, 2);
  x = 9;
  const auto after = ui::make_place_actor_callback(Facade(), kPlaced, x, 2);
  // push returns the node it was given, so place follows the callback of unit 42, which has no
  // actor. If that one failed to finish, place would never be reached.
  rig_->facade.root()->push(ui::make_place_actor_callback(Facade(), UNIT_ID{42}, 1, 1))->push(place);
  EXPECT_TRUE(place->finished()) << "the missing actor's callback finished in the same step";
  EXPECT_EQ(actor->base_position.x, -25.0f);
  Run(after);
  EXPECT_EQ(actor->base_position.x, 5.0f);
}

// Direction 2 is a quarter turn, pi / 2. The figure's facing is the sum of rest_yaw and the
// actor's own facing, so both have to be read together.
TEST_F(ActorCallbacksTest, ADirectionTurnsTheFigureAndEightOnlyLeans) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor && actor->puppet);
  CentredView();
  Run(rig_->facade.set_facing(kPlaced, 2, false, true));
  EXPECT_FLOAT_EQ(actor->rest_yaw, static_cast<float>(std::numbers::pi / 2));
  EXPECT_FLOAT_EQ(Holder().facing, actor->rest_yaw + actor->facing);
  const float tilt_before = actor->rest_tilt;
  EXPECT_EQ(Holder().facing_offset, tilt_before) << "no lean without the tilt switch";

  // On the centred view this point falls on pixel (630, 350), left of and above the middle at
  // (640, 360). The lean there is minus one degree, 0.017453292 in radians.
  actor->position = {-10.0f, 10.0f, 0.0f};  // upper left
  Run(rig_->facade.set_facing(kPlaced, 8, true, true));
  EXPECT_FLOAT_EQ(actor->rest_yaw, static_cast<float>(std::numbers::pi / 2)) << "the turn stays";
  EXPECT_EQ(actor->rest_tilt, -0.017453292f);
  EXPECT_EQ(Holder().facing_offset, -0.017453292f);
  Run(rig_->facade.set_facing(kPlaced, -1, false, true));
  EXPECT_FLOAT_EQ(actor->rest_yaw, static_cast<float>(std::numbers::pi / 2)) << "a negative direction is none";
}

// The lean is negative when the tests for left and for top agree, and positive when they differ. A
// NaN point fails both comparisons, so it counts as lower right. Apply is off throughout, yet the
// figure takes each lean.
TEST_F(ActorCallbacksTest, TheLeanIsBackInTheUpperLeftAndLowerRightQuartersAndForwardElsewhere) {
  actor = Add(1, 2, 5, 5);
  ASSERT_TRUE(actor && actor->puppet);
  CentredView();
  struct case_t {
    D3DXVECTOR3 at;
    float tilt;
  };
  const case_t cases[] = {
      {{-10.0f, 10.0f, 0.0f}, -0.017453292f},   // upper left
      {{10.0f, -10.0f, 0.0f}, -0.017453292f},   // lower right
      {{10.0f, 10.0f, 0.0f}, 0.017453292f},     // upper right
      {{-10.0f, -10.0f, 0.0f}, 0.017453292f},   // lower left
      {{kPlaceNan, kPlaceNan, 0.0f}, -0.017453292f},  // neither left nor top
  };
  for (const case_t& c : cases) {
    actor->position = c.at;
    Run(ui::make_facing_callback(Facade(), kPlaced, 8, true, false));
    EXPECT_EQ(actor->rest_tilt, c.tilt) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(Holder().facing_offset, c.tilt);
  }
}

// The point is in the upper right, so the actor records a positive lean and the quarter turn, but
// the holder keeps the two angles read before the call.
TEST_F(ActorCallbacksTest, ALookThatKeepsItsFacingRecordsBothAnglesButLeavesItsFigure) {
  actor = Add(1, 4, 5, 5);
  ASSERT_TRUE(actor && actor->puppet);
  CentredView();
  const float facing = Holder().facing, offset = Holder().facing_offset;
  actor->position = {10.0f, 10.0f, 0.0f};
  Run(rig_->facade.set_facing(kPlaced, 2, true, true));
  EXPECT_FLOAT_EQ(actor->rest_yaw, static_cast<float>(std::numbers::pi / 2));
  EXPECT_EQ(actor->rest_tilt, 0.017453292f);
  EXPECT_EQ(Holder().facing, facing);
  EXPECT_EQ(Holder().facing_offset, offset);
}

// NaN in smoothed_direction means that no turn is cached. A step and a picture are needed first to
// fill it, or the later checks would prove nothing.
TEST_F(ActorCallbacksTest, OnlyApplyMakesAModelTakeTheNewTurnAtOnce) {
  Facade(presentation_rig::rig_t::form_t::full);
  actor = Add(1, 1, 5, 5);
  ASSERT_TRUE(actor && actor->puppet);
  auto* model = dynamic_cast<tovrane::puppet::model_t*>(&Holder());
  ASSERT_NE(model, nullptr);
  rig_->step(1.0 / 60.0);
  rig_->picture();
  ASSERT_FALSE(std::isnan(model->smoothed_direction())) << "the model has turned once";
  Run(rig_->facade.set_facing(kPlaced, 2, false, false));
  EXPECT_FALSE(std::isnan(model->smoothed_direction())) << "the cached turn stays";
  Run(rig_->facade.set_facing(kPlaced, 6, false, true));
  EXPECT_TRUE(std::isnan(model->smoothed_direction())) << "the cached turn is forgotten";
  EXPECT_FLOAT_EQ(Holder().facing, actor->rest_yaw + actor->facing);
}

// The locked pointers keep each hug alive after the actor has let it go, so its final state can
// still be read.
TEST_F(ActorCallbacksTest, HugsBeginOnlyOnAnActorEndWithTheHopBackAndRetargetAtOnce) {
  actor = Add(1, 2, 5, 5);
  const auto first = Add(2, 2, 6, 5);
  const auto second = Add(3, 2, 4, 5);
  ASSERT_TRUE(actor && first && second);
  Run(ui::make_begin_hug_callback(Facade(), kPlaced, UNIT_ID{42}, false));
  EXPECT_FALSE(actor->is_hugging()) << "no target, no hug";

  Run(ui::make_begin_hug_callback(Facade(), kPlaced, UNIT_ID{2}, false));
  std::shared_ptr<ui::actor_t::hug_t> hug = actor->current_hug.lock();
  ASSERT_TRUE(hug);
  EXPECT_EQ(hug->state, ui::actor_t::hug_t::approaching);
  EXPECT_EQ(hug->target, first.get());

  // Retargeting does not change the running hug: it finishes that one and begins another, whose
  // clock starts at 0.3 or later.
  Run(ui::make_hug_target_callback(Facade(), kPlaced, UNIT_ID{3}));
  EXPECT_EQ(hug->state, ui::actor_t::hug_t::finished) << "the running hug ended at once";
  std::shared_ptr<ui::actor_t::hug_t> retarget = actor->current_hug.lock();
  ASSERT_TRUE(retarget && retarget != hug);
  EXPECT_EQ(retarget->target, second.get());
  EXPECT_GE(retarget->time, 0.3) << "the approach is skipped";

  Run(rig_->facade.end_hug(kPlaced));
  EXPECT_EQ(retarget->state, ui::actor_t::hug_t::releasing) << "released with its hop back";
  Run(rig_->facade.end_hug(UNIT_ID{2}));  // no hug: nothing
}

// The actor is looked up when root reaches the callback, not when it is made, so the maker may run
// before the figure exists.
TEST_F(ActorCallbacksTest, ASwingIsMadeForTheActorThereWhenReachedAndRunsBesideTheChain) {
  auto token = std::make_shared<int>(0);
  const auto swing = ui::make_swap_callback(Facade(), kPlaced, false, {5.0f, 5.0f}, token, 0.5);
  actor = Add(1, 2, 3, 3);  // made after the callback
  ASSERT_TRUE(swing && actor && actor->puppet);
  const auto next = rig_->facade.wait_time(10.0);
  rig_->facade.root()->push(swing)->push(next);
  EXPECT_TRUE(swing->finished()) << "the callback itself ends at once";
  rig_->step(0.25);
  EXPECT_EQ(actor_fixture::CombinedOpacity(*actor), 1.0f) << "the swing waits while its token lives";
  token.reset();
  // Time spent waiting for the token does not count. Had the first quarter second run, half a
  // second would be over by now and the figure would be out of sight, not at 0.5.
  rig_->step(0.25);
  EXPECT_NEAR(actor_fixture::CombinedOpacity(*actor), 0.5f, 1e-5) << "half-way out of sight";
  // This takes the swing to 0.55 seconds, past its 0.5, so the puppet has moved to the new cell.
  rig_->step(0.3);
  EXPECT_EQ(actor->puppet->get()->base_position, tovrane::stratum::fpoint_to_world_at_height({5.0f, 5.0f}, 0.0f));
  EXPECT_FALSE(next->finished()) << "the chain went on beside the swing";
}

// Adds a figure on cell (2, 2) and one set of places that the warps share. TearDown is inherited
// and releases the figure.
class WarpCallbackTest : public ActorCallbacksTest {
 protected:
  void SetUp() override {
    // Must come first: the grid size and the looks have to be there before a figure is added.
    ActorCallbacksTest::SetUp();
    actor = Add(1, 2, 2, 2);
    ASSERT_TRUE(actor && actor->puppet);
    *places = {0, 2, 2, 6, 6, 2, 4};
  }
  // Each jump plays the warp sound once, so the count shows how far a warp has got.
  std::size_t Jumps() const {
    std::size_t count = 0;
    for (const auto& play : rig_->sounds.plays) count += play.name == ui::warp_sound ? 1 : 0;
    return count;
  }

  std::shared_ptr<ui::warp_places_t> places = std::make_shared<ui::warp_places_t>();
};

// A null warp still gives a node that can be pushed, so the caller's chain needs no special case.
TEST_F(WarpCallbackTest, EmptyParametersGiveAJoinThatFinishesAtOnce) {
  const auto join = rig_->facade.warp(kPlaced, nullptr, std::make_shared<int>(0));
  EXPECT_NE(std::dynamic_pointer_cast<tovrane::driver::dummy_t>(join), nullptr);
  Run(join);
  rig_->step(1.0 / 60.0);
  EXPECT_TRUE(join->finished());
}

// The warp names unit 7 and the callback unit 1. On a mismatch no executor starts, so live stays
// empty and no sound plays.
TEST_F(WarpCallbackTest, AnotherUnitsWarpPushesNothing) {
  const auto warp = std::make_shared<ui::warp_t>(0, UNIT_ID{7}, places);
  EXPECT_TRUE(Run(rig_->facade.warp(kPlaced, warp, std::make_shared<int>(0))));
  EXPECT_TRUE(warp->live.expired());
  EXPECT_EQ(Jumps(), 0u);
}

// live watches the executor without owning it. The push alone starts it, with its first jump;
// after the token goes, two steps are allowed for root to come to the release.
TEST_F(WarpCallbackTest, TheExecutorLivesUntilTheTokenHasGoneAndRootReachesTheRelease) {
  const auto warp = std::make_shared<ui::warp_t>(0, kPlaced, places);
  auto token = std::make_shared<int>(0);
  rig_->facade.root()->push(rig_->facade.warp(kPlaced, warp, token));
  EXPECT_FALSE(warp->live.expired());
  EXPECT_EQ(Jumps(), 1u);
  rig_->run(1.0, 0.25);
  EXPECT_FALSE(warp->live.expired()) << "held while the token lives";
  token.reset();
  rig_->step(0.25);
  rig_->step(0.25);
  EXPECT_TRUE(warp->live.expired());
  EXPECT_EQ(Jumps(), 2u) << "the jump back";
}

}  // namespace

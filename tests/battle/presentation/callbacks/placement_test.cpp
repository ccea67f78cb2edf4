// Unit anchors and their pop-ups, and the direction point.
#include "battle/presentation/callbacks/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/stratum/grid_types.h"
#include "core/graphic/camera.h"
#include "core/scene3d/has_3d.h"
#include "battle/presentation/callbacks/effect_fixture.h"

namespace {

namespace ui = tovrane::Interface;
using tovrane::stratum::grid_none;

// Checks where unit pop-ups and markers are placed, how the camera is aimed, and how an angle pair
// and a distance become an offset. The tests build an actor, run the callbacks and read back the
// recorded requests or the scene's camera. The expected points follow x = (column - 5) * 5 and z =
// (4 - row) * 5, taken at the centre of the area's cells. Anchors are worked out when a callback
// is made, so a test may change the actors before running it.
class Placement : public effect_fixture::EffectTest {};

TEST_F(Placement, AnAnchorStandsAboveTheFigureOrOnTheGround) {
  WriteLooks();
  ui::implement_t& owner = Facade();
  Add(5, 1, 3, 4);
  const float height = rig_->facade.actor_size(tovrane::gameid::UNIT_ID{5}, 0.0f).second;
  ASSERT_GT(height, 0.0f);
  // The right and bottom edges are exclusive, so this is the single cell (3, 4): x = (3 - 5) * 5 =
  // -10 and z = (4 - 4) * 5 = 0.
  const tovrane::h_rect_t<int> area{3, 4, 4, 5};  // grid 10 x 10
  EXPECT_EQ(ui::unit_anchor(owner, area, tovrane::gameid::UNIT_ID{5}), D3DXVECTOR3(-10.0f, height, 0.0f));
  EXPECT_EQ(ui::unit_anchor(owner, area, tovrane::gameid::UNIT_ID{5}, 2.0f), D3DXVECTOR3(-10.0f, height + 2.0f, 0.0f));
  // Unit 6 has no actor, so the extra height of 2 is dropped along with the figure's height and
  // the point lies on the ground.
  EXPECT_EQ(ui::unit_anchor(owner, area, tovrane::gameid::UNIT_ID{6}, 2.0f), D3DXVECTOR3(-10.0f, 0.0f, 0.0f));
  const tovrane::h_rect_t<int> wide{2, 4, 4, 6};  // centre (2.5, 4.5)
  EXPECT_EQ(ui::unit_anchor(owner, wide, tovrane::gameid::UNIT_ID{6}), D3DXVECTOR3(-12.5f, 0.0f, -2.5f));
}

TEST_F(Placement, PopUpsShowAtTheAnchorTakenWhenTheyWereMade) {
  WriteLooks();
  ui::implement_t& owner = Facade();
  const auto actor = Add(5, 1, 3, 4);
  const float height = rig_->facade.actor_size(tovrane::gameid::UNIT_ID{5}, 0.0f).second;
  const tovrane::h_rect_t<int> area{3, 4, 4, 5};
  const auto number = ui::make_number_popup_callback(owner, area, tovrane::gameid::UNIT_ID{5}, -12.7, false);
  const auto level = ui::make_levelup_popup_callback(owner, area, tovrane::gameid::UNIT_ID{5}, true);
  const auto marker = ui::make_subject_marker_callback(owner, area, tovrane::gameid::UNIT_ID{5}, 1.5f);
  // Erasing the actor before the callbacks run proves that the height was taken earlier; a lookup
  // at run time would find no actor and give a height of 0.
  owner.erase_actor(tovrane::gameid::UNIT_ID{5});
  Run(number);
  Run(level);
  Run(marker);
  ASSERT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Requests()[0].request.id, 709);
  // The number shown is the magnitude with its fraction cut off: -12.7 gives 12, where rounding
  // would give 13.
  EXPECT_EQ(Requests()[0].request.ValueAsInt(), 12);
  EXPECT_EQ(Requests()[0].request.position, D3DXVECTOR3(-10.0f, height, 0.0f));
  EXPECT_EQ(Requests()[1].request.id, 705);
  EXPECT_EQ(Requests()[2].request.id, 704);
  EXPECT_EQ(Requests()[2].request.position, D3DXVECTOR3(-10.0f, height + 1.5f, 0.0f));
  EXPECT_EQ(rig_->sounds.plays.size(), 1u);
}

TEST_F(Placement, AreaPopUpsShowBetweenTheTwoCentres) {
  ui::implement_t& owner = Facade();
  // The cells (1, 1) and (5, 3) have their midpoint at (3, 2), hence x = -10 and z = (4 - 2) * 5 =
  // 10. No actor 9 exists, so the height stays 0.
  Run(ui::make_area_number_popup_callback(owner, {1, 1, 2, 2}, {5, 3, 6, 4}, tovrane::gameid::UNIT_ID{9}, 4.0, false));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].request.position, D3DXVECTOR3(-10.0f, 0.0f, 10.0f));  // centre (3, 2)
  EXPECT_EQ(Requests()[0].request.id, 708);
}

TEST_F(Placement, AnAreaWithoutColumnGivesANanPointAndStillACallback) {
  ui::implement_t& owner = Facade();
  const tovrane::h_rect_t<int> none{grid_none, 4, grid_none + 1, 5};
  // NaN compares unequal even to itself, so the point has to be tested with isnan and not against
  // an expected vector.
  EXPECT_TRUE(std::isnan(ui::unit_anchor(owner, none, tovrane::gameid::UNIT_ID{5}).x));
  const auto callback = ui::make_number_popup_callback(owner, none, tovrane::gameid::UNIT_ID{5}, 1.0, false);
  ASSERT_TRUE(callback);
  Run(callback);
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_TRUE(std::isnan(Requests()[0].request.position.x));
}

TEST_F(Placement, TheCameraFollowsTheRegardOrJumpsToTheScopesTarget) {
  WriteLooks();
  ui::implement_t& owner = Facade();
  auto scoped = Add(5, 2, 3, 4);
  Add(6, 2, 7, 2);
  auto& context = rig_->scene3d().part().context();
  Run(ui::make_scope_callback(owner, tovrane::gameid::UNIT_ID{5}));
  Run(ui::make_camera_callback3(owner));
  EXPECT_EQ(context.camera->target(), scoped->position);
  EXPECT_EQ(context.applied.camera_speeds[0], 0.0f);
  Run(ui::make_regard_callback(owner, tovrane::gameid::UNIT_ID{6}));
  EXPECT_TRUE(owner.regard_idle());
  Run(ui::end_regard(owner));
  EXPECT_FALSE(owner.regard_idle());
  owner.erase_actor(tovrane::gameid::UNIT_ID{5});
  // The local pointer would keep the erased actor alive, and with it the scope's target, so it has
  // to go as well.
  scoped.reset();
  // 99 is a value that no actor's position would give here, so a camera that still jumped would
  // show.
  tovrane::graphic::unshare_camera(context.camera)->target_x = 99.0f;
  Run(ui::make_camera_callback3(owner));  // the scope's target is gone: nothing moves
  EXPECT_EQ(context.camera->target_x, 99.0f);
}

TEST(ProjectOrigin, TurnsTheDistanceByYawThenPitch) {
  const float pi = std::numbers::pi_v<float>;
  const D3DXVECTOR3 side = ui::project_origin(pi / 2, 0.0f, 2.0f);
  // The float pi / 2 is not exact and its cosine is not quite zero, so the components are compared
  // with a tolerance.
  EXPECT_NEAR(side.x, 2.0f, 1e-6f);
  EXPECT_NEAR(side.y, 0.0f, 1e-6f);
  EXPECT_NEAR(side.z, 0.0f, 1e-6f);
  const D3DXVECTOR3 down = ui::project_origin(0.0f, pi / 2, 2.0f);
  EXPECT_NEAR(down.x, 0.0f, 1e-6f);
  EXPECT_NEAR(down.y, -2.0f, 1e-6f);
  EXPECT_NEAR(down.z, 0.0f, 1e-6f);
  // The two zeros compare equal, so this check does not tell -0 from 0 in y.
  EXPECT_EQ(ui::project_origin(0.3f, 0.2f, 0.0f), D3DXVECTOR3(0.0f, -0.0f, 0.0f));
}

}  // namespace

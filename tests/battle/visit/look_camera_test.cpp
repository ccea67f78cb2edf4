// The looks at the bosses and at the player on the presentation rig's bare facade, with the
// window's and the projection's aspects fixed: what the camera's 3D part holds once the main
// chain has run the look's commands (focus, speeds, lens, view, light, regard).
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <memory>

#include "battle/party/party_rig_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/unit/enemy_unit.h"
#include "battle/visit/look_camera.h"
#include "core/graphic/camera.h"
#include "core/scene3d/has_3d.h"
#include "device/d3d/d3d_application.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"

namespace {

using tovrane::battle::visit::look_boss;
using tovrane::battle::visit::look_player;
using tovrane::battle::visit::look_request_t;

// Pi / 180 as a float: requests are in degrees, the camera's yaw and field of view in radians.
constexpr float kLookDegree = 0.017453292f;
// The leader bit makes the boss; an enemy entered with 0x100 alone is passed over by the boss
// look.
constexpr std::uint32_t kBossType = 0x100u | tovrane::battle::unit::type_bits::leader;

// The device record's window and projection aspects for the life of the object.
class FixedAspects {
 public:
  // A device record is created only if there is none, and created_ remembers that, so the
  // destructor destroys just what was made here. If creation fails, app_ stays null and ready()
  // answers false.
  FixedAspects(double window, double projection) {
    if (tovrane::GetD3DApplication() == nullptr) created_ = tovrane::D3DApplication::CreateDirect3D(false);
    app_ = tovrane::GetD3DApplication();
    if (app_ == nullptr) return;
    saved_ = {app_->window_aspect, app_->projection_aspect};
    app_->window_aspect = window;
    app_->projection_aspect = projection;
  }
  // The aspects are put back before a possible Destroy, because they are written through the
  // record that it ends.
  ~FixedAspects() {
    if (app_ == nullptr) return;
    app_->window_aspect = saved_[0];
    app_->projection_aspect = saved_[1];
    if (created_) tovrane::D3DApplication::Destroy();
  }
  // A copy would restore the aspects twice and could destroy the record twice.
  FixedAspects(const FixedAspects&) = delete;
  FixedAspects& operator=(const FixedAspects&) = delete;
  bool ready() const { return app_ != nullptr; }

 private:
  tovrane::D3DApplication* app_ = nullptr;
  std::array<double, 2> saved_{};
  bool created_ = false;
};

class LookCamera : public party_test::PartyRigTest {
 protected:

  tovrane::core::has_3d_t::context_t& View() { return rig.scene3d().part().context(); }
  // The main chain reaches the commands pushed after what it runs.
  void Show() { rig.step(1.0 / 60.0); }
  // The area's right and bottom edges lie one past the last cell: size 2 at (5, 3) gives {5, 3, 7,
  // 5}, which covers columns 5 and 6 and rows 3 and 4.
  std::shared_ptr<tovrane::battle::unit::enemy_unit_t> Boss(tovrane::horizontal_t<int> at, std::int32_t size = 1) {
    auto boss = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, kBossType, at), 1);
    tovrane::battle::unit::has_area_t& cells = *boss;
    cells.size = size;
    cells.area = {at.x, at.y, at.x + size, at.y + size};
    return boss;
  }
  // The short run lets the main chain take up what the placing pushed before a look is tried. The
  // result is null if the placing failed, so callers must check it.
  std::shared_ptr<tovrane::battle::unit::unit_t> Player(tovrane::horizontal_t<int> at) {
    auto player = system.place_player(joining_test::kOwnHero, at, 0, 5).unit;
    rig.run(0.1);
    return player;
  }
  // Everything but the seconds keeps its default, which the look takes as not given.
  static look_request_t Request(float seconds) {
    look_request_t request;
    request.seconds = seconds;
    return request;
  }
  // Tests compare this count before and after a look rather than with a fixed number, as the scene
  // may have lights of its own.
  static std::size_t LitSlots(const tovrane::core::has_3d_t::context_t& view) {
    std::size_t lit = 0;
    for (const auto on : view.applied.light_enabled) lit += on != 0 ? 1u : 0u;
    return lit;
  }
};

TEST_F(LookCamera, WithoutALivingBossOnlyTheRegardEndsAndTheLightShows) {
  // With no hit points left this boss does not count as living, so mode 1 has nothing to look at.
  const auto fallen = Boss({5, 3});
  fallen->set_hp(0.0, false);
  Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100u, {6, 4}), 1);  // no boss
  // Copied by value, because the checks below need the camera as it was before the look.
  const tovrane::graphic::raw_camera_t camera = *View().camera;
  const float lens = View().perspective->fov;
  const std::size_t lit = LitSlots(View());
  // An opaque substitute for a regarded actor; a live blocker keeps the camera's follow step from
  // reaching into it.
  const auto token = std::make_shared<int>(0);
  const auto blocker = std::make_shared<int>(0);
  // The pointer shares the token's ownership, so the regard stays alive as long as the token does;
  // if it has expired later, the look must have cleared it. The address is no real actor and must
  // not be read through.
  rig.facade.impl->regard =
      std::shared_ptr<tovrane::Interface::actor_t>(token, reinterpret_cast<tovrane::Interface::actor_t*>(token.get()));
  rig.facade.impl->regard_blockers = {blocker};

  look_request_t request = Request(2.0f);
  request.light = 0.8f;
  request.yaw_degrees = 30.0f;
  request.field_of_view_degrees = 20.0f;
  // The look answers false and leaves the view as it was, yet it still pushes the light and the
  // end of the regard.
  EXPECT_FALSE(look_boss(system, 1, request));
  Show();
  EXPECT_TRUE(rig.facade.impl->regard.expired());
  rig.facade.impl->regard.reset();
  EXPECT_EQ(LitSlots(View()), lit + 1);
  EXPECT_EQ(View().camera->target(), camera.target());
  EXPECT_EQ(View().camera->yaw, camera.yaw);
  EXPECT_EQ(View().perspective->fov, lens);
  EXPECT_FALSE(system.view_changed);
}

TEST_F(LookCamera, TwoBossesAreTargetedAtTheMeanOfTheirCornersMovedInCells) {
  Boss({2, 2});
  // The larger boss must not pull the mean towards itself by having more corners.
  Boss({5, 3}, 2);  // corners (5, 3), (5, 4), (6, 3), (6, 4)
  look_request_t request = Request(2.5f);
  request.x = 1.0f;
  request.height = 0.5f;  // boss mode: added to the row
  request.z = 40.0f;      // boss mode: not read
  ASSERT_TRUE(look_boss(system, 1, request));
  Show();
  // The second boss's corners average (5.5, 3.5); with (2, 2) for the first that gives (3.75,
  // 2.75), each boss weighing the same. Averaging the five distinct corners would give (4.8, 3.2).
  // The request then shifts the point by one column and half a row.
  const D3DXVECTOR3 expected = tovrane::stratum::fpoint_to_world({3.75f + 1.0f, 2.75f + 0.5f});
  EXPECT_FLOAT_EQ(View().camera->target_x, expected.x);
  EXPECT_FLOAT_EQ(View().camera->target_y, 0.0f);
  EXPECT_FLOAT_EQ(View().camera->target_z, expected.z);
  EXPECT_FLOAT_EQ(View().applied.camera_speeds[0], 2.5f);
  EXPECT_FLOAT_EQ(View().applied.camera_speeds[1], 1.5f);  // (t - 1) / 3 + 1
  EXPECT_FLOAT_EQ(View().applied.camera_speeds[2], 2.5f);
}

TEST_F(LookCamera, ThePlayerModeTargetsThePlayerWithTheGivenValuesReplacingItsOwn) {
  const auto player = Player({3, 4});
  ASSERT_TRUE(player);
  look_request_t request = Request(0.5f);
  request.z = -7.0f;
  request.height = 3.0f;
  // Mode 0 looks at the player. Here height and z are world coordinates that replace the player's
  // own, while x, not given, still comes from its cell.
  ASSERT_TRUE(look_boss(system, 0, request));
  Show();
  const D3DXVECTOR3 at = tovrane::stratum::grid_to_world(player->area());
  EXPECT_FLOAT_EQ(View().camera->target_x, at.x);
  EXPECT_FLOAT_EQ(View().camera->target_y, 3.0f);
  EXPECT_FLOAT_EQ(View().camera->target_z, -7.0f);

  // Both the unit map and the cached player are cleared, so that neither can still lead to the
  // player.
  system.units.clear();
  system.cache_player(nullptr);
  ASSERT_TRUE(look_boss(system, 0, Request(0.5f)));
  Show();
  EXPECT_EQ(View().camera->target(), D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "without a player: the origin";
}

TEST_F(LookCamera, WhileSkipIsHeldTheDurationsAreZero) {
  ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  // The high bit of a key's byte marks it as held down.
  tovrane::DIApplication::Instance()->keys[VK_LCONTROL] = 0x80;
  look_request_t request = Request(3.0f);
  request.yaw_degrees = 45.0f;
  request.field_of_view_degrees = 20.0f;
  const bool looked = look_boss(system, 0, request);
  // Released before the first assertion on the result, so a failure that leaves the test cannot
  // leave the key held for later ones. The look has read the key by then, since the durations are
  // fixed when the commands are pushed.
  tovrane::DIApplication::Release();
  ASSERT_TRUE(looked);
  Show();
  const auto& speeds = View().applied.camera_speeds;
  EXPECT_EQ(speeds[0], 0.0f);
  EXPECT_FLOAT_EQ(speeds[1], 2.0f / 3.0f) << "the second time follows the first: (0 - 1) / 3 + 1";
  EXPECT_EQ(speeds[2], 0.0f);
  EXPECT_EQ(View().applied.perspective_speeds[0], 0.0f);
  EXPECT_EQ(speeds[3], 0.0f) << "a jump is a quick turn";
  EXPECT_FLOAT_EQ(View().camera->yaw, 45.0f * kLookDegree);
  // Three seconds would make a slow turn, which marks the view as changed; with the time cut to
  // zero it counts as a quick one.
  EXPECT_FALSE(system.view_changed);
}

TEST_F(LookCamera, TheFieldOfViewWidensOnlyOnAWindowWiderThanTheProjection) {
  // Worked out here separately from the tested function. For 21:9 on 16:9 the ratio is 1.3125 and
  // its fourth root about 1.0703; the inner sum comes to about 1.8574, whose fourth root is
  // 1.16741.
  const auto formula = [](double window, double projection) {
    double factor = std::pow(1.0 + (std::pow(1.5, 4) - 1.0) * (std::pow(window / projection, 0.25) - 1.0) /
                                       (std::pow(256.0 / 81.0, 0.25) - 1.0),
                             0.25);
    // Projections narrower than 16:9 get a further power: for a 16:9 window on 4:3, about 1.175
    // becomes about 1.286.
    if (projection < 16.0 / 9.0) factor = std::pow(factor, std::pow(1.1173185, 4));
    return factor;
  };
  struct Case {
    double window, projection, factor;
  };
  // In the second case the window is narrower than the projection. The formula would give about
  // 0.63 there, but the factor must stay at 1 so that the view is not narrowed.
  const Case cases[] = {
      {16.0 / 9.0, 16.0 / 9.0, 1.0},
      {4.0 / 3.0, 16.0 / 9.0, 1.0},
      {21.0 / 9.0, 16.0 / 9.0, formula(21.0 / 9.0, 16.0 / 9.0)},
      {16.0 / 9.0, 4.0 / 3.0, formula(16.0 / 9.0, 4.0 / 3.0)},
  };
  // A fixed number guards the lambda itself, which the function is otherwise compared with.
  EXPECT_NEAR(cases[2].factor, 1.16741, 1e-5);
  for (const Case& c : cases) {
    // Lives for one pass, so the aspects are restored before the next case saves them.
    const FixedAspects aspects(c.window, c.projection);
    ASSERT_TRUE(aspects.ready());
    EXPECT_DOUBLE_EQ(tovrane::battle::visit::field_of_view_factor(c.window, c.projection), c.factor);
    look_request_t request = Request(0.5f);
    request.field_of_view_degrees = 30.0f;
    ASSERT_TRUE(look_boss(system, 0, request));
    Show();
    EXPECT_FLOAT_EQ(View().perspective->fov, static_cast<float>(30.0f * kLookDegree * c.factor)) << c.window;
    EXPECT_FLOAT_EQ(View().applied.perspective_speeds[0], 0.5f);
  }
}

TEST_F(LookCamera, TheLightIsAPointLightOfTheIntensityReachingTheDistanceSquared) {
  const D3DLIGHT9 light = tovrane::battle::visit::look_light_record(0.75f, 40.0f);
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(light.Diffuse.r, 0.75f);
  EXPECT_EQ(light.Diffuse.g, 0.75f);
  EXPECT_EQ(light.Diffuse.b, 0.75f);
  EXPECT_EQ(light.Diffuse.a, 1.0f);
  EXPECT_TRUE(std::isnan(light.Position.x) && std::isnan(light.Position.y) && std::isnan(light.Position.z));
  // The distance squared: 40 * 40.
  EXPECT_EQ(light.Range, 1600.0f);
  EXPECT_EQ(light.Attenuation0, 0.0f);
  // With only the linear term set, Direct3D divides the light by the distance.
  EXPECT_EQ(light.Attenuation1, 1.0f);
  EXPECT_EQ(light.Attenuation2, 0.0f);
  EXPECT_EQ(light.Specular.r, 0.0f);
  EXPECT_EQ(light.Ambient.a, 0.0f);
  // The square of 1e20 does not fit a float, so the range stops at the greatest one Direct3D 9
  // accepts.
  EXPECT_EQ(tovrane::battle::visit::look_light_record(1.0f, 1e20f).Range, std::sqrt(FLT_MAX));

  // Without a distance the camera's own distance sizes the light; it fades in over half a second
  // and goes when the look back has let it go.
  tovrane::graphic::unshare_camera(View().camera)->distance = 30.0f;
  const std::size_t lit = LitSlots(View());
  look_request_t request = Request(0.5f);
  request.light = 0.5f;
  ASSERT_TRUE(look_boss(system, 0, request));
  ASSERT_TRUE(system.look_light);
  rig.run(0.6);
  ASSERT_EQ(LitSlots(View()), lit + 1);
  // The old count serves as the index of the new light, which holds while the lit slots are the
  // first ones without gaps.
  const D3DLIGHT9& shown = View().applied.lights[lit];
  EXPECT_EQ(shown.Range, 900.0f);
  EXPECT_FLOAT_EQ(shown.Diffuse.r, 0.5f);
  ASSERT_TRUE(look_player(system, 0.5f));
  // The system lets go of the light at once, but its slot goes dark only after the chain has run
  // on.
  EXPECT_FALSE(system.look_light);
  rig.run(0.6);
  EXPECT_EQ(LitSlots(View()), lit);
}

TEST_F(LookCamera, TheLookBackRestoresASlowTurnOnceAndUndoesAQuickOneByTheReset) {
  // The yaw of the loaded camera is the default that both ways of looking back must reach.
  const float home = View().loaded.camera.axis;
  look_request_t request = Request(2.0f);
  request.yaw_degrees = 60.0f;
  ASSERT_TRUE(look_boss(system, 0, request));
  // A slow turn changes the camera itself and sets this flag, which tells the look back to turn it
  // home; the look back clears it, so that happens once.
  EXPECT_TRUE(system.view_changed);
  Show();
  EXPECT_FLOAT_EQ(View().camera->yaw, 60.0f * kLookDegree);
  EXPECT_TRUE(View().eye_goal) << "a slow turn glides the eye";
  EXPECT_FALSE(rig.facade.impl->override_flags[0]);

  ASSERT_TRUE(look_player(system, 2.0f));
  EXPECT_FALSE(system.view_changed);
  Show();
  EXPECT_FLOAT_EQ(View().camera->yaw, home) << "the default view, slowly";
  EXPECT_TRUE(View().eye_goal);

  // The glide under way is ended first, so it cannot disturb the yaw set by hand next.
  rig.scene3d().part().settle_eye_goal();
  tovrane::graphic::unshare_camera(View().camera)->yaw = 0.5f;  // turned by something else, not an override
  ASSERT_TRUE(look_player(system, 2.0f));
  Show();
  EXPECT_FLOAT_EQ(View().camera->yaw, 0.5f) << "the second look back pushes only the plain reset";

  request.seconds = 0.5f;  // a quick turn overrides the default: the plain reset undoes it
  ASSERT_TRUE(look_boss(system, 0, request));
  EXPECT_FALSE(system.view_changed);
  Show();
  EXPECT_FLOAT_EQ(View().camera->yaw, 60.0f * kLookDegree);
  // A quick turn is marked by the override flag instead of view_changed, so the plain reset is
  // enough to undo it.
  EXPECT_TRUE(rig.facade.impl->override_flags[0]);
  ASSERT_TRUE(look_player(system, 0.5f));
  Show();
  EXPECT_FLOAT_EQ(View().camera->yaw, home);
  EXPECT_FALSE(rig.facade.impl->override_flags[0]);
}

TEST_F(LookCamera, WithoutAFacadeNothingIsPushedAndTheLookStillAnswers) {
  system.interface.reset();
  // Mode 1 needs a living boss to answer true, facade or not.
  Boss({4, 4});
  look_request_t request = Request(2.0f);
  // Light and distance are asked for so that their steps, too, run without a facade.
  request.light = 1.0f;
  request.distance = 50.0f;
  EXPECT_TRUE(look_boss(system, 1, request));
  // The system's own state is kept up even when no command can be pushed, and here the flag is
  // raised without any yaw being asked for.
  EXPECT_TRUE(system.view_changed);
  EXPECT_TRUE(look_player(system, 1.0f));
  EXPECT_FALSE(system.look_light);
  EXPECT_FALSE(system.view_changed);
}

}  // namespace

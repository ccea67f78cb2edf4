// Effect playback on units: heights, scatter and scales by the record's modes, the size
// predicate, the sound modes and the idle command.
#include "battle/presentation/effects/play_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "battle/presentation/callbacks/effect_fixture.h"

namespace {

namespace ui = tovrane::Interface;
using effect_fixture::unset_f;
using effect_fixture::Singly;
using grid_rect = tovrane::h_rect_t<int>;

// The widest turn away from the wanted direction, about 95 degrees to either side, so the scatter
// covers a little more than a half circle.
constexpr float spread_limit_radians = 1.6580628f;

// The angle from a to b wrapped into (-pi, pi].
float AngleBetween(float a, float b) {
  // fmod keeps the sign of b - a and leaves less than a full turn, so one correction is enough
  // afterwards. From 3 to -3 the difference is -6, which becomes about 0.283; unwrapped, two
  // directions on either side of pi would look almost a full turn apart.
  const float pi = std::numbers::pi_v<float>;
  float d = std::fmod(b - a, 2 * pi);
  if (d > pi) d -= 2 * pi;
  if (d <= -pi) d += 2 * pi;
  return d;
}

class PlayEffect : public effect_fixture::EffectTest {
 protected:
  // Plays `singly` on `count` copies of `target` seen from `origin`, without units.
  void Play(std::int32_t singly, const grid_rect& origin, const grid_rect& target, std::size_t count,
            const ui::size_predicate_t& predicate = nullptr) {
    // The vector lives until Run returns, so the rectangles can be read both when the command is
    // made and when it runs. Without units the predicate is asked for unit 0.
    const std::vector<grid_rect> targets(count, target);
    Run(ui::play_effect(Facade(), singly, &origin, count, nullptr, 0, targets.data(), sizeof(grid_rect), predicate));
  }
  // Checks that every request lies 1.75 from the centre at `toward` within the spread, risen 1 to 6.
  void ExpectScattered(const D3DXVECTOR3& centre, float toward) {
    // An empty request list would pass this loop, so the callers assert the number of requests
    // first. atan2 takes x before z, which measures the angle from +z toward +x.
    for (const auto& record : Requests()) {
      const D3DXVECTOR3 p = record.request.position;
      EXPECT_NEAR(std::hypot(p.x - centre.x, p.z - centre.z), 1.75f, 1e-4f);
      EXPECT_LE(std::fabs(AngleBetween(toward, std::atan2(p.x - centre.x, p.z - centre.z))), spread_limit_radians + 1e-4f);
      EXPECT_GE(p.y, 1.0f - 1e-5f);
      EXPECT_LE(p.y, 6.0f + 1e-5f);
      EXPECT_EQ(record.request.scale, 1.0f);
      EXPECT_TRUE(record.in_group_2);
    }
  }
};

// Target cell (4, 9) has its centre at x = -25 + 4 * 5 = -5 and z = 20 - 9 * 5 = -25. From there
// the origin is 20 to the left and 45 up, a direction of about -0.418 radians.
TEST_F(PlayEffect, ARecordWithoutHeightsOrScalesScattersTowardTheOrigin) {
  WriteSingly({Singly(1, 120)});
  Play(1, {0, 0, 1, 1}, {4, 9, 5, 10}, 64);  // grid 10 x 10: the origin lies up and to the left
  ASSERT_EQ(Requests().size(), 64u);
  const D3DXVECTOR3 centre(-5.0f, 0.0f, -25.0f), origin(-25.0f, 0.0f, 20.0f);
  ExpectScattered(centre, std::atan2(origin.x - centre.x, origin.z - centre.z));
  // Targets on the same cell must get their own points, not share one for the whole batch.
  EXPECT_NE(Requests()[0].request.position, Requests()[1].request.position);
}

// With both centres on one point there is no direction to take, and the scatter is expected around
// pi, toward -z. Points on its two sides have angles near pi and near -pi, the case AngleBetween
// wraps.
TEST_F(PlayEffect, ATargetOnTheOriginsRectangleScattersAroundPi) {
  WriteSingly({Singly(1, 120)});
  Play(1, {2, 2, 3, 3}, {2, 2, 3, 3}, 32);
  ASSERT_EQ(Requests().size(), 32u);
  ExpectScattered({-15.0f, 0.0f, 10.0f}, std::numbers::pi_v<float>);
}

TEST_F(PlayEffect, HeightsAndScalesFollowTheRecordsModes) {
  // Record 1 has a height and a scale alone, used as they stand whatever the predicate returns.
  // Record 2 adds factors, which win over the absolute pair: they multiply the predicate's height
  // and size, or the defaults 7.5 and 2.5 when it returns false.
  WriteSingly({Singly(1, 120, 3.0f, 0.5f), Singly(2, 121, 3.0f, 0.5f, 2.0f, 2.0f)});
  const auto sized = [](ui::rs_volume_t& volume, tovrane::gameid::UNIT_ID unit) {
    // Any unit other than 0 would leave the size unset, and the expected scale of 4 x 2 = 8 would
    // not come out.
    volume.size = unit == 0 ? 4.0f : unset_f;
    volume.height = 1.5f;
    return true;
  };
  Play(1, {0, 0, 1, 1}, {2, 2, 3, 3}, 1, sized);
  Play(2, {0, 0, 1, 1}, {2, 2, 3, 3}, 1, sized);
  Play(2, {0, 0, 1, 1}, {2, 2, 3, 3}, 1, [](ui::rs_volume_t&, tovrane::gameid::UNIT_ID) { return false; });
  ASSERT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Requests()[0].request.position, D3DXVECTOR3(-15.0f, 3.0f, 10.0f));  // absolute
  EXPECT_EQ(Requests()[0].request.scale, 0.5f);
  EXPECT_EQ(Requests()[1].request.position, D3DXVECTOR3(-15.0f, 3.0f, 10.0f));  // 1.5 x 2
  EXPECT_EQ(Requests()[1].request.scale, 8.0f);
  EXPECT_EQ(Requests()[2].request.position, D3DXVECTOR3(-15.0f, 15.0f, 10.0f));  // 7.5 x 2
  EXPECT_EQ(Requests()[2].request.scale, 5.0f);  // 2.5 x 2
}

TEST_F(PlayEffect, UnitsAdvanceByTheirStride) {
  WriteSingly({Singly(1, 120, unset_f, unset_f, 1.0f)});
  // Unit and rectangle lie side by side, so both pointers must advance by the whole slot. A step
  // of the unit's own size would read the second unit out of the first rectangle.
  struct slot_t {
    tovrane::gameid::UNIT_ID unit;
    grid_rect rect;
  };
  const slot_t slots[] = {{tovrane::gameid::UNIT_ID{1}, {1, 1, 2, 2}}, {tovrane::gameid::UNIT_ID{2}, {3, 3, 4, 4}}};
  std::vector<tovrane::gameid::UNIT_ID> asked;
  const auto predicate = [&asked](ui::rs_volume_t& volume, tovrane::gameid::UNIT_ID unit) {
    asked.push_back(unit);
    // The unit's number as its height, with a factor of 1, ties each request to its unit through
    // y.
    volume.height = static_cast<float>(unit);
    return true;
  };
  const grid_rect origin{0, 0, 1, 1};
  Run(ui::play_effect(Facade(), 1, &origin, 2, &slots[0].unit, sizeof(slot_t), &slots[0].rect, sizeof(slot_t),
                      predicate));
  EXPECT_EQ(asked, (std::vector<tovrane::gameid::UNIT_ID>{tovrane::gameid::UNIT_ID{1}, tovrane::gameid::UNIT_ID{2}}));
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Requests()[0].request.position, D3DXVECTOR3(-20.0f, 1.0f, 15.0f));
  EXPECT_EQ(Requests()[1].request.position, D3DXVECTOR3(-10.0f, 2.0f, 5.0f));
}

TEST_F(PlayEffect, TheSoundModeMutesOrHalvesTheBatch) {
  // Sound mode 3 mutes and mode 2 halves; record 3 leaves the mode unset and plays at the current
  // level.
  WriteSingly({Singly(1, 120, 1.0f, unset_f, unset_f, unset_f, 3), Singly(2, 120, 1.0f, unset_f, unset_f, unset_f, 2),
               Singly(3, 120, 1.0f)});
  tovrane::VolumeLevels().sound = 10000;
  for (const std::int32_t singly : {1, 2, 3}) Play(singly, {0, 0, 1, 1}, {1, 1, 2, 2}, 1);
  // The two changed levels each bring one effect step while they are in force. Record 3 adds no
  // step, though its request is made.
  ASSERT_EQ(runtime.steps.size(), 2u);
  EXPECT_EQ(runtime.steps[0].sound_level, 0);
  EXPECT_EQ(runtime.steps[1].sound_level, tovrane::gain_to_volume(0.5));
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 10000);
}

TEST_F(PlayEffect, NothingToPlayGivesAnIdleCommand) {
  WriteSingly({Singly(1, 120)});
  const grid_rect rect{1, 1, 2, 2};
  ui::implement_t& owner = Facade();
  // An unknown record, a count of zero and a null target list in turn; the result must still be a
  // command that can be invoked.
  for (const auto& callback : {ui::play_effect(owner, 9, &rect, 1, nullptr, 0, &rect, 16, nullptr),
                               ui::play_effect(owner, 1, &rect, 0, nullptr, 0, &rect, 16, nullptr),
                               ui::play_effect(owner, 1, &rect, 1, nullptr, 0, nullptr, 16, nullptr)}) {
    ASSERT_TRUE(callback);
    Run(callback);
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PlayEffect, TheFlashPlaysOncePerTarget) {
  WriteSingly({Singly(1, 65536, 1.0f)});
  ui::implement_t& owner = Facade();
  // The flash adds holders to the core instead of making requests, so the count is taken relative
  // to what the list already held.
  const std::size_t before = owner.core->holder_list().size();
  Play(1, {0, 0, 1, 1}, {1, 1, 2, 2}, 3);
  EXPECT_EQ(owner.core->holder_list().size(), before + 3);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PlayEffect, OneUnitsEffectIsSizedByItsFigure) {
  WriteLooks();
  // Factors of 1 pass the predicate's height and size into the request unchanged.
  WriteSingly({Singly(1, 120, unset_f, unset_f, 1.0f, 1.0f)});
  ui::implement_t& owner = Facade();
  Add(5, 1, 3, 4);
  const ui::implement_t::metrics_t metrics = owner.actor_metrics(tovrane::gameid::UNIT_ID{5});
  ASSERT_TRUE(metrics.found);
  ui::rs_volume_t volume;
  ASSERT_TRUE(ui::make_size_predicate(owner)(volume, tovrane::gameid::UNIT_ID{5}));
  EXPECT_FLOAT_EQ(volume.size, metrics.scale * metrics.width * 0.2973018f);
  EXPECT_FLOAT_EQ(volume.height, metrics.scale * metrics.height * 0.8408964f);
  // The refusal must leave the volume as filled for unit 5, since the last two expectations still
  // read it.
  EXPECT_FALSE(ui::make_size_predicate(owner)(volume, tovrane::gameid::UNIT_ID{77}));
  Run(rig_->facade.effect(1, {0, 0, 1, 1}, tovrane::gameid::UNIT_ID{5}, {3, 4, 4, 5}));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_FLOAT_EQ(Requests()[0].request.position.y, volume.height);
  EXPECT_FLOAT_EQ(Requests()[0].request.scale, volume.size);
}

}  // namespace

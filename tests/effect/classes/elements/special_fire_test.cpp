// The rain of fire and stone as a player meets it: the special fire's timeline (fire balls until
// 1.6 s, impacts from 0.8 to 2.0 s, small ones first, the rumble at 2.0 s, the end at 3.2 s and
// the field fade it leaves), one fire ball's flight, the stone impacts, the fragment sprays
// (none for a count of 0, the alpha capped at 255) and the explosion pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/screen_fade.h"
#include "effect/classes/elements/special_fire.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "tlib/sys/random.h"

namespace special_fire_test {

using tovrane::CBillboard;
using tovrane::EffectPoint;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
constexpr double kStep = 1.0 / 16.0;  // exact in binary, so the clocks below are exact

class SpecialFireTest : public UpperHitTest {
 protected:
  void SetUp() override {
    UpperHitTest::SetUp();
    // The small impacts' second ring: the stand-in ring.
    const std::filesystem::path folder = program() / "bmp" / "effect";
    std::filesystem::copy_file(folder / "circle_02.png", folder / "circle_10.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  static std::vector<CBillboard*> WithTexture(const std::vector<CBillboard*>& particles, const std::string& texture) {
    std::vector<CBillboard*> found;
    for (CBillboard* particle : particles) {
      if (TextureOf(particle) == texture) found.push_back(particle);
    }
    return found;
  }
  template <class Effect>
  static bool Alive(const Effect* effect) {
    const std::vector<Effect*> live = Live<Effect>();
    return std::find(live.begin(), live.end(), effect) != live.end();
  }
  std::size_t Count(const std::string& sound) const { return std::count(Sounds().begin(), Sounds().end(), sound); }
};

TEST_F(SpecialFireTest, AFragmentSprayOfNoneSpawnsNothing) {
  EXPECT_TRUE(ef::SpawnFragments(u"stone_01", kAt, 2.0f, 5.0f, 1.0f, 0xFFC86432u, 2, 0, 1, 0.0));
  EXPECT_TRUE(Particles(2).empty());
  EXPECT_TRUE(GeneratorUntouched());
}

// Each fragment's alpha is the colour's scaled by 0.7 to 1.3 and truncated, never above 255.
TEST_F(SpecialFireTest, AFragmentsAlphaStopsAt255) {
  EXPECT_TRUE(ef::SpawnFragments(u"stone_01", kAt, 2.0f, 5.0f, 1.0f, 0xFFC86432u, 2, 8, 0, 0.25));
  const std::vector<CBillboard*> fragments = Particles(2);
  ASSERT_EQ(fragments.size(), 8u);
  Replay replay;
  int capped = 0;
  for (const CBillboard* fragment : fragments) {
    const D3DXVECTOR3 d = replay.Direction();
    const float q = 2.0f - 1.6f * replay.U();
    const float z = 0.3f + 1.2f * replay.U();
    replay.U();  // the rotation
    const float factor = 0.7f + 0.6f * replay.U();
    const double life = 0.8 + 0.4 * replay.R();
    replay.U();  // k1
    replay.U();  // k2
    const auto alpha = static_cast<std::uint32_t>(std::min(255.0f, std::trunc(factor * 255.0f)));
    if (factor > 1.0f) ++capped;
    EXPECT_EQ(fragment->start.color, alpha << 24 | 0x00C86432u);
    EXPECT_LE(fragment->start.color >> 24, 255u);
    EXPECT_NEAR(fragment->start.position.x, kAt.x + q * d.x, 1e-5f);
    EXPECT_FLOAT_EQ(fragment->start.half_size.x, z);
    EXPECT_DOUBLE_EQ(fragment->life, life);
    EXPECT_DOUBLE_EQ(fragment->clock, -0.25);
    EXPECT_EQ(fragment->depth_test, 0);
    EXPECT_EQ(TextureOf(fragment), "stone_01");
  }
  EXPECT_GT(capped, 0) << "the seed gives no factor above 1";
}

TEST_F(SpecialFireTest, AnExplosionPictureIsTwoSpritesPlayingSixteenCells) {
  tovrane::CBBSprite* const second = ef::SpawnExplosionSprite(kAt, 0, 0.7, 3.0f, -0.1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(Particles(2).size(), 1u);
  ASSERT_EQ(Particles(5).size(), 1u);
  EXPECT_EQ(Particles(5)[0], second);
  for (const std::int32_t layer : {2, 5}) {
    auto* const sprite = dynamic_cast<tovrane::CBBSprite*>(Particles(layer)[0]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(TextureOf(sprite), "explo_16");
    EXPECT_EQ(sprite->start.color, 0xA0FFFFFFu);
    EXPECT_DOUBLE_EQ(sprite->clock, -0.1);  // a delay, as the caller gave it
    EXPECT_EQ(sprite->sheet.frame_count, 16u);
    EXPECT_EQ(sprite->sheet.mode, 2);
    EXPECT_EQ(tovrane::SpriteFrameAt(sprite->sheet, 0.0), 0u);
    EXPECT_EQ(tovrane::SpriteFrameAt(sprite->sheet, 0.69), 15u);
    EXPECT_EQ(tovrane::SpriteFrameAt(sprite->sheet, 2.0), 15u);  // the last cell stays
  }
  EXPECT_TRUE(GeneratorUntouched());
}

struct ImpactCase {
  const char* name;
  bool big;
  std::size_t sparks;     // "ball_02" on layer 5
  std::size_t fragments;  // "stone_01" on layer 2
  std::size_t explosions;
  std::size_t rings;  // on layer 5
};

class StoneImpactTest : public SpecialFireTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(StoneImpactTest, APillarAndARingThenSparksOrFragmentsAndAnExplosion) {
  const ImpactCase& c = GetParam();
  EXPECT_TRUE(ef::SpawnStoneImpact(kAt, c.big, 0.6, 2.0f, 12.0f, 0));
  const std::vector<CBillboard*> high = Particles(5);
  const std::vector<CBillboard*> pillars = WithTexture(high, "ball_05");
  ASSERT_EQ(pillars.size(), 1u);
  EXPECT_EQ(pillars[0]->start.half_size, D3DXVECTOR2(4.0f, 0.0f));
  EXPECT_EQ(pillars[0]->start.anchor, D3DXVECTOR2(0.0f, 1.0f));  // standing on the point
  EXPECT_EQ(pillars[0]->half_size_channel.x1[1], 12.0f);
  EXPECT_DOUBLE_EQ(pillars[0]->life, 0.6);
  const std::vector<CBillboard*> rings = WithTexture(high, "circle_02");
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_DOUBLE_EQ(rings[0]->life, 1.2);
  EXPECT_EQ(WithTexture(high, "circle_10").size(), c.rings - 1);
  EXPECT_EQ(WithTexture(high, "ball_02").size(), c.sparks);
  EXPECT_EQ(WithTexture(Particles(2), "stone_01").size(), c.fragments);
  EXPECT_EQ(Live<ef::CExplode>().size(), c.explosions);
  for (const CBillboard* particle : high) EXPECT_EQ(particle->depth_test, 0) << TextureOf(particle);
  for (const CBillboard* spark : WithTexture(high, "ball_02")) {
    EXPECT_GE(spark->start.color >> 24, 140u);
    EXPECT_LT(spark->start.color >> 24, 255u);
  }
  if (c.explosions > 0) {
    const ef::CExplode& explosion = *Live<ef::CExplode>()[0];
    EXPECT_FLOAT_EQ(explosion.end_radius, 6.0f);
    EXPECT_FLOAT_EQ(explosion.start_radius, 2.6f);
    EXPECT_FALSE(explosion.spherical);
    EXPECT_EQ(explosion.particle_group, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoneImpactTest,
                         ::testing::Values(ImpactCase{"Small", false, 8, 0, 0, 2}, ImpactCase{"Big", true, 0, 16, 1, 1}),
                         [](const ::testing::TestParamInfo<ImpactCase>& info) { return std::string(info.param.name); });

TEST_F(SpecialFireTest, AFireBallFallsFromThirtyUnitsAlongItsAngleToJustInFrontOfThePoint) {
  const float angle = -0.4712389f;
  auto* const ball = new ef::CSpFire(kAt, 4.0f, 0xDEADBEEFu, angle, 0.8, 30.0f);
  EXPECT_TRUE(Alive(ball));
  EXPECT_EQ(ball->layer, 16);
  EXPECT_EQ(ball->end, D3DXVECTOR3(kAt.x, kAt.y, kAt.z - 1.0f));
  EXPECT_NEAR(ball->start.x, kAt.x + 30.0f * std::sin(angle), 1e-4f);
  EXPECT_NEAR(ball->start.y, kAt.y + 30.0f * std::cos(angle), 1e-4f);
  EXPECT_EQ(ball->colour, 0xC8C85032u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef063"}));
  std::vector<EffectPoint> points;
  ball->AppendPoints(&points);
  EXPECT_TRUE(points.empty());
  const std::vector<CBillboard*> trail = Particles(5);
  ASSERT_EQ(trail.size(), 1u);  // the head is the effect's own, never drawn
  EXPECT_NE(dynamic_cast<tovrane::CBBAfter*>(trail[0]), nullptr);
  EXPECT_EQ(TextureOf(trail[0]), "smoke");
  EXPECT_EQ(trail[0]->depth_test, 0);
  double last_clock = -1.0;  // the ball's clock in the last frame it was alive
  for (int frame = 0; frame < 20 && Alive(ball); ++frame) {
    last_clock = ball->clock;
    tovrane::UpdateAllEffects(kStep);
  }
  EXPECT_FALSE(Alive(ball));
  EXPECT_DOUBLE_EQ(last_clock, 0.75);  // it lands with its flight time of 0.8 s
}

// The whole timeline at 16 frames a second: what each frame brought, by the clock it reached.
TEST_F(SpecialFireTest, TheSpecialFireRunsItsTimelineAndLeavesAFieldFade) {
  auto* const fire = new ef::CSpecialFire(kAt, 1.0f, -0.4712389f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef147", "ef148"}));
  std::vector<EffectPoint> points;
  fire->AppendPoints(&points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_FLOAT_EQ(points[0].values[2] - points[0].values[0], 200.0f);
  std::int32_t impacts_before = 0;
  double rumble_at = -1.0;
  double last_clock = -1.0;  // the fire's clock in the last frame it was alive
  for (int frame = 0; frame < 80 && Alive(fire); ++frame) {
    const std::size_t rumbles = Count("ef077b");
    tovrane::UpdateAllEffects(kStep);
    if (!Alive(fire)) break;
    const double clock = fire->clock;
    last_clock = clock;
    const std::vector<ef::CSpFire*> balls = Live<ef::CSpFire>();
    const bool new_balls = std::any_of(balls.begin(), balls.end(), [](const ef::CSpFire* b) { return b->clock < kStep / 2.0; });
    if (clock >= 1.6) {
      EXPECT_FALSE(new_balls) << clock;
    } else if (clock >= kStep) {
      EXPECT_TRUE(new_balls) << clock;
    }
    if (clock >= 1.6 + 0.8 + kStep) {
      EXPECT_TRUE(balls.empty()) << clock;  // the last have landed
    }
    EXPECT_EQ(fire->impact_count > impacts_before, clock >= 0.8 && clock < 2.0) << clock;
    if (impacts_before == 0 && fire->impact_count > 0) {
      // The first impact is a small one: sparks, no explosion.
      EXPECT_TRUE(Live<ef::CExplode>().empty());
      EXPECT_FALSE(WithTexture(Particles(5), "ball_02").empty());
    }
    impacts_before = fire->impact_count;
    if (Count("ef077b") > rumbles) rumble_at = clock;
  }
  EXPECT_FALSE(Alive(fire));
  EXPECT_DOUBLE_EQ(last_clock, 3.1875);  // ended by its update at 3.25 s
  EXPECT_DOUBLE_EQ(rumble_at, 2.0);
  EXPECT_EQ(Count("ef077b"), 1u);
  EXPECT_GT(Count("ef061") + Count("ef803"), 0u);
  const std::vector<tovrane::efEffect::CFieldFade*> fades = Live<tovrane::efEffect::CFieldFade>();
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_DOUBLE_EQ(fades[0]->duration, 1.0);
  EXPECT_FLOAT_EQ(fades[0]->target_value, 1.0f);
}

TEST_F(SpecialFireTest, TheSecondImpactIsABigOne) {
  auto* const fire = new ef::CSpecialFire(kAt, 1.0f, 0.0f);
  fire->clock = 0.825;
  fire->Update(0.05);  // the first impact
  ASSERT_EQ(fire->impact_count, 1);
  EXPECT_TRUE(Live<ef::CExplode>().empty());
  EXPECT_TRUE(WithTexture(Particles(2), "stone_01").empty());
  fire->clock = 0.875;
  fire->Update(0.05);
  ASSERT_EQ(fire->impact_count, 2);
  EXPECT_EQ(Live<ef::CExplode>().size(), 1u);
  EXPECT_EQ(WithTexture(Particles(2), "stone_01").size(), 16u);
}

// Id 98 calls the fire down 6 below the camera's look-at point (here the origin), just in front of
// the request's depth, at a tenth of its scale, and hands it back; 670 puts it at the request's
// position with the first value as the fire balls' angle.
TEST_F(SpecialFireTest, TheFactoryPlacesTheFireByTheCameraOrByTheRequest) {
  tovrane::EffectRequest request;
  request.id = 98;
  request.position = {5.0f, 7.0f, 3.0f};
  request.scale = 20.0f;
  auto* const under_camera = dynamic_cast<ef::CSpecialFire*>(tovrane::CreateEffectById(request));
  ASSERT_NE(under_camera, nullptr);
  EXPECT_EQ(under_camera->position, D3DXVECTOR3(0.0f, -6.0f, 2.0f));
  EXPECT_FLOAT_EQ(under_camera->scale, 2.0f);
  EXPECT_FLOAT_EQ(under_camera->fireball_angle, -0.4712389f);
  request.id = 670;
  request.scale = 3.0f;
  request.SetValue(-0.3f);
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::vector<ef::CSpecialFire*> fires = Live<ef::CSpecialFire>();
  ASSERT_EQ(fires.size(), 2u);
  const ef::CSpecialFire* const at_request = fires[0] == under_camera ? fires[1] : fires[0];
  EXPECT_EQ(at_request->position, request.position);
  EXPECT_FLOAT_EQ(at_request->scale, 3.0f);
  EXPECT_FLOAT_EQ(at_request->fireball_angle, -0.3f);
}

}  // namespace special_fire_test

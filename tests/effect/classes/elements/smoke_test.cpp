// The smoke cloud and the smoke ball from a known generator state: the ring that swells from the
// centre to its radius while the puffs slow down, the documented draws of a puff, the alphas a
// colour gives, a clock preset to 0.2, and the smoke ball's dark and light groups and lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect/classes/elements/element_fixture.h"
#include "effect/classes/elements/smoke.h"

namespace smoke_cloud_test {

using tovrane::CBillboard;
using tovrane::efEffect::CSmoke;
using tovrane::efEffect::CSmokeBall;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
// The alpha of A0 is 160, and the three colour bytes differ, so a swapped channel would show in
// the puff test.
constexpr D3DCOLOR kGrey = 0xA0F0E0D0u;

class SmokeCloudTest : public ElementEffectTest {
 protected:
  // Leaves out the height, so ring radius and throw can be measured without regard to vertical
  // movement.
  static float Horizontal(const D3DXVECTOR3& v) { return std::hypot(v.x, v.z); }
};

// The constructor alone registers the cloud; no update is run. The base alpha is the top byte of
// the colour, and passing a drift sets has_velocity.
TEST_F(SmokeCloudTest, AFreshCloudRegistersOnLayer16WithItsTexture) {
  const D3DXVECTOR3 drift(1.0f, 0.0f, 0.0f);
  auto* cloud = new CSmoke(kAt, 4.0f, kGrey, &drift, 0.012, 1.0f, 0.0f);
  EXPECT_EQ(cloud->layer, 16);
  EXPECT_TRUE(Alive(cloud));
  EXPECT_EQ(cloud->resources.textures.size(), 1u);
  EXPECT_EQ(cloud->base_alpha, 0xA0);
  EXPECT_TRUE(cloud->has_velocity);
  EXPECT_EQ(cloud->velocity, drift);
  EXPECT_TRUE(GeneratorUntouched());
}

// Six values are drawn per puff: bearing, spread, size, alpha, life and tint. Swapping two of them
// would shift the values that follow.
TEST_F(SmokeCloudTest, APuffTakesItsDrawsInTheDocumentedOrder) {
  constexpr float R = 4.0f, k = 1.5f;
  const D3DXVECTOR3 drift(0.5f, 0.25f, -1.0f);
  const double c = 0.3;
  // Progress through the cloud's life, from 0 at its start to 1 at 0.6 s; the four values below
  // depend on it.
  const float h = 0.5f;  // 0.3 / 0.6
  // The ring grows linearly from the start radius of 1 to R, here 1 + 3 * 0.5 = 2.5.
  const float q = 1.0f + (R - 1.0f) * h;
  // The outward speed follows a quarter circle from R down to 0.3 R; at half way it is about 0.906
  // * 4 = 3.62.
  const float v = (0.3f + 0.7f * std::sqrt(1.0f - h * h)) * R;
  // The pull back to the centre and the lift both end at R / 4, but the lift comes much later: at
  // half way they are about 0.354 and 0.0625.
  const float p = 0.25f * R * std::pow(h, 1.5f);
  const float g = 0.25f * R * std::pow(h, 4.0f);
  float a, size, f;
  std::uint32_t alpha;
  double life;
  {
    Replay draw;
    a = kTurn * draw.U();
    const float spread = 0.6f + 0.4f * draw.U();
    size = (0.2f + 0.1f * draw.U()) * spread * (1.2f * R + 0.25f * q) * k;
    // The factor runs from 0.8 up to 1.2. The cap at 255 does not matter for a base of 160, but it
    // would for bases above 212.
    alpha = static_cast<std::uint32_t>(std::min(255.0f, std::trunc(160.0f * (0.8f + 0.4f * draw.U()))));
    life = 0.7 + 0.2 * draw.U();
    f = 0.5f + 0.3f * draw.U();
  }
  auto* cloud = new CSmoke(kAt, R, kGrey, &drift, 0.012, k, 1.0f);
  cloud->flags |= tovrane::EffectStarted;
  cloud->clock = c;
  // The mark is the 25th interval of 0.012; the one before it, at 0.288, lies ahead of this
  // frame's start at 0.295, so a single puff is made.
  cloud->Update(0.005);  // crosses the mark at 0.3
  const std::vector<CBillboard*> puffs = Particles(2);
  ASSERT_EQ(puffs.size(), 1u);
  const CBillboard& puff = *puffs[0];
  EXPECT_EQ(TextureOf(&puff), "smoke");
  EXPECT_DOUBLE_EQ(puff.life, life);
  const D3DXVECTOR3 at = kAt + D3DXVECTOR3(std::cos(a) * q, 0.0f, std::sin(a) * q);
  EXPECT_FLOAT_EQ(puff.start.position.x, at.x);
  EXPECT_FLOAT_EQ(puff.start.position.z, at.z);
  EXPECT_EQ(puff.start.position.y, kAt.y);
  EXPECT_EQ(puff.start.half_size, D3DXVECTOR2(size, size));
  EXPECT_EQ(puff.start.color, (alpha << 24) | 0x00F0E0D0u);
  EXPECT_EQ(puff.position_channel.function, &ef::ChannelBallistic3);
  EXPECT_EQ(puff.position_channel.param.easing, &tovrane::EaseLinear);
  // The throw points outwards along the puff's bearing, and the cloud's drift is added to it.
  EXPECT_FLOAT_EQ(puff.position_channel.x1[0], std::cos(a) * v + drift.x);
  EXPECT_FLOAT_EQ(puff.position_channel.x1[1], drift.y);
  EXPECT_FLOAT_EQ(puff.position_channel.x1[2], std::sin(a) * v + drift.z);
  // The minus sign turns this term against the throw, back towards the centre.
  EXPECT_FLOAT_EQ(puff.position_channel.x2[0], -std::cos(a) * p);
  EXPECT_FLOAT_EQ(puff.position_channel.x2[1], g);
  EXPECT_FLOAT_EQ(puff.position_channel.x2[2], -std::sin(a) * p);
  EXPECT_EQ(puff.half_size_channel.function, &ef::ChannelLerp2);
  EXPECT_EQ(puff.half_size_channel.param.easing, &tovrane::EaseLinear);
  EXPECT_FLOAT_EQ(puff.half_size_channel.x1[0], 2.0f * size);
  EXPECT_EQ(puff.alpha_channel.function, &ef::ChannelEnvelope);
  EXPECT_FLOAT_EQ(puff.alpha_channel.x1[0], 0.15f);
  EXPECT_FLOAT_EQ(puff.alpha_channel.x2[0], 0.7f);
  EXPECT_EQ(puff.color_channel.function, &ef::ChannelLerp4);
  EXPECT_EQ(puff.color_channel.param.easing, &tovrane::EaseSquare);
  EXPECT_FLOAT_EQ(puff.color_channel.x1[0], 0xF0 / 255.0f * f);
  EXPECT_FLOAT_EQ(puff.color_channel.x1[1], 0xE0 / 255.0f * f);
  EXPECT_FLOAT_EQ(puff.color_channel.x1[2], 0xD0 / 255.0f * f);
  // The tint f darkens the three colours only; the fourth value stays at the cloud's base alpha,
  // without the puff's random factor.
  EXPECT_FLOAT_EQ(puff.color_channel.x1[3], 0xA0 / 255.0f);
  EXPECT_EQ(puff.depth_test, 1);
}

// A start radius of 0 puts the first puff almost at the centre. At 0.012 the progress is 0.02, so
// the radius is 0.08 and the speed about 3.9994, which the limits below allow for.
TEST_F(SmokeCloudTest, TheRingSwellsFromTheCentreToItsRadiusWhileThePuffsSlowFrom4To1Point2) {
  auto* cloud = new CSmoke(kAt, 4.0f, kGrey, nullptr, 0.012, 1.0f, 0.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.012);  // the first mark
  const std::vector<CBillboard*> first = Particles(2);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_LT(Horizontal(first[0]->start.position - kAt), 0.09f);
  EXPECT_NEAR(Horizontal(D3DXVECTOR3(first[0]->position_channel.x1)), 4.0f, 0.002f);
  tovrane::UpdateAllEffects(0.59 - 0.012);
  EXPECT_TRUE(Alive(cloud));
  const std::size_t before = Particles(2).size();
  // The clock goes from 0.59 to 0.61, crossing the 50th mark at 0.6 but not the next at 0.612. The
  // cloud emits that last puff in the same update that ends it.
  tovrane::UpdateAllEffects(0.02);  // past 0.6: the mark at 0.6 and the end
  EXPECT_FALSE(Alive(cloud));
  const std::vector<CBillboard*> all = Particles(2);
  // An increase of exactly one relies on no earlier puff having expired; their lives are at least
  // 0.7 s.
  ASSERT_EQ(all.size(), before + 1);
  const CBillboard& last = *all.back();
  EXPECT_NEAR(Horizontal(last.start.position - kAt), 4.0f, 1e-5f);
  EXPECT_NEAR(Horizontal(D3DXVECTOR3(last.position_channel.x1)), 1.2f, 1e-5f);
  EXPECT_NEAR(Horizontal(D3DXVECTOR3(last.position_channel.x2)), 1.0f, 1e-5f);  // pulled in by R / 4
  EXPECT_FLOAT_EQ(last.position_channel.x2[1], 1.0f);                            // lifted by R / 4
}

// The lowest alpha is 160 * 0.8 = 128. The factor stays just below 1.2, so the product stays below
// 192 and is cut to 191. The tiny interval gives 0.5 / 0.0005 = 1000 puffs, enough to meet both
// ends, and none has expired yet.
TEST_F(SmokeCloudTest, ABaseAlphaOf0xA0GivesPuffAlphasFrom128To191) {
  new CSmoke(kAt, 4.0f, kGrey, nullptr, 0.0005, 1.0f, 0.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.5);
  const std::vector<CBillboard*> puffs = Particles(2);
  ASSERT_EQ(puffs.size(), 1000u);
  EXPECT_EQ(StartAlphas(puffs), std::make_pair(128u, 191u));
}

// An interval of 0 means no emission at all, not an endless number of marks, and the cloud still
// ends at 0.6 s.
TEST_F(SmokeCloudTest, WithoutAnIntervalACloudEmitsNothingForSixTenths) {
  auto* cloud = new CSmoke(kAt, 4.0f, kGrey, nullptr, 0.0, 1.0f, 0.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.5);
  EXPECT_TRUE(Alive(cloud));
  tovrane::UpdateAllEffects(0.1);
  EXPECT_FALSE(Alive(cloud));
  EXPECT_TRUE(Particles(2).empty());
  EXPECT_TRUE(GeneratorUntouched());
}

TEST_F(SmokeCloudTest, ACloudStartedAtTwoTenthsEmitsNothingAtFirstAndEndsAfterFourTenths) {
  ef::MakeSmoke_580(kAt, kGrey, 4.0f);
  // The cloud is fetched from the effect table, where it must be the sole entry.
  const auto& entries = tovrane::EffectTable::Instance().entries;
  ASSERT_EQ(entries.size(), 1u);
  auto* cloud = dynamic_cast<CSmoke*>(entries[0]);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->position, kAt);
  EXPECT_DOUBLE_EQ(cloud->interval, 0.012);
  EXPECT_FLOAT_EQ(cloud->final_radius, 4.0f);
  EXPECT_FLOAT_EQ(cloud->start_radius, 0.0f);
  EXPECT_FLOAT_EQ(cloud->size_factor, 1.0f);
  EXPECT_FALSE(cloud->has_velocity);
  tovrane::UpdateAllEffects(0.0);
  // The marks before 0.2 are not made up for: the first update starts from the preset clock and
  // leaves the layer empty.
  EXPECT_TRUE(Particles(2).empty());
  EXPECT_DOUBLE_EQ(cloud->clock, 0.2);
  // Brings the clock to 0.5; the 0.1 that follows reaches 0.6, so the cloud lasts 0.4 s in all.
  tovrane::UpdateAllEffects(0.3);
  EXPECT_TRUE(Alive(cloud));
  EXPECT_FALSE(Particles(2).empty());
  tovrane::UpdateAllEffects(0.1);
  EXPECT_FALSE(Alive(cloud));
}

// The radius of 2 raises the centre by 0.5. No update is run, so the clock is read just as it was
// preset.
TEST_F(SmokeCloudTest, TheLandingCloudSitsAQuarterOfItsRadiusUpAndDriftsFromItsStartClock) {
  const D3DXVECTOR3 drift(0.0f, 0.0f, 2.0f);
  EXPECT_TRUE(ef::MakeSmoke_140(kAt, kGrey, 2.0f, &drift, -0.25));
  const auto& entries = tovrane::EffectTable::Instance().entries;
  ASSERT_EQ(entries.size(), 1u);
  const auto* cloud = dynamic_cast<const CSmoke*>(entries[0]);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->position, kAt + D3DXVECTOR3(0.0f, 0.5f, 0.0f));
  EXPECT_DOUBLE_EQ(cloud->interval, 0.015);
  EXPECT_FLOAT_EQ(cloud->final_radius, 2.0f);
  EXPECT_EQ(cloud->colour, kGrey);
  EXPECT_TRUE(cloud->has_velocity);
  EXPECT_EQ(cloud->velocity, drift);
  EXPECT_DOUBLE_EQ(cloud->clock, -0.25);
}

TEST_F(SmokeCloudTest, TheSmokeBallStartsDarkAlternatesAndLivesTwoThirdsOfASecondAtSpeed1Point5) {
  // The first group's draws: direction, distance, size, the raw alpha, the rise, then the trio's.
  D3DXVECTOR3 offset;
  float size;
  std::uint32_t alpha;
  D3DXVECTOR3 first_throw;
  float first_puff;
  {
    Replay draw;
    const D3DXVECTOR3 d = draw.Direction();
    // The distance from the centre lies between 1 and 4.
    offset = (4.0f - 3.0f * draw.U()) * d;
    size = 1.5f + 1.5f * draw.U();
    // Taken straight from the generator between the Replay's draws, so it has to stay in this
    // place. The remainder gives 70 to 139, the range checked for the nine puffs below.
    alpha = 70u + xorshift128_next() % 70u;
    // The drift leads back towards the ball's axis at half the offset and upwards at 3 to 5.
    const D3DXVECTOR3 drift(-0.5f * offset.x, 3.0f + 2.0f * draw.U(), -0.5f * offset.z);
    const float bearing = kTurn * draw.U();
    first_puff = (0.4f + 0.2f * draw.U()) * size;
    // This draw and the next are thrown away, but they must be made for the speed to come from the
    // right place in the sequence.
    draw.U();  // the puff's rotation
    draw.R();  // its life
    const float speed = (1.5f + draw.U()) * size;
    first_throw = D3DXVECTOR3(std::cos(bearing) * speed, 0.0f, std::sin(bearing) * speed) + drift;
  }
  auto* ball = new CSmokeBall(kAt, 1.5);
  EXPECT_EQ(ball->resources.textures.size(), 1u);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Particles(2).empty());
  // At speed 1.5 the marks are 0.0133 s apart, so 0.045 s passes three of them and stops short of
  // the fourth at 0.0533. Three puffs each make nine.
  tovrane::UpdateAllEffects(0.045);  // three marks of 0.02 / 1.5 s
  const std::vector<CBillboard*> puffs = Particles(2);
  ASSERT_EQ(puffs.size(), 9u);
  const D3DCOLOR rgb[3] = {0x00B4B4B4u, 0x00F0F0F0u, 0x00B4B4B4u};
  for (std::size_t i = 0; i < puffs.size(); ++i) {
    // Dividing the index by three gives the group, so the puffs must be listed in the order they
    // were made: dark, light, dark.
    EXPECT_EQ(puffs[i]->start.color & 0x00FFFFFFu, rgb[i / 3]) << i;
    EXPECT_GE(puffs[i]->start.color >> 24, 70u) << i;
    EXPECT_LT(puffs[i]->start.color >> 24, 140u) << i;
    EXPECT_EQ(TextureOf(puffs[i]), "smoke_00");
  }
  EXPECT_EQ(puffs[0]->start.color, (alpha << 24) | 0x00B4B4B4u);
  const D3DXVECTOR3 at = kAt + offset;
  EXPECT_FLOAT_EQ(puffs[0]->start.position.x, at.x);
  EXPECT_FLOAT_EQ(puffs[0]->start.position.y, at.y);
  EXPECT_FLOAT_EQ(puffs[0]->start.position.z, at.z);
  EXPECT_FLOAT_EQ(puffs[0]->start.half_size.x, first_puff);
  EXPECT_FLOAT_EQ(puffs[0]->position_channel.x1[0], first_throw.x);
  EXPECT_FLOAT_EQ(puffs[0]->position_channel.x1[1], first_throw.y);
  EXPECT_FLOAT_EQ(puffs[0]->position_channel.x1[2], first_throw.z);
  EXPECT_LE(puffs[0]->life, 1.2 / 1.5);  // the trio's lives shortened by the speed
  // The clock reaches 0.66, then 0.67, on either side of the end at 1 / 1.5 = 0.667 s.
  tovrane::UpdateAllEffects(0.615);
  EXPECT_TRUE(Alive(ball));  // 0.66 s
  tovrane::UpdateAllEffects(0.01);
  EXPECT_FALSE(Alive(ball));  // 0.67 s
}

}  // namespace smoke_cloud_test

// The upper hits from a known generator state: what id 131 makes at once and in which order, the
// column of sparkle bursts whose x counts both the clock and the ticks (six bursts at 60 frames a
// second, several in one long frame), the streaks mirrored by the facing sign, the documented
// order of a ball's and a streak's draws, the sparkle burst's life, and the larger hit of ids 609
// and 659 rising straight up in its colours.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/classes/hits/upper_hits.h"
#include "effect/factory/effect_factory.h"

namespace upper_hits_test {

using tovrane::CBillboard;
using tovrane::CEffect;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kSpot(1.0f, 2.0f, 3.0f);
// 60 frames a second, rounded up: with exactly 1 / 60 the clock summed in doubles falls just
// short of some multiples of 0.05 and 0.01, and a tick then comes a frame late or is lost.
constexpr double kFrame = 0.0166667;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

EffectRequest Request(const std::int32_t id, const float scale, const float d) {
  EffectRequest request;
  request.id = id;
  request.position = kSpot;
  request.scale = scale;
  request.param.x = d;
  return request;
}

bool Registered(const CEffect& effect) { return (effect.flags & tovrane::EffectRegistered) != 0; }

// A sparkle burst the column sent: x read back from its place up the column.
struct Burst {
  float size;
  D3DXVECTOR3 point;
  D3DCOLOR colour;
};

class UpperHitsTest : public UpperHitTest {
 protected:
  // The bursts made in the last frame: they have not run their first update yet.
  static std::vector<Burst> NewBursts() {
    std::vector<Burst> bursts;
    for (const ef::CTwinkleBom* burst : Live<ef::CTwinkleBom>()) {
      if (burst->started == 0) bursts.push_back({burst->size, burst->position, burst->colour});
    }
    return bursts;
  }

  // The streaks ("spark_ball") the layer-5 manager holds, in spawn order.
  static std::vector<CBillboard*> Streaks() {
    std::vector<CBillboard*> streaks;
    for (CBillboard* particle : Particles(5)) {
      if (TextureOf(particle) == "spark_ball") streaks.push_back(particle);
    }
    return streaks;
  }

  // The streaks' angles for a hit of id 131 (rising, 20 degrees) or 133 (falling, 140 degrees) in
  // its first tenth of a second.
  static std::vector<float> StreakAngles(const std::int32_t id, const float d) {
    tovrane::CreateEffectById(Request(id, 1.0f, d));
    for (int frame = 0; frame < 6; ++frame) tovrane::UpdateAllEffects(kFrame);
    std::vector<float> angles;
    for (const CBillboard* streak : Streaks()) angles.push_back(streak->start.angle);
    return angles;
  }
};

TEST_F(UpperHitsTest, Id131MakesItsRingAndBallsThenPlaysItsSoundsInOrder) {
  CEffect* const made = tovrane::CreateEffectById(Request(131, 2.0f, 1.0f));
  auto* const hit = dynamic_cast<ef::CUpperHitEx*>(made);
  ASSERT_NE(hit, nullptr);  // handed back, and still the table's
  EXPECT_TRUE(Registered(*hit));
  EXPECT_EQ(hit->layer, 16);
  EXPECT_EQ(hit->rising, 1);
  EXPECT_EQ(hit->orange, 1);
  EXPECT_FLOAT_EQ(hit->d, 1.0f);

  const std::vector<CBillboard*> held = Particles(5);
  ASSERT_EQ(held.size(), 1u + ef::HitBallCount);
  EXPECT_EQ(TextureOf(held[0]), "circle_11");
  EXPECT_EQ(held[0]->start.color, 0xC8C86432u);
  EXPECT_DOUBLE_EQ(held[0]->life, 0.7);
  EXPECT_FLOAT_EQ(held[0]->half_size_channel.x1[0], 6.0f);  // 3 S
  for (std::size_t i = 1; i < held.size(); ++i) {
    EXPECT_EQ(TextureOf(held[i]), "ball_02");
    EXPECT_EQ(held[i]->start.color & 0x00FFFFFFu, 0x00C86432u);
    EXPECT_GE(held[i]->start.color >> 24, 140u);
    EXPECT_LE(held[i]->start.color >> 24, 254u);
    EXPECT_EQ(held[i]->depth_test, 1);
    EXPECT_FLOAT_EQ(held[i]->position_channel.x2[1], -7.5f);  // -15 q, q = S / 4
  }

  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef073", "ef060", "ef061", "ef064", "ef933"}));
}

// At 60 frames a second the k-th burst (from 0) has x = 0.1 (2k + 1) - 2 dt: x grows with the
// clock and again with the tick counter, so the column ends on its sixth burst, at about 0.3 s.
TEST_F(UpperHitsTest, TheColumnCountsBothClockAndTicksAndEndsOnItsSixthBurst) {
  constexpr float kSize = 2.0f;
  auto* const hit = dynamic_cast<ef::CUpperHitEx*>(tovrane::CreateEffectById(Request(131, kSize, 1.0f)));
  ASSERT_NE(hit, nullptr);
  hit->flags |= tovrane::EffectOwnedElsewhere;  // so it can be read once the table lets go
  std::vector<float> xs;
  int frame = 0;
  while (Registered(*hit) && frame < 60) {
    ++frame;
    tovrane::UpdateAllEffects(kFrame);
    const double before = hit->clock - kFrame;
    for (const Burst& burst : NewBursts()) {
      const auto k = static_cast<double>(xs.size());
      const float x = static_cast<float>(2.0 * (before + 0.05 * k));
      EXPECT_NEAR(x, 0.1 * (2.0 * k + 1.0) - 2.0 * kFrame, 1e-5) << "burst " << k;
      EXPECT_FLOAT_EQ(burst.size, 0.75f * kSize + (0.35f * kSize - 0.75f * kSize) * x);
      EXPECT_FLOAT_EQ(burst.point.x, kSpot.x + 1.0f * kSize * 0.55f * x);
      EXPECT_FLOAT_EQ(burst.point.y, kSpot.y + 1.5f * kSize * std::sqrt(x));
      EXPECT_EQ(burst.colour, 0x80C84146u);
      xs.push_back(x);
    }
  }
  EXPECT_EQ(xs.size(), 6u);
  EXPECT_FALSE(Registered(*hit));
  EXPECT_NEAR(hit->clock, 0.3, kFrame);
  EXPECT_GE(xs.back(), 1.0f);
  delete hit;
}

TEST_F(UpperHitsTest, OneLongFrameSendsSeveralBurstsAndStopsAtTheFirstThatReachesTheTop) {
  auto* const hit = new ef::CUpperHitEx(1.0f, 1.0f, &kSpot, 0, 1, 1);
  hit->flags |= tovrane::EffectOwnedElsewhere;
  tovrane::UpdateAllEffects(0.2);  // its first update: no time yet
  EXPECT_TRUE(NewBursts().empty());
  tovrane::UpdateAllEffects(0.2);  // x = 0, 0.1, 0.2, 0.3
  std::vector<float> sizes;
  for (const Burst& burst : NewBursts()) sizes.push_back(burst.size);
  EXPECT_EQ(sizes, (std::vector<float>{0.75f, 0.75f - 0.4f * 0.1f, 0.75f - 0.4f * 0.2f, 0.75f - 0.4f * 0.3f}));
  EXPECT_TRUE(Registered(*hit));
  tovrane::UpdateAllEffects(0.2);  // x = 0.8, 0.9, 1.0: the fourth tick of the frame is not sent
  sizes.clear();
  for (const Burst& burst : NewBursts()) sizes.push_back(burst.size);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_FLOAT_EQ(sizes[0], 0.75f - 0.4f * 0.8f);
  EXPECT_FLOAT_EQ(sizes[2], 0.35f);
  EXPECT_FALSE(Registered(*hit));
  delete hit;
}

TEST_F(UpperHitsTest, AMirroredHitSpraysItsStreaksAboutTheMirroredAngle) {
  for (const auto& [id, centre] : {std::pair{131, 20.0f}, std::pair{133, 140.0f}}) {
    global_xorshift128() = kSeed;
    const std::vector<float> right = StreakAngles(id, 1.0f);
    ResetEffectRuntime();
    global_xorshift128() = kSeed;
    const std::vector<float> left = StreakAngles(id, -1.0f);
    ResetEffectRuntime();
    ASSERT_EQ(right.size(), 8u) << id;  // one per 0.01 s of the clock
    ASSERT_EQ(left.size(), right.size()) << id;
    for (std::size_t i = 0; i < right.size(); ++i) {
      EXPECT_NEAR(right[i], centre * kDegree, 36.0f * kDegree + 1e-5f) << id;
      EXPECT_NEAR(left[i], -centre * kDegree, 36.0f * kDegree + 1e-5f) << id;
      EXPECT_NEAR(right[i] - left[i], 2.0f * centre * kDegree, 1e-5f) << id;  // the same draws
    }
  }
}

// The first ball's draws from the known state: its start angle and radius, its size, a raw draw
// for its alpha, two draws for its life, the direction's elevation and azimuth, kappa, mu and w;
// then, in the first frame with time, the first streak's: its life (two), c, its length and
// thickness, a raw draw for its alpha, one for its side, and its pivot travel.
TEST_F(UpperHitsTest, ABallAndAStreakDrawInTheDocumentedOrder) {
  constexpr float kSize = 2.0f;
  constexpr float q = 0.25f * kSize;
  new ef::CUpperHitEx(-1.0f, kSize, &kSpot, 0, 1, 1);  // the table's
  const xorshift128_t after_constructor = global_xorshift128();
  {
    Replay replay;
    const float around = replay.U() * kTurn;
    const float out = replay.U() * 0.5f * kSize;
    const float size = (0.15f + 0.35f * replay.U()) * q;
    const std::uint32_t alpha = 140u + xorshift128_next() % 115u;
    const double life = ef::RandomBetween(0.8, 1.2);
    const float elevation = random_float({0.0f, kTurn});
    const float azimuth = random_float({0.0f, kTurn});
    const D3DXVECTOR3 n(std::cos(azimuth) * std::cos(elevation), std::sin(elevation),
                        std::sin(azimuth) * std::cos(elevation));
    const float kappa = 1.8f - 1.4f * replay.U();
    const float mu = (1.0f + replay.U()) * q;
    const float w = 7.0f + 7.0f * replay.U();
    const CBillboard& ball = *Particles(5)[1];
    EXPECT_FLOAT_EQ(ball.start.position.x, kSpot.x + std::cos(around) * out);
    EXPECT_FLOAT_EQ(ball.start.position.z, kSpot.z + std::sin(around) * out);
    EXPECT_FLOAT_EQ(ball.start.half_size.x, size);
    EXPECT_EQ(ball.start.color >> 24, alpha);
    EXPECT_DOUBLE_EQ(ball.life, life);
    EXPECT_FLOAT_EQ(ball.position_channel.x1[0], (kSize * -1.0f * 0.7f + kappa * n.x * mu) * q);
    EXPECT_FLOAT_EQ(ball.position_channel.x1[1], (w * q + kappa * n.y) * q);
    EXPECT_FLOAT_EQ(ball.position_channel.x1[2], kappa * n.z * mu * q);
  }
  global_xorshift128() = after_constructor;
  tovrane::UpdateAllEffects(kFrame);  // the first update: no time
  ASSERT_TRUE(Streaks().empty());
  const xorshift128_t before_streak = global_xorshift128();
  tovrane::UpdateAllEffects(kFrame);  // one 0.01 s tick; the hit is first in the table
  const std::vector<CBillboard*> streaks = Streaks();
  ASSERT_EQ(streaks.size(), 1u);
  global_xorshift128() = before_streak;
  const double life = ef::RandomBetween(0.4, 0.5);
  float c = random_float({0.0f, 1.0f});
  c *= c;
  const float f = 1.0f - (1.0f - 0.6f) * c;
  const float length = (1.6f + (2.6f - 1.6f) * random_float({0.0f, 1.0f})) * 1.6f * (0.35f * kSize) * f;
  const float thickness = (0.018f * random_float({0.0f, 1.0f}) + 0.002f) * length;
  const std::uint32_t alpha = 160u + xorshift128_next() % 80u;
  const float side = (xorshift128_next() & 1u) != 0 ? -1.0f : 1.0f;
  const float travel = 2.7f + 0.5f * random_float({0.0f, 1.0f});
  const CBillboard& streak = *streaks[0];
  EXPECT_DOUBLE_EQ(streak.life, life);
  EXPECT_FLOAT_EQ(streak.half_size_channel.x1[0], thickness);
  EXPECT_FLOAT_EQ(streak.half_size_channel.x1[1], length);
  EXPECT_EQ(streak.start.color, (alpha << 24) | 0x00C84146u);
  EXPECT_FLOAT_EQ(streak.start.angle, 20.0f * kDegree * -1.0f + side * (std::numbers::pi_v<float> / 5.0f * c));
  EXPECT_FLOAT_EQ(streak.anchor_channel.x1[1], travel);
  EXPECT_EQ(TextureOf(&streak), "spark_ball");
}

TEST_F(UpperHitsTest, ASparkleBurstWithoutLifeFlashesTwiceAndEndsAtItsFirstUpdate) {
  new ef::CTwinkleBom(1.0f, &kSpot, 0x80C84146u, 1.1f, 0.0);
  tovrane::UpdateAllEffects(kFrame);
  const std::vector<CBillboard*> held = Particles(5);
  ASSERT_EQ(held.size(), 2u);
  for (const CBillboard* flash : held) {
    EXPECT_EQ(TextureOf(flash), "explo_00");
    EXPECT_FLOAT_EQ(flash->start.half_size.x, 0.5f);
    EXPECT_EQ(flash->depth_test, 0);
  }
  EXPECT_TRUE(Live<ef::CTwinkleBom>().empty());
}

// Life 1: sparks on the 0.15 s ticks from 0.6 s on, 20 a tick; the burst ends once its clock
// reaches 0.9 s, its particles living on.
TEST_F(UpperHitsTest, ASparkleBurstSparksFromSixTenthsOfItsLifeAndEndsAtNineTenths) {
  new ef::CTwinkleBom(2.0f, &kSpot, 0x80C84146u, 3.0f, 1.0);
  const auto sparks = [] {
    int count = 0;
    for (const CBillboard* particle : Particles(5)) count += TextureOf(particle) == "ball_02" ? 1 : 0;
    return count;
  };
  tovrane::UpdateAllEffects(0.25);  // first update: the two flashes
  EXPECT_EQ(Particles(5).size(), 2u);
  tovrane::UpdateAllEffects(0.25);
  tovrane::UpdateAllEffects(0.25);  // clock 0.5: ticks passed, but before 0.6
  EXPECT_EQ(sparks(), 0);
  tovrane::UpdateAllEffects(0.25);  // clock 0.75: the ticks at 0.6 and 0.75
  EXPECT_EQ(sparks(), 40);
  EXPECT_EQ(Live<ef::CTwinkleBom>().size(), 1u);
  for (const CBillboard* spark : Particles(5)) {
    if (TextureOf(spark) != "ball_02") continue;
    EXPECT_DOUBLE_EQ(spark->life, 0.6);
    const D3DXVECTOR3 from = spark->start.position - kSpot;
    const D3DXVECTOR3 to = D3DXVECTOR3(spark->position_channel.x1[0], spark->position_channel.x1[1],
                                       spark->position_channel.x1[2]) - kSpot;
    EXPECT_LE(D3DXVec3Length(&from), 0.5f * 3.0f + 1e-5f);
    EXPECT_NEAR(D3DXVec3Length(&to), 1.8f * D3DXVec3Length(&from), 1e-4f);
  }
  tovrane::UpdateAllEffects(0.25);  // clock 1.0: one more tick, then the end
  EXPECT_EQ(sparks(), 60);
  EXPECT_TRUE(Live<ef::CTwinkleBom>().empty());
  EXPECT_EQ(Particles(5).size(), 62u);
}

struct LargerHitCase {
  std::int32_t id;
  bool blue;
  D3DCOLOR ring;
  D3DCOLOR bursts;
};

class LargerHitTest : public UpperHitsTest, public ::testing::WithParamInterface<LargerHitCase> {};

TEST_P(LargerHitTest, RisesStraightUpInItsColourSet) {
  const LargerHitCase& param = GetParam();
  constexpr float kSize = 1.5f;
  EXPECT_EQ(tovrane::CreateEffectById(Request(param.id, kSize, 1.0f)), nullptr);
  const std::vector<ef::CUpperHitEx2*> hits = Live<ef::CUpperHitEx2>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->blue, param.blue ? 1 : 0);
  bool ring_found = false;
  for (const CBillboard* particle : Particles(5)) {
    if (TextureOf(particle) == "circle_11" && particle->start.color == param.ring) {
      ring_found = true;
      EXPECT_FLOAT_EQ(particle->half_size_channel.x1[0], 10.0f * kSize);
    }
  }
  EXPECT_TRUE(ring_found);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef073", "ef060", "ef061", "ef803", "ef064", "ef077"}));
  int bursts = 0;
  for (int frame = 0; frame < 60 && !Live<ef::CUpperHitEx2>().empty(); ++frame) {
    tovrane::UpdateAllEffects(kFrame);
    for (const Burst& burst : NewBursts()) {
      const float x = (1.5f * kSize - burst.size) / (0.8f * kSize);
      EXPECT_FLOAT_EQ(burst.point.x, kSpot.x);
      EXPECT_FLOAT_EQ(burst.point.z, kSpot.z);
      EXPECT_NEAR(burst.point.y, kSpot.y + 3.0f * kSize * x, 1e-4f);
      EXPECT_EQ(burst.colour, param.bursts);
      ++bursts;
    }
  }
  EXPECT_EQ(bursts, 6);
  EXPECT_TRUE(Live<ef::CUpperHitEx2>().empty());
}

INSTANTIATE_TEST_SUITE_P(Ids, LargerHitTest,
                         ::testing::Values(LargerHitCase{609, false, 0xC8C86432u, 0x80C84146u},
                                           LargerHitCase{659, true, 0xC86464C8u, 0x804641C8u}),
                         [](const auto& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace upper_hits_test

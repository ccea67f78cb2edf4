// The bursts from a known generator state: per family the particle count, textures, layers,
// lives and start clocks, and the first two particles' channel targets against the documented
// draws replayed from that state; the bursts that draw nothing leave the generator alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/particles/bursts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_fixture.h"

namespace bursts_test {

using tovrane::CBillboard;
using tovrane::CPrimitive;
namespace ef = tovrane::efEffect;

// Three different coordinates, so that a swapped or dropped axis shows up in the expected
// positions.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

// Most cases first replay the burst's random draws into a list of expected particles, then spawn
// the burst and compare. The replay must make the same draws in the same order as the burst,
// because one draw more or less shifts every value after it. Properties that don't depend on
// chance are checked on all the particles, the drawn ones on the first two. The cases index
// Particles() in spawn order.
class BurstsTest : public SpawnerTest {
 protected:
  // Keeps order and duplicates, so a comparison also pins down which piece was spawned when.
  static std::vector<std::string> Textures(const std::vector<CBillboard*>& particles) {
    std::vector<std::string> names;
    for (const CBillboard* particle : particles) names.push_back(TextureOf(particle));
    return names;
  }
  // Reads three consecutive floats, so it takes a channel's array as well as the address of a
  // vector's x.
  static void ExpectVector(const float* got, const D3DXVECTOR3& want, const char* what) {
    EXPECT_FLOAT_EQ(got[0], want.x) << what;
    EXPECT_FLOAT_EQ(got[1], want.y) << what;
    EXPECT_FLOAT_EQ(got[2], want.z) << what;
  }
  // Every particle on layer 5 with the depth test off.
  static void ExpectLayerFiveNoDepth(const std::vector<CBillboard*>& particles) {
    for (const CBillboard* particle : particles) {
      EXPECT_EQ(particle->layer, 5);
      EXPECT_EQ(particle->depth_test, 0);
    }
  }
  // The function and the easing are compared by address; the envelope keeps its rise in x1[0] and
  // its fall in x2[0].
  static void ExpectEnvelope(const CBillboard& particle, const float rise, const float fall) {
    EXPECT_EQ(particle.alpha_channel.function, &ef::ChannelEnvelope);
    EXPECT_EQ(particle.alpha_channel.param.easing, &tovrane::EaseLinear);
    EXPECT_FLOAT_EQ(particle.alpha_channel.x1[0], rise);
    EXPECT_FLOAT_EQ(particle.alpha_channel.x2[0], fall);
  }
};

// The ball spray at size 1 (k 1.5, falling at 3) and 5 (k 4.5, falling at 33).
struct SprayCase {
  float size;
  float k;
  float fall;
};

class BallSprayTest : public BurstsTest, public ::testing::WithParamInterface<SprayCase> {};

// All sixteen balls share colour, easing, fall and envelope; life, width and throw differ from
// ball to ball and are compared with the replay for the first two.
TEST_P(BallSprayTest, ThrowsSixteenBallsUpAndLetsThemFall) {
  const SprayCase& c = GetParam();
  struct Ball {
    double life;
    float across;
    D3DXVECTOR3 velocity;
  };
  std::vector<Ball> expected;
  {
    Replay draw;
    for (int i = 0; i < 2; ++i) {
      // Each draw gets its own statement because C++ leaves the order of the operands of a product
      // open, and the order of the draws is what is being tested.
      const double life = 0.25 + 0.1 * draw.R();
      const float across = (0.05f + 0.07f * draw.U()) * c.k;
      const float speed = (0.6f + 0.6f * draw.U()) * c.size * 3.0f;
      const D3DXVECTOR3 d = draw.Direction();
      // The lift is added to y after the direction is scaled, so it doesn't depend on the drawn
      // speed: 3 at size 1 and 15 at size 5.
      expected.push_back({life, across, {speed * d.x, speed * d.y + 3.0f * c.size, speed * d.z}});
    }
  }
  ef::SpawnBallSpray(kAt, 0xC0FF8040u, c.size);
  const std::vector<CBillboard*> balls = Particles();
  ASSERT_EQ(balls.size(), 16u);
  ExpectLayerFiveNoDepth(balls);
  for (const CBillboard* ball : balls) {
    EXPECT_EQ(TextureOf(ball), "ball_03");
    EXPECT_EQ(ball->clock, 0.0);  // no delay
    EXPECT_EQ(ball->start.color, 0xC0FF8040u);
    EXPECT_EQ(ball->position_channel.function, &ef::ChannelBallistic3);
    EXPECT_EQ(ball->position_channel.param.easing, &tovrane::EaseSquareRoot);
    ExpectVector(ball->position_channel.x2, {0.0f, -c.fall, 0.0f}, "fall");
    ExpectEnvelope(*ball, 0.2f, 0.8f);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(balls[i]->life, expected[i].life) << i;
    // Both half sizes come from a single draw, which keeps the balls round.
    EXPECT_FLOAT_EQ(balls[i]->start.half_size.x, expected[i].across) << i;
    EXPECT_FLOAT_EQ(balls[i]->start.half_size.y, expected[i].across) << i;
    ExpectVector(balls[i]->position_channel.x1, expected[i].velocity, "throw");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BallSprayTest,
                         ::testing::Values(SprayCase{1.0f, 1.5f, 3.0f}, SprayCase{5.0f, 4.5f, 33.0f}));

// The draws follow the order of the ball spray with other constants: at size 2 the lift is 3.6 and
// the fall 20. The burst then adds a shine burst, whose three particles must come after the balls
// in the list.
TEST_F(BurstsTest, TheBallRingDrawsItsDirectionsElevationFirstThenShines) {
  struct Ball {
    double life;
    float across;
    D3DXVECTOR3 velocity;
  };
  std::vector<Ball> expected;
  constexpr float s = 2.0f;
  {
    Replay draw;
    for (int i = 0; i < 2; ++i) {
      const double life = 0.35 + 0.15 * draw.R();
      const float across = 0.2f + 0.3f * draw.U();
      const float speed = (0.6f + 0.6f * draw.U()) * s * 2.5f;
      const D3DXVECTOR3 d = draw.Direction();
      expected.push_back({life, across, {speed * d.x, speed * d.y + 1.8f * s, speed * d.z}});
    }
  }
  // The 0.25 is a delay. It becomes a start clock of -0.25 on the balls and is passed on to the
  // shine burst as well, so all nineteen particles wait equally long.
  ef::SpawnBallRing(kAt, 0xC8C86432u, s, 0.25);
  const std::vector<CBillboard*> particles = Particles();
  ASSERT_EQ(particles.size(), 19u);  // 16 balls, then the three of the shine burst
  ExpectLayerFiveNoDepth(particles);
  const std::vector<std::string> names = Textures(particles);
  EXPECT_EQ(std::count(names.begin(), names.begin() + 16, "ball_03"), 16);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 16, names.end()),
            (std::vector<std::string>{"shine_00", "shine_00", "ball_03"}));
  for (const CBillboard* particle : particles) EXPECT_DOUBLE_EQ(particle->clock, -0.25);
  for (int i = 0; i < 16; ++i) {
    ExpectVector(particles[i]->position_channel.x2, {0.0f, -20.0f, 0.0f}, "fall");
    ExpectEnvelope(*particles[i], 0.2f, 0.8f);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(particles[i]->life, expected[i].life) << i;
    EXPECT_FLOAT_EQ(particles[i]->start.half_size.x, expected[i].across) << i;
    ExpectVector(particles[i]->position_channel.x1, expected[i].velocity, "throw");
  }
  // The shine burst: 0x00C86432 turning to 0x00C83232 over 0.2 s.
  EXPECT_EQ(particles[16]->start.color, 0xC8C86432u);
  EXPECT_DOUBLE_EQ(particles[16]->life, 0.2);
  EXPECT_FLOAT_EQ(particles[16]->color_channel.x1[1], 0x32 / 255.0f);
}

// The three colours differ only in alpha and must give identical particles.
TEST_F(BurstsTest, TheShineBurstIgnoresItsColoursAlpha) {
  for (const D3DCOLOR colour : {0xFF112233u, 0x00112233u, 0x80112233u}) {
    // Empties the table between rounds; otherwise Particles() would also return the shines of the
    // earlier colours and the count of 3 would fail.
    tovrane::efEffect::test::ResetEffectTable();
    ef::SpawnShineBurst(kAt, colour, 2.0f, 0x40FF0000u, 0.5, 0.1);
    const std::vector<CBillboard*> shines = Particles();
    ASSERT_EQ(shines.size(), 3u);
    ExpectLayerFiveNoDepth(shines);
    EXPECT_EQ(Textures(shines), (std::vector<std::string>{"shine_00", "shine_00", "ball_03"}));
    // These replace the alpha of the colour passed in: the first shine starts as 0xC8112233
    // whichever colour was given.
    const std::uint32_t alphas[] = {200, 100, 240};
    // For a size of 2, that is 0.6, 1.4 and 0.4 times the size.
    const float sizes[] = {1.2f, 2.8f, 0.8f};
    const float rotations[] = {0.0f, 0.1f, 0.0f};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(shines[i]->start.color, alphas[i] << 24 | 0x112233u) << colour;
      EXPECT_FLOAT_EQ(shines[i]->start.half_size.x, sizes[i]);
      EXPECT_FLOAT_EQ(shines[i]->start.half_size.y, sizes[i]);
      EXPECT_FLOAT_EQ(shines[i]->start.angle, rotations[i]);
      EXPECT_DOUBLE_EQ(shines[i]->life, 0.5);
      EXPECT_DOUBLE_EQ(shines[i]->clock, -0.1);
      EXPECT_EQ(shines[i]->color_channel.function, &ef::ChannelLerp4);
      // Channel colours are stored as red, green, blue, alpha in the range 0 to 1, unlike the
      // packed word, which has alpha in its top byte.
      EXPECT_FLOAT_EQ(shines[i]->color_channel.x1[0], 1.0f);  // to 0x40FF0000: red, green, blue, alpha
      EXPECT_FLOAT_EQ(shines[i]->color_channel.x1[1], 0.0f);
      EXPECT_FLOAT_EQ(shines[i]->color_channel.x1[3], 0x40 / 255.0f);
      EXPECT_EQ(shines[i]->half_size_channel.function, &ef::ChannelNone);
      EXPECT_EQ(shines[i]->alpha_channel.function, &ef::ChannelNone);
    }
  }
  EXPECT_TRUE(GeneratorUntouched());
}

// The ball scatter with a stretch of 0.5 (y stays 1) and of 3 (y = 1.6), with and without the flag.
struct ScatterCase {
  float stretch;
  float y;
  bool extra;
};

class BallScatterTest : public BurstsTest, public ::testing::WithParamInterface<ScatterCase> {};

// The pieces are checked by index: 0 is the streak in the first colour, 1 to 3 are the glows, and
// 4 and 5 exist only with the flag. No piece uses a random draw.
TEST_P(BallScatterTest, StretchesItsGlows) {
  const ScatterCase& c = GetParam();
  constexpr float s = 2.0f;
  const CBillboard* last = ef::SpawnBallScatter(kAt, 0xFF102030u, s, 0.5f, 0xC8405060u, c.stretch, c.extra, 0.1);
  const std::vector<CBillboard*> pieces = Particles();
  ASSERT_EQ(pieces.size(), c.extra ? 6u : 4u);
  // The burst hands back the piece spawned last: the third glow without the flag, the second extra
  // streak with it.
  EXPECT_EQ(last, pieces.back());
  ExpectLayerFiveNoDepth(pieces);
  std::vector<std::string> textures = {"ball_03", "ball_02", "ball_02", "hit1"};
  if (c.extra) textures.insert(textures.end(), {"hit2", "hit2"});
  EXPECT_EQ(Textures(pieces), textures);
  for (const CBillboard* piece : pieces) {
    EXPECT_DOUBLE_EQ(piece->life, 0.2);
    EXPECT_FLOAT_EQ(piece->start.angle, 0.5f);
  }
  // The streak in the first colour: (0.3 s x, 0) to (0, 5 s), in by a tenth.
  EXPECT_EQ(pieces[0]->start.color, 0xFF102030u);
  // At stretch 3 the streak starts 1.8 wide and narrows to 0 while it grows to a length of 10.
  EXPECT_FLOAT_EQ(pieces[0]->start.half_size.x, 0.3f * s * c.stretch);
  EXPECT_FLOAT_EQ(pieces[0]->half_size_channel.x1[0], 0.0f);
  EXPECT_FLOAT_EQ(pieces[0]->half_size_channel.x1[1], 5.0f * s);
  ExpectEnvelope(*pieces[0], 0.1f, 0.7f);
  EXPECT_DOUBLE_EQ(pieces[0]->clock, -0.1);
  // The glows in the second colour: 0 x 0 to (f s y, f s x) by the square root.
  const float factors[] = {0.4f, 0.9f, 1.2f};
  for (int i = 0; i < 3; ++i) {
    const CBillboard& glow = *pieces[1 + i];
    EXPECT_EQ(glow.start.color, 0xC8405060u);
    EXPECT_FLOAT_EQ(glow.start.half_size.x, 0.0f);
    EXPECT_EQ(glow.half_size_channel.param.easing, &tovrane::EaseSquareRoot);
    // Stretch lengthens the second half size in full but widens the first only by y: the last glow
    // at stretch 3 ends at 3.84 x 7.2.
    EXPECT_FLOAT_EQ(glow.half_size_channel.x1[0], factors[i] * s * c.y) << i;
    EXPECT_FLOAT_EQ(glow.half_size_channel.x1[1], factors[i] * s * c.stretch) << i;
    ExpectEnvelope(glow, 0.0f, 0.7f);
  }
  if (c.extra) {
    for (int i = 0; i < 2; ++i) {
      const CBillboard& streak = *pieces[4 + i];
      // Half of 0xC8 (200) is 0x64 (100); the colour bytes stay as they were.
      EXPECT_EQ(streak.start.color, 0x64405060u);  // the second colour at half its alpha
      EXPECT_FLOAT_EQ(streak.start.anchor.y, 2.5f + 0.5f * i);
      EXPECT_FLOAT_EQ(streak.half_size_channel.x1[0], 0.3f * s * c.stretch / 3.0f);
      EXPECT_FLOAT_EQ(streak.half_size_channel.x1[1], 1.5f * s);
      // The second streak starts 0.05 s after the first: clocks of -0.1 and -0.15.
      EXPECT_DOUBLE_EQ(streak.clock, -(0.1 + 0.05 * i));
    }
  }
  EXPECT_TRUE(GeneratorUntouched());
}

INSTANTIATE_TEST_SUITE_P(Stretches, BallScatterTest,
                         ::testing::Values(ScatterCase{0.5f, 1.0f, false}, ScatterCase{3.0f, 1.6f, false},
                                           ScatterCase{3.0f, 1.6f, true}));

// The streak rings: flat (sin a, 0, cos a) or upright (sin a, cos a, 0).
class HitStreaksTest : public BurstsTest, public ::testing::WithParamInterface<bool> {};

// Both spawners make the same draws, so one replay serves the two cases; only the plane in which
// the angle is turned into an axis differs.
TEST_P(HitStreaksTest, FlyOutAlongTheirAngleFacingTheCamera) {
  const bool flat = GetParam();
  constexpr float s = 2.0f, k = 1.5f;
  constexpr double life = 0.8, delay = 0.1;
  struct Streak {
    float a, r, e;
    double clock;
  };
  std::vector<Streak> expected;
  {
    Replay draw;
    for (int i = 0; i < 2; ++i) {
      Streak streak{};
      // The angle is drawn first and the start clock last; these statements can't be reordered
      // without changing every expected value.
      streak.a = kTurn * draw.U();
      streak.r = (0.8f + 0.4f * draw.U()) * s;
      // The negative sign puts the target on the far side of the centre from the axis.
      streak.e = -(1.2f + 0.6f * draw.U()) * s;
      streak.clock = -(delay + 0.05 * life * draw.R());
      expected.push_back(streak);
    }
  }
  if (flat) {
    ef::SpawnHitPrimitives(kAt, 0xFFFFFFFFu, s, 5, k, life, delay);
  } else {
    ef::SpawnHitRing(kAt, 0xFFFFFFFFu, s, 5, k, life, delay);
  }
  const std::vector<CBillboard*> streaks = Particles();
  ASSERT_EQ(streaks.size(), 5u);
  ExpectLayerFiveNoDepth(streaks);
  for (const CBillboard* streak : streaks) {
    EXPECT_EQ(TextureOf(streak), "hit2");
    // A streak lives for 0.35 of the burst's life, here 0.28 s, while the spread of its start
    // clock is scaled by the full life.
    EXPECT_DOUBLE_EQ(streak->life, 0.35 * life);
    ExpectEnvelope(*streak, 0.0f, 0.7f);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The cast is unchecked. It holds only because this burst makes CPrimitive particles, whose
    // direction, align and face_camera are read below.
    const auto& streak = static_cast<const CPrimitive&>(*streaks[i]);
    const Streak& want = expected[i];
    const D3DXVECTOR3 axis = flat ? D3DXVECTOR3(std::sin(want.a), 0.0f, std::cos(want.a))
                                  : D3DXVECTOR3(std::sin(want.a), std::cos(want.a), 0.0f);
    EXPECT_FLOAT_EQ(streak.start.angle, want.a);
    EXPECT_FLOAT_EQ(streak.start.half_size.x, 0.21f * want.r * k);
    EXPECT_FLOAT_EQ(streak.start.half_size.y, 0.0f);
    // The width shrinks to a third, from 0.21 to 0.07, while the length grows from 0 to the drawn
    // value.
    EXPECT_FLOAT_EQ(streak.half_size_channel.x1[0], 0.07f * want.r * k);
    EXPECT_FLOAT_EQ(streak.half_size_channel.x1[1], want.r);
    ExpectVector(streak.position_channel.x1, kAt + want.e * axis, "target");
    ExpectVector(&streak.direction.x, axis, "axis");
    // The streak is aligned to its direction and turned to the camera as well, so both flags are
    // expected together.
    EXPECT_EQ(streak.align, 1);
    EXPECT_EQ(streak.face_camera, 1);
    EXPECT_DOUBLE_EQ(streak.clock, want.clock);
  }
}

INSTANTIATE_TEST_SUITE_P(Planes, HitStreaksTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Flat" : "Upright"; });

// The flash (12 "hit2" streaks) and the ball burst (n "ball_03" balls, half as wide, 1.7 times as long).
struct FlashCase {
  bool balls;
  std::size_t count;
  std::string texture;
  float width_factor;
  float length_factor;
};

class FlashTest : public BurstsTest, public ::testing::WithParamInterface<FlashCase> {};

// The two bursts share their sequence of draws and differ in count, texture and proportions, so
// the replay only has to apply the factors of the case.
TEST_P(FlashTest, FlyAlongRandomDirections) {
  const FlashCase& c = GetParam();
  constexpr float s = 2.0f, k = 3.0f;
  constexpr double life = 0.6, delay = 0.2;
  struct Streak {
    float a, w, h, e;
    D3DXVECTOR3 d;
    double clock;
  };
  std::vector<Streak> expected;
  {
    Replay draw;
    for (int i = 0; i < 2; ++i) {
      Streak streak{};
      streak.a = kTurn * draw.U();
      // Width follows the first size and length the second, so with 2 and 3 here an exchange of
      // the two arguments would be noticed.
      streak.w = (1.4f + 0.7f * draw.U()) * s * c.width_factor;
      streak.h = (0.4f + 0.2f * draw.U()) * k * c.length_factor;
      streak.e = -(1.2f + 0.6f * draw.U()) * k;
      // The direction is drawn between the distance and the start clock; moving it would shift the
      // clock and all later streaks.
      streak.d = draw.Direction();
      streak.clock = -(delay + 0.05 * life * draw.R());
      expected.push_back(streak);
    }
  }
  if (c.balls) {
    ef::SpawnBallBurst(kAt, 0xFFFFFFFFu, s, k, static_cast<std::int32_t>(c.count), life, delay);
  } else {
    // The flash takes no count: its twelve streaks are fixed.
    ef::SpawnHitFlash(kAt, 0xFFFFFFFFu, s, k, life, delay);
  }
  const std::vector<CBillboard*> streaks = Particles();
  ASSERT_EQ(streaks.size(), c.count);
  ExpectLayerFiveNoDepth(streaks);
  for (const CBillboard* streak : streaks) {
    EXPECT_EQ(TextureOf(streak), c.texture);
    EXPECT_DOUBLE_EQ(streak->life, 0.35 * life);
    ExpectEnvelope(*streak, 0.0f, 0.8f);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& streak = static_cast<const CPrimitive&>(*streaks[i]);
    const Streak& want = expected[i];
    EXPECT_FLOAT_EQ(streak.start.angle, want.a);
    EXPECT_FLOAT_EQ(streak.start.half_size.x, want.w);
    // As with the streak rings, the width ends at a third of its start.
    EXPECT_FLOAT_EQ(streak.half_size_channel.x1[0], want.w / 3.0f);
    EXPECT_FLOAT_EQ(streak.half_size_channel.x1[1], want.h);
    ExpectVector(streak.position_channel.x1, kAt + want.e * want.d, "target");
    ExpectVector(&streak.direction.x, want.d, "axis");
    EXPECT_EQ(streak.align, 1);
    EXPECT_EQ(streak.face_camera, 1);
    EXPECT_DOUBLE_EQ(streak.clock, want.clock);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlashTest,
                         ::testing::Values(FlashCase{false, 12, "hit2", 1.0f, 1.0f},
                                           FlashCase{true, 5, "ball_03", 0.5f, 1.7f}),
                         [](const ::testing::TestParamInfo<FlashCase>& info) {
                           return info.param.balls ? "BallBurst" : "HitFlash";
                         });

// A negative count is treated like 0. The generator check matters as much as the empty list: a
// draw made before the count is looked at would change all the effects that follow.
TEST_F(BurstsTest, ACountOfNoneSpawnsNothingAndDrawsNothing) {
  for (const std::int32_t count : {0, -3}) {
    ef::SpawnHitPrimitives(kAt, 0xFFFFFFFFu, 2.0f, count, 1.0f, 0.5, 0.0);
    ef::SpawnHitRing(kAt, 0xFFFFFFFFu, 2.0f, count, 1.0f, 0.5, 0.0);
    ef::SpawnBallBurst(kAt, 0xFFFFFFFFu, 2.0f, 1.0f, count, 0.5, 0.0);
  }
  EXPECT_TRUE(Particles().empty());
  EXPECT_TRUE(GeneratorUntouched());
}

// The null result refers to the rings only. Two shine bursts of three particles are still spawned,
// at 1.5 and 2 times the size, so the first shines of each have half sizes of 1.8 and 2.4.
TEST_F(BurstsTest, ACircleWaveOfNoneShinesTwiceAndHandsBackNone) {
  EXPECT_EQ(ef::SpawnCircleWave(kAt, 0xC8FFFFFFu, 2.0f, 0, 1.0f, 0.0), nullptr);
  const std::vector<CBillboard*> shines = Particles();
  ASSERT_EQ(shines.size(), 6u);
  EXPECT_FLOAT_EQ(shines[0]->start.half_size.x, 0.6f * 1.5f * 2.0f);
  EXPECT_FLOAT_EQ(shines[3]->start.half_size.x, 0.6f * 2.0f * 2.0f);
  EXPECT_TRUE(GeneratorUntouched());
}

// Six shines come first, followed by two rings for each of the two textures, which makes ten. The
// result is the last ring.
TEST_F(BurstsTest, ACircleWaveStaggersItsRingsAtHalfAlpha) {
  const CBillboard* last = ef::SpawnCircleWave(kAt, 0xC8FFFFFFu, 2.0f, 2, 1.5f, 0.1);
  const std::vector<CBillboard*> particles = Particles();
  ASSERT_EQ(particles.size(), 10u);
  EXPECT_EQ(last, particles.back());
  const std::vector<std::string> names = Textures(particles);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 6, names.end()),
            (std::vector<std::string>{"circle_11", "circle_11", "circle_30", "circle_30"}));
  const float sizes[] = {3.0f, 3.0f, 5.6f, 5.6f};
  for (int i = 0; i < 4; ++i) {
    // Skips the six shines; the rings follow grouped by texture, not alternating.
    const CBillboard& ring = *particles[6 + i];
    // The alpha is halved from 0xC8 (200) to 0x64 (100).
    EXPECT_EQ(ring.start.color, 0x64FFFFFFu);
    EXPECT_DOUBLE_EQ(ring.life, 0.3);
    EXPECT_FLOAT_EQ(ring.half_size_channel.x1[0], sizes[i]);
    // The stagger restarts with each texture, so the clocks run -0.1, -0.15, -0.1, -0.15.
    EXPECT_DOUBLE_EQ(ring.clock, -(0.1 + 0.05 * (i % 2)));
  }
  EXPECT_TRUE(GeneratorUntouched());
}

}  // namespace bursts_test

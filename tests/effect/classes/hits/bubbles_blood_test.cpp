// The poison bubbles from a known generator state (ten a tick, the end at 1 s, the reach by the
// size, the turn onto the direction), the blood splashes and splat, the blue swirl, and the
// cut-in start of ids 406 and 607 in group 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/hits/bubbles_blood.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/particle_kinds.h"

namespace bubbles_blood_test {

using tovrane::CBillboard;
using tovrane::efEffect::CBubblePoison;
namespace ef = tovrane::efEffect;

// Checks effects by reading the live objects they leave behind rather than anything drawn. A test
// starts an effect directly or through CreateEffectById, moves time on with UpdateAllEffects where
// timing matters, then reads particles by layer, sounds and fields. Expected random values come
// from putting the generator back to kSeed and comparing or repeating the draws, so a change in
// the number or order of draws inside an effect breaks those tests. Many particles are picked by
// index, which makes their creation order part of what is checked.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
constexpr D3DCOLOR kGreen = 0xC832C832u;

class BubblesBloodTest : public UpperHitTest {
 protected:
  // How far the bubble flies: its position channel's end from the source.
  static float Reach(const CBillboard* bubble) {
    const D3DXVECTOR3 to(bubble->position_channel.x1[0], bubble->position_channel.x1[1], bubble->position_channel.x1[2]);
    const D3DXVECTOR3 out = to - kAt;
    return D3DXVec3Length(&out);
  }
  // Compares pointers and does not read through the argument, so it can be asked about an effect
  // that has already ended.
  static bool Alive(const CBubblePoison* bubbles) {
    const auto live = Live<CBubblePoison>();
    return std::find(live.begin(), live.end(), bubbles) != live.end();
  }
};

TEST_F(BubblesBloodTest, TenBubblesATickUntilOneSecond) {
  auto* const bubbles = new CBubblePoison(2.0f, kAt, D3DXVECTOR3(0.0f, 0.0f, 1.0f), kGreen);
  // The sounds are checked before any update, so starting the effect must play them itself.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef807z", "ef703", "ef061"}));
  EXPECT_EQ(bubbles->layer, 16);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Particles(2).empty());
  // With a tick every 0.1 s, 0.15 s lies between the first and the second, so rounding cannot
  // change the count.
  tovrane::UpdateAllEffects(0.15);  // one tick
  const std::vector<CBillboard*> first = Particles(2);
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(TextureOf(first[0]), "bubble_00");
  EXPECT_EQ(first[0]->start.color, kGreen);
  EXPECT_DOUBLE_EQ(first[0]->life, 0.7);
  EXPECT_EQ(first[0]->depth_test, 0);
  EXPECT_EQ(dynamic_cast<tovrane::CBBSprite*>(first[0])->sheet.frame_count, 4u);
  tovrane::UpdateAllEffects(0.2);  // 0.35 s: two more ticks
  // At 0.35 s the first ten are still younger than their life of 0.7 s, so none has gone and three
  // ticks give 30.
  EXPECT_EQ(Particles(2).size(), 30u);
  // 0.99 s and then 1.01 s bracket the end. The bubbles are not counted here, because those of the
  // first tick have outlived their 0.7 s.
  tovrane::UpdateAllEffects(0.64);  // 0.99 s
  EXPECT_TRUE(Alive(bubbles));
  tovrane::UpdateAllEffects(0.02);
  EXPECT_FALSE(Alive(bubbles));
}

TEST_F(BubblesBloodTest, TheSizeSetsOnlyHowFarTheBubblesFly) {
  struct Bubble {
    D3DXVECTOR2 half_size;
    float reach;
  };
  // The first tick's bubbles of a blowing of that size, from the known state.
  const auto first_tick = [](const float size) {
    // Particles(2) returns the whole layer, so bubbles of the previous run would be counted with
    // the new ones.
    tovrane::ClearAllEffects();
    // Both sizes must start from the same state; otherwise bubble i of one run has other draws
    // than bubble i of the other and cannot be compared with it.
    global_xorshift128() = kSeed;
    new CBubblePoison(size, kAt, D3DXVECTOR3(0.0f, 1.0f, 0.0f), kGreen);
    tovrane::UpdateAllEffects(0.0);
    tovrane::UpdateAllEffects(0.1);
    std::vector<Bubble> bubbles;
    // Copies the numbers out instead of keeping pointers, since the next call clears the effects
    // these bubbles belong to.
    for (const CBillboard* bubble : Particles(2)) bubbles.push_back({bubble->start.half_size, Reach(bubble)});
    return bubbles;
  };
  const std::vector<Bubble> small = first_tick(1.0f);
  const std::vector<Bubble> large = first_tick(4.0f);
  ASSERT_EQ(small.size(), 10u);
  ASSERT_EQ(large.size(), 10u);
  for (std::size_t i = 0; i < large.size(); ++i) {
    // Exact equality holds because the half size comes from the same draw in both runs and the
    // size must not enter into it.
    EXPECT_EQ(large[i].half_size, small[i].half_size) << i;
    EXPECT_GE(large[i].half_size.x, 0.6f) << i;
    EXPECT_LT(large[i].half_size.x, 1.0f) << i;
    // A bubble that flies 0.5 at size 1 must fly 2.0 at size 4. The tolerance covers float
    // rounding in the multiplied offsets.
    EXPECT_NEAR(large[i].reach, 4.0f * small[i].reach, 1e-4f) << i;
  }
}

// One direction with a second vector to follow through the turn. Many rotations take +y onto the
// same direction and differ only in their roll about it; the turned spread pins that roll down.
struct TurnCase {
  D3DXVECTOR3 direction;
  D3DXVECTOR3 spread;    // (cos a, 0, sin a)
  D3DXVECTOR3 expected;  // the spread turned
};

class BubbleTurnTest : public BubblesBloodTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(BubbleTurnTest, TurnsUpOntoTheDirection) {
  const TurnCase& c = GetParam();
  const D3DXMATRIX turn = ef::TurnUpOnto(c.direction);
  D3DXVECTOR3 up;
  const D3DXVECTOR3 y(0.0f, 1.0f, 0.0f);
  // TransformCoord also applies the matrix's translation, so this fails as well if the turn moves
  // points instead of only rotating them.
  D3DXVec3TransformCoord(&up, &y, &turn);
  EXPECT_NEAR(up.x, c.direction.x, 1e-5f);
  EXPECT_NEAR(up.y, c.direction.y, 1e-5f);
  EXPECT_NEAR(up.z, c.direction.z, 1e-5f);
  D3DXVECTOR3 spread;
  D3DXVec3TransformCoord(&spread, &c.spread, &turn);
  EXPECT_NEAR(spread.x, c.expected.x, 1e-5f);
  EXPECT_NEAR(spread.y, c.expected.y, 1e-5f);
  EXPECT_NEAR(spread.z, c.expected.z, 1e-5f);
}

// Straight down is the special case: +y and its opposite have no cross product to serve as an
// axis, so the test fixes the x axis, which takes z from 0.8 to -0.8. In the last case the quarter
// turn from +y to +z is about x, so a spread along x stays put.
INSTANTIATE_TEST_SUITE_P(
    Directions, BubbleTurnTest,
    ::testing::Values(TurnCase{{0.0f, 1.0f, 0.0f}, {0.6f, 0.0f, 0.8f}, {0.6f, 0.0f, 0.8f}},    // straight up: unturned
                      TurnCase{{0.0f, -1.0f, 0.0f}, {0.6f, 0.0f, 0.8f}, {0.6f, 0.0f, -0.8f}},  // down: pi about x
                      TurnCase{{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}));

TEST_F(BubblesBloodTest, Id578BlowsAlongTheParametersBearing) {
  tovrane::EffectRequest request;
  request.id = 579;
  request.position = kAt;
  request.scale = 3.0f;
  request.param.x = 1.0f;
  // The call returns null although it starts an effect, so the bubbles have to be fetched from the
  // live list.
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const auto bubbles = Live<CBubblePoison>();
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0]->colour, 0xC8C86432u);
  EXPECT_FLOAT_EQ(bubbles[0]->size, 3.0f);
  // The bearing is in radians from +z toward +x: 0 would give +z, and 1.0 gives x of about 0.84
  // and z of about 0.54.
  EXPECT_NEAR(bubbles[0]->direction.x, std::sin(1.0f), 1e-6f);
  EXPECT_NEAR(bubbles[0]->direction.z, std::cos(1.0f), 1e-6f);
}

TEST_F(BubblesBloodTest, TheBloodSplashSpraysTwentyFourLateSplashesAndOneLargeAtOnce) {
  ef::MakeParticles_26(kAt, 3.0f);  // b = 1
  const std::vector<CBillboard*> splashes = Particles(2);
  ASSERT_EQ(splashes.size(), 25u);
  // Goes back to the state the splashes were made from. The loop must then draw in the same order
  // as the effect: direction, distance, size. One draw more or less would shift every later
  // splash.
  global_xorshift128() = kSeed;
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(TextureOf(splashes[i]), "blood_00");
    // A negative clock is the wait before the start: 0.28 s for the first splash, 0.74 s for the
    // one at index 23.
    EXPECT_NEAR(splashes[i]->clock, -(0.28 + 0.02 * static_cast<double>(i)), 1e-12) << i;
    D3DXVECTOR3 e;
    ef::RandomDir3(&e);
    // The square root moves splashes outward: a draw of 0.25 gives half the full 3.8, and half of
    // all draws land beyond about 2.7.
    const float distance = std::sqrt(random_float({0.0f, 1.0f})) * 3.8f;
    const float sigma = random_float({0.5f, 1.0f});
    const D3DXVECTOR3 expected = kAt + e * distance;
    EXPECT_EQ(splashes[i]->start.position, expected) << i;
    EXPECT_EQ(splashes[i]->start.half_size, D3DXVECTOR2(sigma, sigma)) << i;
    EXPECT_FLOAT_EQ(splashes[i]->half_size_channel.x1[0], 2.0f * sigma) << i;
  }
  // The large splash is created last but has no wait, so it shows before the 24 small ones.
  EXPECT_EQ(splashes[24]->clock, 0.0);
  EXPECT_EQ(splashes[24]->start.position, kAt);
  EXPECT_FLOAT_EQ(splashes[24]->start.half_size.x, 2.8f);
  EXPECT_FLOAT_EQ(splashes[24]->half_size_channel.x1[0], 5.6f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef098", "sb022", "sb023"}));
}

TEST_F(BubblesBloodTest, Ids26And514SizeTheSplashByAThirdOrTheWholeScale) {
  WritePng("bmp/effect/blood_01.png", 8, 8);
  tovrane::EffectRequest request;
  request.position = kAt;
  request.scale = 9.0f;
  request.id = 26;
  tovrane::CreateEffectById(request);
  request.id = 514;
  tovrane::CreateEffectById(request);
  request.id = 467;
  tovrane::CreateEffectById(request);
  const std::vector<CBillboard*> splashes = Particles(2);
  // Two full splashes of 25 and a single one from id 467. The large ones are therefore at 24 and
  // 49, and the single one at 50.
  ASSERT_EQ(splashes.size(), 51u);
  EXPECT_FLOAT_EQ(splashes[24]->start.half_size.x, 2.8f);       // b = 9 / 3 / 3
  EXPECT_FLOAT_EQ(splashes[49]->start.half_size.x, 2.8f * 3.0f);  // b = 9 / 3
  EXPECT_EQ(TextureOf(splashes[50]), "blood_01");
  EXPECT_FLOAT_EQ(splashes[50]->start.half_size.x, 2.8f * 3.0f);
  EXPECT_FLOAT_EQ(splashes[50]->half_size_channel.x1[0], 2.0f * 2.8f * 3.0f);
}

TEST_F(BubblesBloodTest, TheBlueSwirlRaisesTwentyStrandsAndTwoGlows) {
  tovrane::EffectRequest request;
  request.id = 141;
  request.position = kAt;
  request.scale = 2.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::vector<CBillboard*> swirl = Particles(5);
  ASSERT_EQ(swirl.size(), 22u);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(TextureOf(swirl[i]), "ball_02");
    EXPECT_NEAR(swirl[i]->clock, -0.05 * static_cast<double>(i), 1e-12);
    EXPECT_EQ(swirl[i]->start.anchor, D3DXVECTOR2(0.0f, -1.0f));
    EXPECT_EQ(swirl[i]->start.position, kAt - D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    // Neighbouring strands turn opposite ways, even ones by -pi and odd ones by +pi.
    EXPECT_FLOAT_EQ(swirl[i]->angle_channel.x1[0], (i % 2 == 0 ? -1.0f : 1.0f) * std::numbers::pi_v<float>);
    EXPECT_GE(swirl[i]->life, 0.4);
    EXPECT_LT(swirl[i]->life, 0.5);
  }
  EXPECT_EQ(TextureOf(swirl[20]), "ball_03");
  // The two glows are checked on different axes: index 1 is the half height of the first, index 0
  // the half width of the second.
  EXPECT_FLOAT_EQ(swirl[20]->half_size_channel.x1[1], 10.0f);
  EXPECT_FLOAT_EQ(swirl[21]->half_size_channel.x1[0], 10.0f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef104"}));
}

struct CutInCase {
  int id;
  const char* sound;
};

class CutInStartTest : public BubblesBloodTest, public ::testing::WithParamInterface<CutInCase> {};

TEST_P(CutInStartTest, StartsTheCutInInGroupTwoAndLeavesTheSwitchClear) {
  WritePng("bmp/effect/cutin05b.png", 16, 8);
  // Set beforehand so that the clearing shows; starting from 0, a path that never touched the
  // switch would pass too.
  tovrane::core::effect_table_state().join_group_2 = 1;  // cleared, not restored
  tovrane::EffectRequest request;
  request.id = GetParam().id;
  // The fraction shows that the value is cut, not rounded: 5.9 must pick cutin05b, not a picture
  // numbered 06.
  request.SetValue(5.9f);
  request.extra = 1.0f;
  // Negative zero compares equal to zero, so a test for less than zero would miss it; the expected
  // flip of 1 needs the sign bit itself.
  request.param.x = -0.0f;  // the sign bit alone mirrors
  request.scale = 0.5f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);
  const auto cut_ins = Live<ef::CCutIn>();
  ASSERT_EQ(cut_ins.size(), 1u);
  EXPECT_EQ(cut_ins[0]->group_mask, 2u);
  EXPECT_EQ(TextureName(cut_ins[0]->main_picture), "cutin05b");
  EXPECT_EQ(cut_ins[0]->flip, 1);
  EXPECT_EQ(cut_ins[0]->main_trail_scale[0], D3DXVECTOR2(0.5f, 0.5f));
  EXPECT_EQ(Sounds().front(), GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Ids, CutInStartTest, ::testing::Values(CutInCase{406, "ef720"}, CutInCase{607, "ef70z2"}));

}  // namespace bubbles_blood_test

// The blunt hits' recipes through the effect factory: the rings and leaning streaks of ids 130
// and 132 (a mirrored lean lengthens the streaks of 132), the stones of 134, the sideways blast
// of 135, the trail of sparkle bursts of 136, and the lightning burst of 151; and every maker of
// the family found by the id table's names.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/classes/hits/smoke_test.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/classes/hits/upper_hits.h"
#include "effect/factory/effect_factory.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/models/effect_model.h"

namespace upper_hit_recipes_test {

using tovrane::CBillboard;
using tovrane::CEffect;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

// Sends one request per hit id through CreateEffectById and checks what the recipe has put down by
// the time the call returns. Effects are read from the effect table, particles from the layer 5
// manager and sounds from the fixture's list of names. No frame is run, so positions and clocks
// are the ones given at creation and the channels show only their targets. Table and particles
// pile up across requests, so a test that makes several effects and counts them must call
// ResetEffectRuntime in between.
const D3DXVECTOR3 kSpot(-2.0f, 1.0f, 4.0f);
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// The facing sign d travels in param.x. The value h is read differently by id: 151 takes it as the
// height of its bolts, 136 and 153 as the length of their trail.
EffectRequest Request(const std::int32_t id, const float scale, const float d, const float h = 0.0f) {
  EffectRequest request;
  request.id = id;
  request.position = kSpot;
  request.scale = scale;
  request.param.x = d;
  request.SetValue(h);
  return request;
}

class UpperHitRecipesTest : public UpperHitTest {
 protected:
  // Keeps the order in which Particles lists them, which the comparison by index for id 132 relies
  // on.
  static std::vector<CBillboard*> Held(const std::string& texture) {
    std::vector<CBillboard*> held;
    for (CBillboard* particle : Particles(5)) {
      if (TextureOf(particle) == texture) held.push_back(particle);
    }
    return held;
  }
  // A negative clock is a delay: an effect at -0.07 starts 0.07 s after one at 0. The tests
  // compare these lists exactly, without a tolerance.
  static std::vector<double> Clocks(const std::vector<CEffect*>& effects) {
    std::vector<double> clocks;
    for (const CEffect* effect : effects) clocks.push_back(effect->clock);
    return clocks;
  }
  // A vector of derived pointers does not convert to a vector of CEffect pointers, so the range
  // constructor converts them one by one.
  template <class Effect>
  static std::vector<CEffect*> AsEffects(const std::vector<Effect*>& effects) {
    return std::vector<CEffect*>(effects.begin(), effects.end());
  }
};

TEST_F(UpperHitRecipesTest, Id130MakesTwoRingsAndTwelveLeaningStreaks) {
  // The null result is the expected answer here, not a failure: the rings and streaks are found in
  // the table and the manager instead.
  EXPECT_EQ(tovrane::CreateEffectById(Request(130, 2.0f, 1.0f)), nullptr);
  const std::vector<tovrane::CEffectModel*> rings = Live<tovrane::CEffectModel>();
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(Clocks(AsEffects(rings)), (std::vector<double>{0.0, -0.07}));
  for (const tovrane::CEffectModel* ring : rings) {
    EXPECT_FLOAT_EQ(ring->start.position.x, kSpot.x);
    EXPECT_FLOAT_EQ(ring->start.position.y, kSpot.y + 0.3f);
    EXPECT_FLOAT_EQ(ring->start.position.z, kSpot.z);
  }
  const std::vector<CBillboard*> streaks = Held("spark_ball");
  ASSERT_EQ(streaks.size(), 12u);
  // The centre of the streaks' disc, (-0.5, 1.3, 4) for this spot. The disc lies flat, so the
  // length of the offset below is a horizontal radius.
  const D3DXVECTOR3 disc = kSpot + D3DXVECTOR3(1.5f, 0.3f, 0.0f);
  for (const CBillboard* streak : streaks) {
    EXPECT_FLOAT_EQ(streak->start.angle, 25.0f * kDegree);
    // The mask leaves out the alpha byte, so only the white of the streak is checked.
    EXPECT_EQ(streak->start.color & 0x00FFFFFFu, 0x00FFFFFFu);
    const D3DXVECTOR3 off = streak->start.position - disc;
    EXPECT_FLOAT_EQ(off.y, 0.0f);
    EXPECT_LE(D3DXVec3Length(&off), 3.0f + 1e-5f);
    EXPECT_LE(streak->clock, 0.0);
    EXPECT_GE(streak->clock, -0.2);
    EXPECT_GE(streak->life, 0.4);
    EXPECT_LT(streak->life, 0.5);
  }
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef061", "ef933"}));
}

// f = 1 - 0.4 x the lean: at -115 degrees about 1.8, at +115 about 0.2.
TEST_F(UpperHitRecipesTest, Id132LeansFurtherAndItsMirrorIsLonger) {
  // Seeding before each request gives both leans the same draws, so streak i on the right pairs
  // with streak i on the left. The numbers are copied out before the reset, which also keeps the
  // second call from counting the first call's streaks.
  const auto lengths = [](const float d) {
    global_xorshift128() = kSeed;
    tovrane::CreateEffectById(Request(132, 1.0f, d));
    std::vector<float> result;
    for (const CBillboard* streak : Held("spark_ball")) {
      EXPECT_FLOAT_EQ(streak->start.angle, d * 115.0f * kDegree);
      result.push_back(streak->half_size_channel.x1[1]);
    }
    ResetEffectRuntime();
    return result;
  };
  const std::vector<float> right = lengths(1.0f);
  const std::vector<float> left = lengths(-1.0f);
  ASSERT_EQ(right.size(), 12u);
  ASSERT_EQ(left.size(), 12u);
  const float lean = 115.0f * kDegree;
  for (std::size_t i = 0; i < right.size(); ++i) {
    // The drawn length is the same on both sides and cancels in the ratio. The lean is 115 degrees
    // = 2.007 radians, so the left streak is about 1.803 / 0.197 = 9.1 times as long.
    EXPECT_NEAR(left[i] / right[i], (1.0f + 0.4f * lean) / (1.0f - 0.4f * lean), 1e-3f);
  }
}

TEST_F(UpperHitRecipesTest, Id134FlingsTwelveStonesUp) {
  constexpr float kSize = 2.0f;
  tovrane::CreateEffectById(Request(134, kSize, 1.0f));
  const std::vector<CBillboard*> stones = Held("stone_01");
  ASSERT_EQ(stones.size(), 12u);
  for (const CBillboard* stone : stones) {
    EXPECT_EQ(stone->start.color, 0xC86464C8u);
    EXPECT_EQ(stone->start.position, kSpot);
    EXPECT_GE(stone->start.half_size.x, 0.1f * kSize);
    EXPECT_LE(stone->start.half_size.x, 0.2f * kSize);
    EXPECT_EQ(stone->position_channel.param.easing, &tovrane::EaseSquareRoot);
    // The channel's target is a place in the world, so the spot is subtracted to get the throw
    // itself.
    const D3DXVECTOR2 thrown(stone->position_channel.x1[0] - kSpot.x, stone->position_channel.x1[1] - kSpot.y);
    EXPECT_FLOAT_EQ(stone->position_channel.x1[2], kSpot.z);
    // The upward part is k (cos a + 1), which cannot be negative: a = 0 throws a stone 2 k
    // straight up, a = 180 degrees leaves it at the spot.
    EXPECT_GE(thrown.y, 0.0f);
    // (sin a, cos a + 1) k is 2 k cos(a / 2) long, k within 0.8 S and 1.2 S.
    EXPECT_LE(D3DXVec2Length(&thrown), 2.0f * 1.2f * kSize + 1e-4f);
    EXPECT_LE(stone->clock, 0.0);
    EXPECT_GE(stone->clock, -0.2);
    EXPECT_EQ(stone->depth_test, 0);
  }
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef060", "ef061", "ef803"}));
}

TEST_F(UpperHitRecipesTest, Id135ShootsStreaksSidewaysFromBehind) {
  constexpr float kSize = 6.0f;  // the streaks start 2 (S - 4) behind
  tovrane::CreateEffectById(Request(135, kSize, -1.0f, 10.0f));
  const std::vector<CBillboard*> streaks = Held("spark_ball");
  ASSERT_EQ(streaks.size(), 12u);
  for (const CBillboard* streak : streaks) {
    EXPECT_FLOAT_EQ(streak->start.angle, -std::numbers::pi_v<float> / 2.0f);
    // Behind is against the facing: with d = -1 the offset goes to +x, 2 x (6 - 4) = 4, so the
    // streaks start at x = -2 + 4 = 2. A size of 4 would make the offset zero and hide its sign.
    EXPECT_FLOAT_EQ(streak->start.position.x, kSpot.x + 4.0f);
    EXPECT_GE(streak->life, 0.3);
    EXPECT_LT(streak->life, 0.35);
    EXPECT_GE(streak->clock, -0.1);
  }
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef061", "ef933"}));
}

// The volt it hands back comes with the lightning volt's own class; until then nothing is handed.
TEST_F(UpperHitRecipesTest, Id136BelowALengthOfThreeMakesNoBurstsButItsRingsAndStreaks) {
  // One burst stands for 3 units of length, so 2.9 falls just short of the first.
  EffectRequest request = Request(136, 2.0f, 1.0f, 2.9f);
  request.start = -0.25;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  EXPECT_TRUE(Live<ef::CTwinkleBom>().empty());
  // Two pairs of rings, the second 0.15 s after the first. The request's start of -0.25 does not
  // shift them.
  EXPECT_EQ(Clocks(AsEffects(Live<tovrane::CEffectModel>())), (std::vector<double>{0.0, -0.07, -0.15, -0.22}));
  EXPECT_EQ(Held("spark_ball").size(), 12u);  // id 135's
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef061", "ef933"}));
}

TEST_F(UpperHitRecipesTest, Id153LaysATrailOfBurstsAlongTheFacingEachLater) {
  constexpr float kSize = 2.0f;
  tovrane::CreateEffectById(Request(153, kSize, -1.0f, 9.0f));
  const std::vector<ef::CTwinkleBom*> bursts = Live<ef::CTwinkleBom>();
  // A length of 9 at 3 units a burst gives three, at x = -2, -5 and -8 for this facing.
  ASSERT_EQ(bursts.size(), 3u);
  // The first clock may be a negative zero, which compares equal to 0.0.
  EXPECT_EQ(Clocks(AsEffects(bursts)), (std::vector<double>{-0.0, -0.04, -0.08}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(bursts[i]->position.x, kSpot.x - 3.0f * i);
    EXPECT_NEAR(bursts[i]->position.y, kSpot.y, 0.1f * kSize);
    EXPECT_FLOAT_EQ(bursts[i]->size, 0.2f * kSize);
    EXPECT_FLOAT_EQ(bursts[i]->spread, 0.22f * kSize);
    EXPECT_EQ(bursts[i]->colour, 0x80C86432u);
  }
}

TEST_F(UpperHitRecipesTest, AHugeLengthLaysAtMost256Bursts) {
  // 1e30 / 3 is far outside the range of an int, and converting such a float directly is undefined
  // in C++, so the limit has to apply before the conversion.
  tovrane::CreateEffectById(Request(136, 1.0f, 1.0f, 1.0e30f));
  EXPECT_EQ(Live<ef::CTwinkleBom>().size(), 256u);
  ResetEffectRuntime();
  // Comparisons with NaN are false, so an upper limit alone need not catch it. The expected result
  // is no burst at all, and the reset above keeps the first 256 out of this count.
  tovrane::CreateEffectById(Request(136, 1.0f, 1.0f, std::nanf("")));
  EXPECT_TRUE(Live<ef::CTwinkleBom>().empty());
}

TEST_F(UpperHitRecipesTest, Id151FansRaysAndBoltsUpThenRunsTheRingsAndStreaks) {
  constexpr float kSize = 2.0f;
  EffectRequest request = Request(151, kSize, 1.0f, 10.0f);
  request.extra = 0.3f;
  tovrane::CreateEffectById(request);
  const std::vector<tovrane::CLightningRun*> runs = Live<tovrane::CLightningRun>();
  ASSERT_EQ(runs.size(), 11u);
  // The common foot of rays and bolts: one size to the side and one unit nearer in z, here (0, 1,
  // 3).
  const D3DXVECTOR3 q = kSpot + D3DXVECTOR3(kSize, 0.0f, -1.0f);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const tovrane::CLightningRun& run = *runs[i];
    EXPECT_EQ(run.start, q) << i;
    // The delay comes from the float extra. 0.3f widened to double is not the double 0.3, so the
    // expected value is widened the same way.
    EXPECT_DOUBLE_EQ(run.clock, -static_cast<double>(0.3f)) << i;
    if (i < 8) {  // the rays: 4 to 6 units out, fanning up to either side
      EXPECT_EQ(run.depth_test, 0) << i;
      EXPECT_FLOAT_EQ(run.width, 0.1f * kSize) << i;
      EXPECT_EQ(run.segments, 3) << i;
      EXPECT_DOUBLE_EQ(run.life, 0.3) << i;
      // Even rays end to the left of the foot and odd ones to the right.
      EXPECT_EQ(run.end.x < q.x, i % 2 == 0) << i;
    } else {  // the bolts up to the height
      EXPECT_EQ(run.depth_test, 1) << i;
      // The height counts from the spot, so a bolt runs straight up from y = 1 to y = 11. The
      // first of the three is the thick one, and their life grows with the height: 0.02 x 10 = 0.2
      // s.
      EXPECT_EQ(run.end, D3DXVECTOR3(q.x, kSpot.y + 10.0f, q.z)) << i;
      EXPECT_FLOAT_EQ(run.width, (i == 8 ? 0.35f : 0.15f) * kSize / 2.0f) << i;
      EXPECT_EQ(run.segments, 5) << i;
      EXPECT_DOUBLE_EQ(run.life, 0.02 * 10.0f) << i;
    }
  }
  EXPECT_EQ(Live<tovrane::CEffectModel>().size(), 2u);  // id 130's rings
  // The burst's own two sounds come before the two of id 130.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef153", "ef931", "ef061", "ef933"}));
}

// The registry's first use runs the factory's install list, this family's among them.
TEST(UpperHitMakers, EveryMakerIsFoundByTheIdTablesName) {
  // Emptying the registry first keeps the result independent of tests that ran earlier in the same
  // process.
  tovrane::efEffect::test::ResetEffectMakers();
  for (const std::int32_t id : {130, 131, 132, 133, 134, 135, 136, 150, 151, 152, 153, 156}) {
    const ef::EffectIdRow* row = ef::EffectIdRowOf(id);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->maker, nullptr) << id;
    EXPECT_TRUE(ef::HasEffectMaker(row->maker)) << id << " " << row->maker;
  }
  // The larger hit is asked for by its literal name, while ids 609 and 659 are looked up as
  // compositions instead of through a maker in their row.
  EXPECT_TRUE(ef::HasEffectMaker("efEffect::CUpperHitEx2"));
  EXPECT_NE(ef::FindEffectComposition(609), nullptr);
  EXPECT_NE(ef::FindEffectComposition(659), nullptr);
}

TEST_F(UpperHitRecipesTest, NoIdOfTheFamilyShowsThePlaceholder) {
  for (const std::int32_t id : {130, 131, 132, 133, 134, 135, 136, 150, 151, 152, 153, 156, 609, 659}) {
    CEffect* const made = tovrane::CreateEffectById(Request(id, 1.0f, 1.0f, 4.0f));
    EXPECT_TRUE(Live<ef::CSmokeTest>().empty()) << id;
    // An effect handed back outside the table belongs to the caller and must be deleted here. A
    // registered one is left to ResetEffectRuntime, so deleting it too would risk freeing it
    // twice.
    if (made != nullptr && (made->flags & tovrane::EffectRegistered) == 0) delete made;
    ResetEffectRuntime();
  }
}

}  // namespace upper_hit_recipes_test

// The concentrate burst from a known generator state: nothing at the first update or with no
// interval, every interval mark of a long frame at once with the documented draws, the alphas a
// colour gives, the texture by the raw step's low bit, and the factory's two bursts of id 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/classes/elements/concentrate.h"
#include "effect/classes/elements/element_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_makers.h"

namespace concentrate_test {

using tovrane::CBillboard;
using tovrane::efEffect::CConcentrate;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
// Alpha is the top byte, 0x78 = 120; the low 24 bits are the colour that the streaks must keep
// unchanged.
constexpr D3DCOLOR kBlue = 0x786464C8u;

using ConcentrateTest = ElementEffectTest;

TEST_F(ConcentrateTest, LoadsItsTwoTexturesAndRegistersOnLayer16) {
  auto* burst = new CConcentrate(kAt, kBlue, 40.0f, 0.2f, 5, 0.15, 0.005);
  EXPECT_EQ(burst->layer, 16);
  EXPECT_EQ(burst->group_mask, 1u);
  EXPECT_EQ(burst->draw_mask, 1u);
  EXPECT_TRUE(Alive(burst));
  EXPECT_EQ(burst->resources.textures.size(), 2u);
  EXPECT_EQ(burst->position, kAt);
  EXPECT_TRUE(GeneratorUntouched());
}

TEST_F(ConcentrateTest, WithoutAnIntervalItEmitsNothingAndLivesItsDuration) {
  auto* burst = new CConcentrate(kAt, kBlue, 40.0f, 0.2f, 5, 0.15, 0.0);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.1);
  EXPECT_TRUE(Alive(burst));
  // 0.1 + 0.05 is not below 0.15 in doubles either, so the burst ends at this update and not one
  // later.
  tovrane::UpdateAllEffects(0.05);  // the clock reaches the duration
  EXPECT_FALSE(Alive(burst));
  EXPECT_TRUE(Particles().empty());
  EXPECT_TRUE(GeneratorUntouched());
}

// No time has passed at this update, so no interval mark has been crossed. That no draw is taken
// either matters to the next test, whose replay starts at the first streak.
TEST_F(ConcentrateTest, TheFirstUpdateEmitsNothing) {
  new CConcentrate(kAt, kBlue, 40.0f, 0.2f, 5, 0.15, 0.005);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Particles().empty());
  EXPECT_TRUE(GeneratorUntouched());
}

TEST_F(ConcentrateTest, ALongFrameEmitsTheStreaksOfEveryMarkAtOnceWithTheirOwnDraws) {
  struct Streak {
    double life;
    float direction;
    std::uint32_t alpha;
    float pivot;
    float width;
    float start_width;
    std::string texture;
    float length;
  };
  // The wanted streaks are worked out before the burst exists. The burst must then draw the same
  // numbers, so the replay lives in a block of its own that closes before the burst is made.
  std::vector<Streak> expected;
  {
    Replay draw;
    for (int i = 0; i < 10; ++i) {
      Streak s;
      // The order of these lines is the order of the draws. Moving, adding or dropping one shifts
      // the numbers of all that follow, in this streak and in the later ones.
      s.life = 0.5 + 0.4 * draw.U();
      s.direction = kTurn * draw.U();
      // Whole-number arithmetic: the factor is 200 to 254, so the alpha lies between 120 * 200 /
      // 255 = 94 and 120 * 254 / 255 = 119.
      s.alpha = 0x78u * (xorshift128_next() % 55u + 200u) / 255u;
      s.pivot = 1.1f + 0.7f * draw.U();
      s.width = (0.5f + 0.5f * draw.U()) * 0.2f;
      // A random share of the final width just drawn, so it has to come after it; a streak can
      // only widen.
      s.start_width = draw.U() * s.width;
      s.texture = (xorshift128_next() & 1u) == 0 ? "ball_03" : "ball_05";
      s.length = (0.5f + 0.5f * draw.U()) * 40.0f;
      expected.push_back(s);
    }
  }
  new CConcentrate(kAt, kBlue, 40.0f, 0.2f, 5, 0.15, 0.005);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.05);  // ten marks of 5 ms
  const std::vector<CBillboard*> streaks = Particles(5);
  // Stops here on a wrong count, because the loop indexes both lists by the same number.
  ASSERT_EQ(streaks.size(), expected.size());
  for (std::size_t i = 0; i < streaks.size(); ++i) {
    const CBillboard& streak = *streaks[i];
    const Streak& want = expected[i];
    EXPECT_DOUBLE_EQ(streak.life, want.life) << i;
    EXPECT_FLOAT_EQ(streak.start.angle, want.direction) << i;
    EXPECT_EQ(streak.start.color, (want.alpha << 24) | 0x006464C8u) << i;
    EXPECT_EQ(streak.start.position, kAt) << i;
    EXPECT_EQ(streak.start.anchor, D3DXVECTOR2(0.0f, want.pivot)) << i;
    EXPECT_FLOAT_EQ(streak.start.half_size.x, want.start_width) << i;
    // The streak starts with no length and grows to its full length and width by square root
    // easing, fast at first.
    EXPECT_EQ(streak.start.half_size.y, 0.0f) << i;
    EXPECT_EQ(TextureOf(&streak), want.texture) << i;
    EXPECT_EQ(streak.half_size_channel.function, &ef::ChannelLerp2);
    EXPECT_EQ(streak.half_size_channel.param.easing, &tovrane::EaseSquareRoot);
    EXPECT_FLOAT_EQ(streak.half_size_channel.x1[0], want.width) << i;
    EXPECT_FLOAT_EQ(streak.half_size_channel.x1[1], want.length) << i;
    EXPECT_EQ(streak.alpha_channel.function, &ef::ChannelEnvelope);
    // With the rise ending at 0 the streak starts at full alpha, holds it for 0.6 of its life and
    // then fades.
    EXPECT_FLOAT_EQ(streak.alpha_channel.x1[0], 0.0f);
    EXPECT_FLOAT_EQ(streak.alpha_channel.x2[0], 0.6f);
    EXPECT_EQ(streak.depth_test, 0);
    EXPECT_EQ(streak.layer, 5);
  }
  // Guards against streaks of one frame sharing a single set of draws.
  EXPECT_NE(streaks[0]->life, streaks[1]->life);
}

TEST_F(ConcentrateTest, AColourAlphaOf0x78GivesStreakAlphasFrom94To119AndBothTextures) {
  // The long duration keeps the burst running through a step of one second, which crosses 1.0 /
  // 0.001 = 1000 marks.
  new CConcentrate(kAt, kBlue, 40.0f, 0.2f, 2, 10.0, 0.001);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(1.0);
  const std::vector<CBillboard*> streaks = Particles(2);
  ASSERT_EQ(streaks.size(), 1000u);
  EXPECT_EQ(StartAlphas(streaks), std::make_pair(94u, 119u));
  int ball_05 = 0;
  for (const CBillboard* streak : streaks) ball_05 += TextureOf(streak) == "ball_05" ? 1 : 0;
  // An even split of 1000 streaks has a standard deviation of about 16, so these limits lie some
  // six deviations out and only a biased choice would miss them.
  EXPECT_GT(ball_05, 400);
  EXPECT_LT(ball_05, 600);
}

TEST_F(ConcentrateTest, EndsAtTheUpdateWhoseClockReachesTheDurationAndReleasesItsTextures) {
  auto* burst = new CConcentrate(kAt, kBlue, 40.0f, 0.2f, 5, 0.15, 0.005);
  tovrane::D3DTexture* ball = burst->resources.textures.at(0);
  // Counts the live streaks that use ball_03, so that their references can be taken off the
  // texture's count. The number changes as streaks are added, while the burst's own share does
  // not.
  const auto balls = [] {
    std::int32_t count = 0;
    for (const CBillboard* streak : Particles()) count += streak->texture == nullptr ? 0 : TextureOf(streak) == "ball_03";
    return count;
  };
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.1);
  EXPECT_TRUE(Alive(burst));
  EXPECT_EQ(Particles().size(), 20u);
  const std::int32_t references = ball->reference_count - balls();
  tovrane::UpdateAllEffects(0.05);
  EXPECT_FALSE(Alive(burst));
  // 0.15 / 0.005 = 30: the update that ends the burst still emits the marks it crossed, ten more
  // than the 20 before it.
  EXPECT_EQ(Particles().size(), 30u);  // the streaks live on
  EXPECT_EQ(ball->reference_count - balls(), references - 1);  // the burst's own reference is gone
}

TEST_F(ConcentrateTest, TheFactorysChargeMakesTwoBurstsTheSecondATenthLater) {
  ef::test::ResetEffectMakers();
  tovrane::EffectRequest request;
  request.id = 6;
  request.position = kAt;
  request.scale = 1.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  // The factory returned null although it made two effects, so they have to be looked up among the
  // live ones.
  const std::vector<CConcentrate*> bursts = EffectsOf<CConcentrate>();
  ASSERT_EQ(bursts.size(), 2u);
  for (const CConcentrate* burst : bursts) {
    EXPECT_EQ(burst->colour, kBlue);
    EXPECT_FLOAT_EQ(burst->length, 40.0f);
    EXPECT_FLOAT_EQ(burst->width, 0.2f);
    EXPECT_EQ(burst->particle_layer, 5);
    EXPECT_DOUBLE_EQ(burst->duration, 0.15);
    EXPECT_DOUBLE_EQ(burst->interval, 0.005);
    EXPECT_EQ(burst->position, kAt);
  }
  EXPECT_EQ(bursts[0]->clock, 0.0);
  // The clock starts below zero and has to run for 0.1 s before it reaches the point where the
  // first burst began.
  EXPECT_DOUBLE_EQ(bursts[1]->clock, -0.1);
  ef::test::ResetEffectMakers();
}

}  // namespace concentrate_test

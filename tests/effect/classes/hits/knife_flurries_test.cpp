// Knife skill 04 and the knife flurries through the effect factory, from a known generator state:
// the swirl of id 206 and its burst 0.15 s later, the stabs' counts and intervals by default, the
// glints' colour at three quarters of the stab colour's alpha, and the crossing stabs of id 228.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/channels/orbit_pivot_channel.h"
#include "effect/classes/hits/knife_flurries.h"
#include "effect/classes/hits/knife_skills.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/particle_kinds.h"

namespace knife_flurries_test {

using tovrane::CBillboard;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

// All three coordinates differ and none is zero, so an offset added to the wrong axis shows up in
// the position checks.
const D3DXVECTOR3 kFlurryPoint(-2.0f, 1.0f, 4.0f);
constexpr float kFlurryPi = std::numbers::pi_v<float>;
constexpr double kFlurryFrame = 1.0 / 60.0;

// Builds a request for one flurry id. The count travels as the request's value and the interval in
// its extra field. Passing 0 for both leaves the recipe to use its own, which is how the tests of
// default behaviour call it.
EffectRequest FlurryRequest(const std::int32_t id, const float scale, const float count, const float interval) {
  EffectRequest request;
  request.id = id;
  request.position = kFlurryPoint;
  request.scale = scale;
  request.SetValue(count);
  request.extra = interval;
  return request;
}

class KnifeFlurriesTest : public UpperHitTest {
 protected:
  // Counts the particles on one layer whose texture name matches exactly. The total covers
  // whatever the layer holds at that moment, so a test that makes two effects has to subtract the
  // earlier count.
  static std::size_t CountOf(const std::string& texture, const std::int32_t layer = 5) {
    std::size_t count = 0;
    for (const CBillboard* particle : Particles(layer)) count += TextureOf(particle) == texture ? 1 : 0;
    return count;
  }

  // The start clocks of the glints made so far, in table order.
  static std::vector<double> GlintClocks() {
    std::vector<double> clocks;
    for (const ef::CKnifeSkill* knife : Live<ef::CKnifeSkill>()) clocks.push_back(knife->clock);
    return clocks;
  }
};

// Follows id 206 through both of its stages. The swirl is checked straight after creation, then
// the waiting burst effect is stepped frame by frame until it leaves the table.
TEST_F(KnifeFlurriesTest, Id206ThrowsTheSwirlAndBurstsOnce015SecondsLaterEndingInThatFrame) {
  constexpr float kScale = 2.0f;
  constexpr float kAngle = 0.5f;
  EffectRequest request = FlurryRequest(206, kScale, 0.0f, 0.0f);
  // For this id the parameter's x is an angle in radians. It turns the swirl and also sets the
  // direction in which the burst is displaced.
  request.param.x = kAngle;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);

  const std::vector<CBillboard*> made = Particles(5);
  ASSERT_EQ(made.size(), 1u);
  const auto* const swirl = dynamic_cast<const tovrane::CPrimitive*>(made[0]);
  ASSERT_NE(swirl, nullptr);
  EXPECT_EQ(TextureOf(swirl), "wind_00");
  EXPECT_EQ(swirl->align, 0);
  EXPECT_DOUBLE_EQ(swirl->life, 0.3);
  EXPECT_FLOAT_EQ(swirl->start.half_size.x, 0.3f * kScale);
  EXPECT_FLOAT_EQ(swirl->start.angle, kAngle + kFlurryPi / 2.0f);
  // The end angle lies 2 pi below the start angle, so the swirl makes one full turn in the
  // negative direction during its life.
  EXPECT_FLOAT_EQ(swirl->angle_channel.x1[0], kAngle + kFlurryPi / 2.0f - 2.0f * kFlurryPi);
  EXPECT_FLOAT_EQ(swirl->start.anchor.x, kFlurryPi / 2.0f);
  EXPECT_FLOAT_EQ(swirl->start.anchor.y, 5.0f * kFlurryPi / 2.0f);
  EXPECT_EQ(swirl->anchor_channel.function, &ef::TrackOrbitPivot2);
  EXPECT_EQ(swirl->depth_test, 0);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"ef907"});

  const std::vector<ef::CKnifeSkill04*> bursts = Live<ef::CKnifeSkill04>();
  ASSERT_EQ(bursts.size(), 1u);
  ef::CKnifeSkill04* const burst = bursts[0];
  burst->flags |= tovrane::EffectOwnedElsewhere;  // read once the table lets go
  EXPECT_EQ(burst->layer, 16);
  // A negative clock is a delay: the effect is already in the table but does nothing until updates
  // have brought the clock up from -0.15 to 0.
  EXPECT_DOUBLE_EQ(burst->clock, -0.15);
  EXPECT_FLOAT_EQ(burst->size, kScale);
  // The burst sits 0.8 of the scale away from the request's point, along (sin, cos) of the angle
  // in the xz plane. With scale 2 and angle 0.5 that is 1.6 * 0.479 = 0.767 along x and 1.6 *
  // 0.878 = 1.404 along z, while y stays the same.
  EXPECT_NEAR(burst->position.x, kFlurryPoint.x + 0.8f * kScale * std::sin(kAngle), 1e-6f);
  EXPECT_FLOAT_EQ(burst->position.y, kFlurryPoint.y);
  EXPECT_NEAR(burst->position.z, kFlurryPoint.z + 0.8f * kScale * std::cos(kAngle), 1e-6f);

  double burst_time = -1.0;
  double time = 0.0;
  // The limit of 30 frames, half a second, stops the loop if the burst never ends. The flag check
  // after the loop then tells the two exits apart.
  for (int frame = 0; frame < 30 && (burst->flags & tovrane::EffectRegistered) != 0; ++frame) {
    // Checked before each update while the effect is still registered. If the burst made its
    // sparks and stayed in the table for another frame, this would fail, so it proves that the
    // effect ends in the frame in which it bursts.
    EXPECT_EQ(CountOf("ball_02"), 0u);
    tovrane::UpdateAllEffects(kFlurryFrame);
    time += kFlurryFrame;
    if (CountOf("ball_02") > 0) burst_time = time;
  }
  EXPECT_EQ((burst->flags & tovrane::EffectRegistered), 0u);
  // Nine frames of 1/60 s add up to about 0.15 s, and rounding decides whether the ninth already
  // reaches it. The window of two frames allows for that while still rejecting an early burst.
  EXPECT_GE(burst_time, 0.15);
  EXPECT_LT(burst_time, 0.15 + 2.0 * kFlurryFrame);
  EXPECT_EQ(CountOf("ball_02"), 32u);
  EXPECT_EQ(CountOf("circle_11"), 3u);
  EXPECT_EQ(CountOf("circle_04"), 2u);
  EXPECT_EQ(CountOf("circle_30"), 3u);
  // The first sound came with the swirl. The other four are added by the burst, so their order
  // after it matters here.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef907", "ef909", "ef933", "ef044", "ef703"}));
  // The flag set above leaves the object to the test once the table has dropped it, so the test
  // has to delete it.
  delete burst;
}

TEST_F(KnifeFlurriesTest, Id229WithNoCountOrIntervalMakesSixStabs006SecondsApart) {
  tovrane::CreateEffectById(FlurryRequest(229, 1.0f, 0.0f, 0.0f));
  const std::vector<double> clocks = GlintClocks();
  ASSERT_EQ(clocks.size(), 6u);
  // The stabs are all created at once and spread out only by their start clocks: 0, -0.06, -0.12
  // and so on down to -0.30 for the sixth.
  for (std::size_t i = 0; i < clocks.size(); ++i) EXPECT_NEAR(clocks[i], -0.06 * static_cast<double>(i), 1e-12);
  EXPECT_NEAR(clocks.back(), -0.3, 1e-12);  // the last 0.3 s after the first
  // Two flashes of this texture per stab, for six stabs.
  EXPECT_EQ(CountOf("hit1"), 12u);
  for (const ef::CKnifeSkill* knife : Live<ef::CKnifeSkill>()) {
    EXPECT_EQ(knife->colour, 0x786464C8u);
    EXPECT_FLOAT_EQ(knife->height, 0.7f);
    EXPECT_FLOAT_EQ(knife->length, 7.5f);
    const D3DXVECTOR3 offset = knife->position - kFlurryPoint;
    // Each stab lies on a horizontal circle of radius 1.4 around the point, raised by 0.7. The
    // direction on the circle is left unchecked and only the distance is fixed.
    EXPECT_NEAR(std::hypot(offset.x, offset.z), 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(offset.y, 0.7f);
  }
}

// One row of the table below: the id, the count and interval put in the request, and then the
// number of stabs and the seconds between them that should result.
struct CountCase {
  std::int32_t id;
  float count, interval;
  std::size_t stabs;
  double apart;
};

class FlurryCounts : public KnifeFlurriesTest, public ::testing::WithParamInterface<CountCase> {};

// The request's value truncated is the count, its extra the interval; a count or interval that is
// not above 0 (NaN included) takes the recipe's own; a huge count is bounded to a request's most
// rounds.
TEST_P(FlurryCounts, TakeTheRequestsCountAndIntervalOrTheirOwn) {
  const CountCase& c = GetParam();
  tovrane::CreateEffectById(FlurryRequest(c.id, 1.0f, c.count, c.interval));
  const std::vector<double> clocks = GlintClocks();
  // The size must be asserted before the loop, since the loop runs over the clocks that exist and
  // would pass trivially if there were none.
  ASSERT_EQ(clocks.size(), c.stabs);
  // The request carries the interval as a float.
  for (std::size_t i = 0; i < clocks.size(); ++i) EXPECT_NEAR(clocks[i], -c.apart * static_cast<double>(i), 1e-6);
}

// 3.9 truncates to 3 stabs, 0 and -1 give id 230 its own 16 stabs at 0.03 s, and both 1e9 and
// infinity stop at 256. Ids 228, 229 and 230 occur twice, so the generated test names start with
// the index, as in Case0Id246, to stay unique.
INSTANTIATE_TEST_SUITE_P(
    Ids, FlurryCounts,
    ::testing::Values(CountCase{246, 3.9f, 0.1f, 3, 0.1}, CountCase{230, 0.0f, -1.0f, 16, 0.03},
                      CountCase{378, 5.0f, 0.02f, 5, 0.02}, CountCase{229, NAN, NAN, 6, 0.06},
                      CountCase{228, -4.0f, 0.0f, 2, 0.2}, CountCase{228, 3.0f, 0.1f, 3, 0.1},
                      CountCase{229, 1e9f, 0.01f, 256, 0.01}, CountCase{230, INFINITY, 0.01f, 256, 0.01}),
    [](const auto& info) { return "Case" + std::to_string(info.index) + "Id" + std::to_string(info.param.id); });

TEST_F(KnifeFlurriesTest, Id228CrossesTwoStabsAtRightAngles02SecondsApartAtThePoint) {
  tovrane::CreateEffectById(FlurryRequest(228, 2.0f, 0.0f, 0.0f));
  const std::vector<ef::CKnifeSkill*> knives = Live<ef::CKnifeSkill>();
  ASSERT_EQ(knives.size(), 2u);
  // 45 and 135 degrees: the difference of 90 is what makes the two stabs cross at right angles.
  EXPECT_FLOAT_EQ(knives[0]->rotation, kFlurryPi / 4.0f);
  EXPECT_FLOAT_EQ(knives[1]->rotation, 3.0f * kFlurryPi / 4.0f);
  EXPECT_NEAR(knives[1]->clock - knives[0]->clock, -0.2, 1e-12);
  for (const ef::CKnifeSkill* knife : knives) {
    // Exact equality is intended, because these stabs are placed on the point itself, unlike those
    // of id 229 which are spread around it.
    EXPECT_EQ(knife->position, kFlurryPoint);
    EXPECT_EQ(knife->colour, 0x786464C8u);
    EXPECT_FLOAT_EQ(knife->length, 15.0f);
  }
}

// Both zero and a negative count must return before anything happens. The generator check matters
// as well, because a draw made for nothing would shift the random values of every later effect.
TEST_F(KnifeFlurriesTest, AFlurryOfNoStabsMakesNothingAtAll) {
  ef::MakeKnifeSkill_66(&kFlurryPoint, 0, 8.0f, 1, 0xA06464C8u, 0.03);
  ef::MakeKnifeSkill_66(&kFlurryPoint, -3, 8.0f, 1, 0xA06464C8u, 0.03);
  EXPECT_TRUE(Particles(5).empty());
  EXPECT_TRUE(Live<ef::CKnifeSkill>().empty());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(GeneratorUntouched());
}

struct GlintAlphaCase {
  D3DCOLOR colour;
  D3DCOLOR glint;
};

class FlurryGlintColours : public KnifeFlurriesTest, public ::testing::WithParamInterface<GlintAlphaCase> {};

TEST_P(FlurryGlintColours, TakeThreeQuartersOfTheStabColoursAlpha) {
  // A single stab is enough here, since the count and the interval have no part in the colour.
  ef::MakeKnifeSkill_66(&kFlurryPoint, 1, 1.0f, 1, GetParam().colour, 0.03);
  const std::vector<ef::CKnifeSkill*> knives = Live<ef::CKnifeSkill>();
  ASSERT_EQ(knives.size(), 1u);
  EXPECT_EQ(knives[0]->colour, GetParam().glint);
}

// 0xA0 is 160, and three quarters of it is 120, or 0x78. 0xC9 is 201, which does not divide
// evenly: 150.75 is cut to 150, or 0x96. The lower 24 bits pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Alphas, FlurryGlintColours,
                         ::testing::Values(GlintAlphaCase{0xA06464C8u, 0x786464C8u}, GlintAlphaCase{0xC9102030u, 0x96102030u}));

// Id 389 gives each of its 24 stabs a hit ring in the glints' colour; id 66 gives its 16 none.
TEST_F(KnifeFlurriesTest, Id389RingsItsStabsAndId66DoesNot) {
  tovrane::CreateEffectById(FlurryRequest(66, 1.0f, 0.0f, 0.0f));
  EXPECT_EQ(Live<ef::CKnifeSkill>().size(), 16u);
  // Taken before id 389 is made, because both flurries add particles of the same texture to the
  // same layer.
  const std::size_t streaks66 = CountOf("hit2");
  tovrane::CreateEffectById(FlurryRequest(389, 1.0f, 0.0f, 0.0f));
  // The 16 glint effects of id 66 are still in the table, so the total is 16 + 24.
  EXPECT_EQ(Live<ef::CKnifeSkill>().size(), 40u);
  EXPECT_EQ(streaks66, 16u * 12u);                           // a hit flash per stab
  EXPECT_EQ(CountOf("hit2") - streaks66, 24u * (12u + 16u));  // and a ring of 16 with it
  // The request asked for scale 1, which gives a length of 7.5 for id 229. A length of 60 is eight
  // times that, so these two ids do not follow the request's scale.
  for (const ef::CKnifeSkill* knife : Live<ef::CKnifeSkill>()) EXPECT_FLOAT_EQ(knife->length, 60.0f);
}

}  // namespace knife_flurries_test

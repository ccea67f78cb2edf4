// The point cure: swirls on the 0.03 s ticks while the clock is below 0.3 s (a long frame makes
// none for the ticks it skipped), one burst in the frame that passes 0.4 s with sparks at half
// the colour's alpha, the large form's second cross, circle and chime, the alpha that SetFlag
// sets, the sound at construction whatever the delay, one spark's draws in their documented
// order, and the factory's ids with their points, colours and forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/classes/hits/point_cure.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/particle_kinds.h"

namespace point_cure_test {

using tovrane::CBillboard;
using tovrane::CEffect;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

// The three coordinates are non-zero and differ in size and sign, so a swapped or dropped axis
// would fail the position checks.
const D3DXVECTOR3 kSpot(1.0f, 2.0f, -3.0f);

bool Registered(const CEffect& effect) { return (effect.flags & tovrane::EffectRegistered) != 0; }

// The fixture owns one cure through cure_. Started overwrites that pointer without deleting an
// earlier cure, so a test may call it once at most. A cure made directly with new in a test
// belongs to the effect table instead.
class PointCureTest : public UpperHitTest {
 protected:
  // A cure the test keeps (owned elsewhere), after its first update.
  ef::CPointCure* Started(const D3DCOLOR colour, const std::uint8_t large, const float size = 2.0f) {
    // The last argument, 1.5, is the factor in the expected cross and circle sizes. It keeps those
    // sizes apart from ones that follow the size argument alone.
    cure_ = new ef::CPointCure(size, &kSpot, colour, large, 1.5f);
    // The flag goes on before the first update, so a cure that ends stays allocated. Tests can
    // then still read its flags after the burst, and TearDown does the one delete.
    cure_->flags |= tovrane::EffectOwnedElsewhere;
    // An effect's first update only starts it and passes no time. Spending it here with a step of
    // 0 lets a test's next step count in full from clock 0.
    tovrane::UpdateAllEffects(0.0);
    return cure_;
  }
  void TearDown() override {
    // The cure goes before the base fixture shuts down. In tests that never call Started the
    // pointer is null and the delete does nothing.
    delete cure_;
    UpperHitTest::TearDown();
  }

  // Collects the layer 5 particles that carry one texture and keeps their order. Tests rely on
  // that order when they take crosses[1] as the second cross or sparks[0] as the first spark.
  static std::vector<CBillboard*> Held(const std::string& texture) {
    std::vector<CBillboard*> held;
    for (CBillboard* particle : Particles(5)) {
      if (TextureOf(particle) == texture) held.push_back(particle);
    }
    return held;
  }

  // The delayed sounds waiting in the table: name and delay.
  static std::vector<std::pair<std::string, double>> Waiting() {
    std::vector<std::pair<std::string, double>> waiting;
    for (const tovrane::CSoundEffect* sound : Live<tovrane::CSoundEffect>()) {
      waiting.emplace_back(std::string(sound->name.begin(), sound->name.end()), sound->delay);
    }
    return waiting;
  }

 private:
  ef::CPointCure* cure_ = nullptr;
};

TEST_F(PointCureTest, ALongFrameMakesNoSwirlsForTheTicksItSkippedAndBurstsOnce) {
  ef::CPointCure* const cure = Started(0xC8C86496u, 0);
  tovrane::UpdateAllEffects(0.25);  // the ticks at 0.03 .. 0.24
  const std::vector<CBillboard*> swirls = Held("wind_00");
  ASSERT_EQ(swirls.size(), 8u);
  for (const CBillboard* swirl : swirls) {
    const auto* const primitive = dynamic_cast<const tovrane::CPrimitive*>(swirl);
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->align, 1);
    // The direction itself is random, so only its unit length can be checked.
    EXPECT_NEAR(D3DXVec3Length(&primitive->direction), 1.0f, 1e-5f);
    EXPECT_DOUBLE_EQ(swirl->life, 0.5);
    EXPECT_EQ(swirl->start.color, 0xC8C86496u);
    EXPECT_FLOAT_EQ(swirl->half_size_channel.x1[0], 2.8f);  // 1.4 x size
    EXPECT_FLOAT_EQ(swirl->angle_channel.x1[0], 2.0f * std::numbers::pi_v<float>);
  }
  // The tick at 0.27 lies inside this step, but the clock already stands at 0.45 when the cure
  // updates, past the 0.3 s limit. The swirl count therefore stays at 8 while the burst still
  // fires.
  tovrane::UpdateAllEffects(0.2);  // 0.25 to 0.45: past the swirls and the burst at once
  EXPECT_EQ(Held("wind_00").size(), 8u);
  EXPECT_EQ(Held("ball_03").size(), 32u);
  EXPECT_EQ(Held("cross_01").size(), 1u);
  // The burst ends the cure. Reading it here works only because the test, not the table, owns it.
  EXPECT_FALSE(Registered(*cure));
  // Sparks live at least 0.6 s, so the first 32 are still present 0.2 s later and a second burst
  // would show as 64.
  tovrane::UpdateAllEffects(0.2);
  EXPECT_EQ(Held("ball_03").size(), 32u);
}

TEST_F(PointCureTest, NothingHappensWhileNoTimePasses) {
  ef::CPointCure* const cure = Started(0xC8C86496u, 0);
  for (int frame = 0; frame < 5; ++frame) tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Particles(5).empty());
  EXPECT_TRUE(Registered(*cure));
  cure->clock = 0.5;  // a paused group at any clock: the burst waits for a frame that passes 0.4 s
  // Update is called directly, so nothing advances the clock set by hand. At 0.5 the clock is
  // beyond 0.4 but did not cross it in a step of 0, so no burst comes and the cure reports that it
  // is still running.
  EXPECT_TRUE(cure->Update(0.0));
  EXPECT_TRUE(Particles(5).empty());
}

TEST_F(PointCureTest, SparksTakeHalfTheAlphaAndTheCrossAFullOne) {
  Started(0xC8C85032u, 0);
  // One step to 0.45 jumps over the whole swirl window and crosses 0.4, so the burst comes with no
  // swirl before it.
  tovrane::UpdateAllEffects(0.45);
  for (const CBillboard* spark : Held("ball_03")) {
    // Alpha 0xC8 is 200, and half of that is 100, or 0x64. The other three bytes pass through
    // unchanged.
    EXPECT_EQ(spark->start.color, 0x64C85032u);
    EXPECT_EQ(spark->depth_test, 1);
    EXPECT_GE(spark->life, 0.6);
    EXPECT_LT(spark->life, 0.7);
    const D3DXVECTOR3 out(spark->position_channel.x1[0] - kSpot.x, spark->position_channel.x1[1] - kSpot.y,
                          spark->position_channel.x1[2] - kSpot.z);
    // With size 2 the sparks travel between 1.4 and 3 units from the spot. The small margins
    // absorb float rounding in the subtraction and the length.
    EXPECT_GT(D3DXVec3Length(&out), 0.7f * 2.0f - 1e-4f);
    EXPECT_LE(D3DXVec3Length(&out), 1.5f * 2.0f + 1e-4f);
  }
  const std::vector<CBillboard*> crosses = Held("cross_01");
  ASSERT_EQ(crosses.size(), 1u);
  // The cross ignores the colour's alpha and takes 0xFF, while its red, green and blue stay as
  // given.
  EXPECT_EQ(crosses[0]->start.color, 0xFFC85032u);
  // The angle is an eighth of a turn, pi / 4.
  EXPECT_FLOAT_EQ(crosses[0]->start.angle, 0.7853982f);
  EXPECT_FLOAT_EQ(crosses[0]->half_size_channel.x1[0], 2.0f * 2.0f * 1.5f);
  EXPECT_EQ(crosses[0]->depth_test, 0);
}

// One row holds the form switch and what the burst should then contain: the number of crosses and
// circles and the name of the delayed chime.
struct FormCase {
  std::uint8_t large;
  std::size_t crosses;
  std::size_t circles;
  std::string chime;
};

class PointCureFormTest : public PointCureTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(PointCureFormTest, TheLargeFormAddsASecondCrossAndACircleAndChimesOtherwise) {
  const FormCase& form = GetParam();
  Started(0xC8C85032u, form.large);
  tovrane::UpdateAllEffects(0.45);
  const std::vector<CBillboard*> crosses = Held("cross_01");
  ASSERT_EQ(crosses.size(), form.crosses);
  if (form.large != 0) {
    // The second cross lies upright against the first one's eighth of a turn.
    EXPECT_FLOAT_EQ(crosses[1]->start.angle, 0.0f);
  }
  const std::vector<CBillboard*> circles = Held("circle_30");
  ASSERT_EQ(circles.size(), form.circles);
  for (const CBillboard* circle : circles) {
    // Unlike the crosses, the circle keeps the colour's own alpha of 0xC8. Its expected half size
    // is 2.5 x 2 x 1.5 = 7.5.
    EXPECT_EQ(circle->start.color, 0xC8C85032u);
    EXPECT_FLOAT_EQ(circle->half_size_channel.x1[0], 2.5f * 2.0f * 1.5f);
    EXPECT_EQ(circle->depth_test, 0);
  }
  // The chime is still waiting with its 0.1 s delay, so it appears here and not among the played
  // sounds, which hold only the one from construction.
  EXPECT_EQ(Waiting(), (std::vector<std::pair<std::string, double>>{{form.chime, 0.1}}));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z"}));
}

// The name suffix depends on the form alone, so a further row with the same form would give two
// tests one name.
INSTANTIATE_TEST_SUITE_P(Forms, PointCureFormTest,
                         ::testing::Values(FormCase{0, 1, 0, "ef228"}, FormCase{1, 2, 1, "ef014"}),
                         [](const auto& info) { return info.param.large != 0 ? std::string("Large") : "Small"; });

TEST_F(PointCureTest, SetFlagReplacesOnlyTheAlphaWithItsLowByte) {
  ef::CPointCure* const cure = Started(0xC8C86496u, 0);
  // Only the low byte counts: 0x180 leaves 0x80, which replaces the alpha 0xC8. The sparks then
  // take half of it, 0x40.
  cure->SetFlag(0x180);
  EXPECT_EQ(cure->colour, 0x80C86496u);
  const D3DXVECTOR3 moved(5.0f, 6.0f, 7.0f);
  // The cure reads its position when it bursts, so a move made before that frame shifts every
  // spark's start.
  cure->SetPosition(&moved);
  tovrane::UpdateAllEffects(0.45);
  for (const CBillboard* spark : Held("ball_03")) {
    EXPECT_EQ(spark->start.color, 0x40C86496u);
    EXPECT_EQ(spark->start.position, moved);
  }
}

TEST_F(PointCureTest, ItsSoundPlaysAtConstructionEvenWithAStartDelay) {
  auto* const delayed = new ef::CPointCure(1.0f, &kSpot, 0xC8C86496u, 0, 1.0f);  // the table's
  // A negative clock is a start delay, here one second. The sound has already been played by the
  // constructor and does not wait for it.
  delayed->clock = -1.0;
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z"}));
  // The clock reaches -0.5, so the cure is still waiting.
  tovrane::UpdateAllEffects(0.5);
  EXPECT_TRUE(Particles(5).empty());
  tovrane::UpdateAllEffects(0.6);  // the delay is over: the first update, no time yet
  // Three swirls also show that the update ending the delay added no time. Had its 0.1 s beyond
  // zero counted, there would be more ticks by now.
  tovrane::UpdateAllEffects(0.1);  // the ticks at 0.03, 0.06 and 0.09
  EXPECT_EQ(Held("wind_00").size(), 3u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z"}));
}

// From the known state, with no swirl before it: the first spark's life, half size, elevation,
// azimuth and distance.
TEST_F(PointCureTest, ASparkDrawsItsLifeSizeDirectionAndDistanceInOrder) {
  constexpr float kSize = 2.0f;
  Started(0xC8C86496u, 0);
  // The seed is set after Started, so draws made before the burst cannot shift the sequence. The
  // single step of 0.45 makes no swirls, which leaves the first draws to the first spark.
  global_xorshift128() = kSeed;
  tovrane::UpdateAllEffects(0.45);
  const std::vector<CBillboard*> sparks = Held("ball_03");
  ASSERT_EQ(sparks.size(), 32u);
  Replay replay;
  // Each draw has its own statement because C++ does not fix the order in which function arguments
  // are evaluated. Elevation must be drawn before azimuth, although DirectionFromAngles takes them
  // the other way round.
  const double life = 0.6 + 0.1 * replay.U();
  const float half = (0.03f + 0.07f * replay.U()) * kSize;
  const float elevation = kTurn * replay.U();
  const float azimuth = kTurn * replay.U();
  // The draw runs inward from the far limit: 0 gives 3 units, and values near 1 approach 1.4.
  const float reach = 1.5f * kSize + replay.U() * (0.7f * kSize - 1.5f * kSize);
  const D3DXVECTOR3 out = ef::DirectionFromAngles(azimuth, elevation);
  EXPECT_FLOAT_EQ(static_cast<float>(sparks[0]->life), static_cast<float>(life));
  EXPECT_FLOAT_EQ(sparks[0]->start.half_size.x, half);
  EXPECT_FLOAT_EQ(sparks[0]->start.half_size.y, half);
  EXPECT_FLOAT_EQ(sparks[0]->position_channel.x1[0], kSpot.x + out.x * reach);
  EXPECT_FLOAT_EQ(sparks[0]->position_channel.x1[1], kSpot.y + out.y * reach);
  EXPECT_FLOAT_EQ(sparks[0]->position_channel.x1[2], kSpot.z + out.z * reach);
}

// One row per id. handed_back says whether the factory returns the cure or null, and raised
// whether the cure sits 1.5 above the requested point.
struct FactoryCase {
  std::int32_t id;
  bool handed_back;
  bool raised;
  D3DCOLOR colour;
  std::uint8_t large;
  float flash_scale;
};

class PointCureFactoryTest : public PointCureTest, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(PointCureFactoryTest, BuildsTheIdsCureAtItsPoint) {
  const FactoryCase& row = GetParam();
  EffectRequest request;
  request.id = row.id;
  request.position = kSpot;
  request.scale = 1.5f;
  CEffect* const handed = tovrane::CreateEffectById(request);
  // Some ids return null, so the cure is looked up among the live effects. The count is asserted
  // before cures[0] is read.
  const std::vector<ef::CPointCure*> cures = Live<ef::CPointCure>();
  ASSERT_EQ(cures.size(), 1u);
  EXPECT_EQ(handed, row.handed_back ? cures[0] : nullptr);
  EXPECT_EQ(cures[0]->position, kSpot + D3DXVECTOR3(0.0f, row.raised ? 1.5f : 0.0f, 0.0f));
  EXPECT_EQ(cures[0]->colour, row.colour);
  EXPECT_EQ(cures[0]->large, row.large);
  EXPECT_FLOAT_EQ(cures[0]->flash_scale, row.flash_scale);
  EXPECT_FLOAT_EQ(cures[0]->size, 1.5f);
  EXPECT_EQ(cures[0]->layer, 16);
  // No update has run yet, so the cure must be registered by the time the factory returns.
  EXPECT_TRUE(Registered(*cures[0]));
}

INSTANTIATE_TEST_SUITE_P(Ids, PointCureFactoryTest,
                         ::testing::Values(FactoryCase{213, true, true, 0xC8C86496u, 0, 1.0f},
                                           FactoryCase{214, true, true, 0xC8C85032u, 1, 1.0f},
                                           FactoryCase{693, false, false, 0xC864FA14u, 0, 1.0f},
                                           FactoryCase{694, false, false, 0xC864FA14u, 1, 1.2f},
                                           FactoryCase{695, false, false, 0xC8FFD700u, 0, 1.0f},
                                           FactoryCase{696, false, false, 0xFFFF6446u, 0, 1.0f},
                                           FactoryCase{697, false, false, 0xFFFF6446u, 1, 1.2f}),
                         [](const auto& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace point_cure_test

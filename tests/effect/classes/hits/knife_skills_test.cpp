// The knife skills from a known generator state: the glints (first at 0.04 s, three at most, also
// in one long frame), the colours derived from a recipe's colour, the angle of ids 204 and 724,
// id 65's fixed scale, what id 157 makes and plays, and the documented order of a spark's draws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/classes/hits/knife_skills.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/bursts.h"

namespace knife_skills_test {

using tovrane::CBillboard;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kKnifePoint(1.0f, 2.0f, 3.0f);
// 60 frames a second, rounded up so that summed clocks reach each multiple of 0.04 on time.
constexpr double kKnifeFrame = 0.0166667;
constexpr float kKnifePi = std::numbers::pi_v<float>;

// Tells whether the effect table still holds the effect. It reads the object itself, so an effect
// that may have ended must have been marked as owned elsewhere first.
bool InTable(const tovrane::CEffect& effect) { return (effect.flags & tovrane::EffectRegistered) != 0; }

// Sets only the id, point and scale. Tests of ids that also read the value or the parameter fill
// those in afterwards.
EffectRequest KnifeRequest(const std::int32_t id, const float scale) {
  EffectRequest request;
  request.id = id;
  request.position = kKnifePoint;
  request.scale = scale;
  return request;
}

// Adds a lookup by texture to the shared fixture. Several tests index into its result, so they
// depend on the spawn order being kept.
class KnifeSkillsTest : public UpperHitTest {
 protected:
  // The particles of the texture the layer's manager holds, in spawn order.
  static std::vector<CBillboard*> WithTexture(const std::string& texture, const std::int32_t layer = 5) {
    std::vector<CBillboard*> found;
    for (CBillboard* particle : Particles(layer)) {
      if (TextureOf(particle) == texture) found.push_back(particle);
    }
    return found;
  }
};

TEST_F(KnifeSkillsTest, GlintsComeEvery004SecondsFromTheFirstTickAndEndOnTheThird) {
  auto* const knife = new ef::CKnifeSkill(&kKnifePoint, 0x786464C8u, 0.3f, 0.7f, 12.0f);
  knife->flags |= tovrane::EffectOwnedElsewhere;  // read once the table lets go
  EXPECT_TRUE(InTable(*knife));
  EXPECT_EQ(knife->layer, 16);
  // An update of zero seconds gets the first update out of the way without moving the clock, so
  // the loop times the glints from the start.
  tovrane::UpdateAllEffects(0.0);
  std::vector<double> glint_clocks;
  for (int frame = 0; frame < 30 && InTable(*knife); ++frame) {
    const std::int32_t before = knife->glints;
    tovrane::UpdateAllEffects(kKnifeFrame);
    // At most one clock is recorded per frame, however many glints that frame made. Three recorded
    // clocks together with a final count of 3 therefore prove that the glints came in three
    // separate frames.
    if (knife->glints > before) glint_clocks.push_back(knife->clock);
  }
  EXPECT_FALSE(InTable(*knife));
  EXPECT_EQ(knife->glints, 3);
  ASSERT_EQ(glint_clocks.size(), 3u);
  for (std::size_t i = 0; i < glint_clocks.size(); ++i) {
    const double tick = 0.04 * static_cast<double>(i + 1);
    // The glint must come in the first frame whose clock reaches the tick: at or past it now, and
    // still short of it one frame earlier. At 60 frames a second the ticks 0.04, 0.08 and 0.12 are
    // met at about 0.050, 0.083 and 0.133.
    EXPECT_GE(glint_clocks[i], tick);
    EXPECT_LT(glint_clocks[i] - kKnifeFrame, tick);
  }
  delete knife;
}

TEST_F(KnifeSkillsTest, OneLongFrameMakesTheRemainingGlintsButNeverMoreThanThree) {
  auto* const knife = new ef::CKnifeSkill(&kKnifePoint, 0x786464C8u, 0.3f, 0.7f, 12.0f);
  knife->flags |= tovrane::EffectOwnedElsewhere;
  tovrane::UpdateAllEffects(0.0);
  // 0.05 s passes the tick at 0.04 but not the one at 0.08, so exactly one glint is due.
  tovrane::UpdateAllEffects(0.05);
  EXPECT_EQ(knife->glints, 1);
  const std::vector<CBillboard*> first = WithTexture("ball_03");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->start.color, 0x786464C8u);
  EXPECT_FLOAT_EQ(first[0]->start.angle, 0.3f);
  EXPECT_FLOAT_EQ(first[0]->start.half_size.x, 0.0f);
  // 12 / 20 * 0.7 = 0.42, so the starting height depends on both the length and the height given
  // to the constructor.
  EXPECT_FLOAT_EQ(first[0]->start.half_size.y, 12.0f / 20.0f * 0.7f);
  EXPECT_FLOAT_EQ(first[0]->half_size_channel.x1[0], 12.0f);  // flattens into a line 12 wide
  EXPECT_FLOAT_EQ(first[0]->half_size_channel.x1[1], 0.0f);
  EXPECT_DOUBLE_EQ(first[0]->life, 0.2);
  EXPECT_EQ(first[0]->depth_test, 0);

  tovrane::UpdateAllEffects(1.0);  // 25 ticks in one frame
  // One glint was already made, so only two of the ticks crossed by the long frame produce
  // anything. Reaching the third also ends the effect in that same frame.
  EXPECT_EQ(knife->glints, 3);
  EXPECT_FALSE(InTable(*knife));
  delete knife;
}

// A recipe colour and the alphas, as plain numbers from 0 to 255, expected for its ring, its flash
// and its glints.
struct DerivedCase {
  D3DCOLOR colour;
  std::uint32_t ring, flash, glint;
};

class KnifeColours : public ::testing::TestWithParam<DerivedCase> {};

// The ring takes half of the alpha, the flash four fifths and the glint three fifths. Only the top
// byte changes, so the expected values are put together from the new alpha and the old lower 24
// bits.
TEST_P(KnifeColours, AreIntegerFractionsOfTheAlphaWithTheColourKept) {
  const DerivedCase& c = GetParam();
  EXPECT_EQ(ef::KnifeRingColour(c.colour), (c.ring << 24) | (c.colour & 0x00FFFFFFu));
  EXPECT_EQ(ef::KnifeFlashColour(c.colour), (c.flash << 24) | (c.colour & 0x00FFFFFFu));
  EXPECT_EQ(ef::KnifeGlintColour(c.colour), (c.glint << 24) | (c.colour & 0x00FFFFFFu));
}

// The fifths divide first and multiply afterwards. 255 / 5 = 51 gives 204 and 153, and 255 / 2 is
// cut to 127. An alpha of 4 shows the order: 4 / 5 is already 0, so flash and glint vanish, while
// 4 * 4 / 5 would have left 3.
INSTANTIATE_TEST_SUITE_P(Alphas, KnifeColours,
                         ::testing::Values(DerivedCase{0xC8643296u, 100, 160, 120}, DerivedCase{0xFF6464C8u, 127, 204, 153},
                                           DerivedCase{0x04123456u, 2, 0, 0}));

struct AngleCase {
  float degrees, mirror, turned;
};

class KnifeAngles : public ::testing::TestWithParam<AngleCase> {};

// A negative angle first has 360 added, then a mirror of -1 subtracts the result from 360. So -30
// becomes 330, and mirrored 360 - 330 = 30.
TEST_P(KnifeAngles, CountANegativeAngleFrom360AndMirrorIt) {
  EXPECT_FLOAT_EQ(ef::KnifeSkillDegrees(GetParam().degrees, GetParam().mirror), GetParam().turned);
}

// A mirror of 0 leaves the angle alone just as 1 does. Only the -1 rows are turned over, as in 45
// to 315.
INSTANTIATE_TEST_SUITE_P(Degrees, KnifeAngles,
                         ::testing::Values(AngleCase{-30.0f, -1.0f, 30.0f}, AngleCase{-30.0f, 1.0f, 330.0f},
                                           AngleCase{45.0f, 0.0f, 45.0f}, AngleCase{45.0f, -1.0f, 315.0f}));

// Ids 204 (blue) and 724 (red-orange) turn their glints by the request's value, mirrored by its
// parameter.
TEST_F(KnifeSkillsTest, Ids204And724TurnTheGlintsByTheMirroredAngle) {
  EffectRequest request = KnifeRequest(204, 2.0f);
  request.SetValue(-30.0f);
  request.param.x = -1.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  // The same request is used again, so the value of -30 carries over and only the id and the
  // mirror change.
  request.id = 724;
  request.param.x = 1.0f;
  tovrane::CreateEffectById(request);
  const std::vector<ef::CKnifeSkill*> knives = Live<ef::CKnifeSkill>();
  ASSERT_EQ(knives.size(), 2u);
  // The degrees are converted to radians for the effect. The two requests differ in their mirror,
  // giving 30 for the first and 330 for the second.
  EXPECT_FLOAT_EQ(knives[0]->rotation, 30.0f * kKnifePi / 180.0f);
  EXPECT_EQ(knives[0]->colour, 0x786464C8u);  // 3 (200 / 5)
  EXPECT_FLOAT_EQ(knives[0]->length, 15.0f);
  EXPECT_FLOAT_EQ(knives[1]->rotation, 330.0f * kKnifePi / 180.0f);
  EXPECT_EQ(knives[1]->colour, 0x84C85032u);  // 3 (220 / 5)
}

TEST_F(KnifeSkillsTest, Id65UsesScaleSevenWhateverTheRequestAsksAndPlaysItsRowSoundLast) {
  tovrane::CreateEffectById(KnifeRequest(65, 2.0f));
  const std::vector<ef::CKnifeSkill*> knives = Live<ef::CKnifeSkill>();
  ASSERT_EQ(knives.size(), 1u);
  // The request asks for 2, which would give a length of 15. Seven times 7.5 is 52.5, and the
  // rings below use the same factor.
  EXPECT_FLOAT_EQ(knives[0]->length, 7.5f * 7.0f);
  EXPECT_FLOAT_EQ(knives[0]->rotation, 0.0f);
  const std::vector<CBillboard*> rings = WithTexture("circle_11");
  ASSERT_EQ(rings.size(), 3u);
  for (std::size_t k = 0; k < rings.size(); ++k) {
    EXPECT_FLOAT_EQ(rings[k]->half_size_channel.x1[0], 2.2f * 7.0f);
    // The three rings exist from the start and are delayed by their clocks: 0, -0.05 and -0.10.
    EXPECT_DOUBLE_EQ(rings[k]->clock, -0.05 * static_cast<double>(k));
  }
  EXPECT_EQ(WithTexture("ball_02").size(), 32u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef909", "ef933", "ef044", "ef703", "sb022"}));
}

TEST_F(KnifeSkillsTest, Id157FlashesInItsDerivedColoursAndPlaysTwoSounds) {
  tovrane::CreateEffectById(KnifeRequest(157, 1.0f));
  const std::vector<CBillboard*> rings = WithTexture("circle_11");
  ASSERT_EQ(rings.size(), 2u);
  // The three colours in this test come from one recipe colour with alpha 200: half is 100 (0x64)
  // for the ring, four fifths is 160 (0xA0) for the flash and three fifths is 120 (0x78) for the
  // glints.
  EXPECT_EQ(rings[0]->start.color, 0x64643296u);
  EXPECT_DOUBLE_EQ(rings[1]->clock, -0.05);
  const std::vector<CBillboard*> flashes = WithTexture("hit1");
  ASSERT_EQ(flashes.size(), 2u);
  EXPECT_EQ(flashes[0]->start.color, 0xA0643296u);
  EXPECT_FLOAT_EQ(flashes[0]->half_size_channel.x1[0], 1.6f);  // 2 s', s' = 0.8 s
  EXPECT_DOUBLE_EQ(flashes[0]->clock, 0.0);
  EXPECT_DOUBLE_EQ(flashes[1]->clock, -0.05);
  const std::vector<ef::CKnifeSkill*> knives = Live<ef::CKnifeSkill>();
  ASSERT_EQ(knives.size(), 1u);
  EXPECT_EQ(knives[0]->colour, 0x78643296u);
  EXPECT_FLOAT_EQ(knives[0]->rotation, -0.1f);
  // 7.5 times the reduced scale of 0.8, the same factor that gives the flashes their 1.6.
  EXPECT_FLOAT_EQ(knives[0]->length, 6.0f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef908", "sb020"}));
}

// Each spark draws its elevation and azimuth (2 pi U each), its reach (0.8 s sqrt U), its size
// (0.15 + 1.05 U) and then its start delay (up to 0.2 s), after the ball ring's and the hit
// ring's draws.
TEST_F(KnifeSkillsTest, TheSparksDrawInTheDocumentedOrder) {
  constexpr float kScale = 3.0f;
  ef::MakeKnifeSkill_435(&kKnifePoint, 0xC8643296u, kScale, 10.0f, 0.0f);
  // Collected before the replay below, which spawns particles of its own.
  const std::vector<CBillboard*> sparks = WithTexture("ball_02");
  ASSERT_EQ(sparks.size(), 32u);

  Replay replay;
  // These two calls are repeated only to use up the random values that the recipe spent before its
  // first spark. Leave one out, or change its arguments, and every draw below is read from the
  // wrong place in the sequence.
  ef::SpawnBallRing(kKnifePoint, 0xC8C86432u, kScale, 0.0);
  ef::SpawnHitRing(kKnifePoint, 0x64643296u, 1.4f * kScale, 24, 1.0f, 1.2, 0.0);
  for (const CBillboard* spark : sparks) {
    // Each draw has its own statement because C++ does not fix the order in which the operands of
    // one expression are evaluated. The loop also relies on the sparks being listed in the order
    // in which they were spawned.
    const float e = replay.U() * kTurn;
    const float z = replay.U() * kTurn;
    const float reach = std::sqrt(replay.U()) * kScale * 0.8f;
    const float g = replay.U() * 1.05f + 0.15f;
    // The result lies between -0.2 and 0, a clock that makes the spark wait for up to 0.2 s.
    const double late = -0.2 + 0.2 * replay.R();
    const D3DXVECTOR3 d(std::cos(e) * std::cos(z), std::sin(e), std::cos(e) * std::sin(z));
    // A spark starts at half of its reach from the point and travels outward to nine tenths of it
    // along the same direction. Meanwhile it grows from half of its size to the full size.
    EXPECT_NEAR(spark->start.position.x, kKnifePoint.x + 0.5f * reach * d.x, 1e-5f);
    EXPECT_NEAR(spark->start.position.y, kKnifePoint.y + 0.5f * reach * d.y, 1e-5f);
    EXPECT_NEAR(spark->start.position.z, kKnifePoint.z + 0.5f * reach * d.z, 1e-5f);
    EXPECT_NEAR(spark->position_channel.x1[1], kKnifePoint.y + 0.9f * reach * d.y, 1e-5f);
    EXPECT_FLOAT_EQ(spark->start.half_size.x, 0.5f * g);
    EXPECT_FLOAT_EQ(spark->half_size_channel.x1[0], g);
    EXPECT_NEAR(spark->clock, late, 1e-9);
    EXPECT_EQ(spark->start.color, 0xC8643296u);
  }
}

TEST_F(KnifeSkillsTest, Id658SendsThreeWavesWithoutGlints) {
  tovrane::CreateEffectById(KnifeRequest(658, 1.0f));
  EXPECT_TRUE(Live<ef::CKnifeSkill>().empty());
  const std::vector<CBillboard*> sparks = WithTexture("ball_02");
  ASSERT_EQ(sparks.size(), 96u);
  for (std::size_t i = 0; i < sparks.size(); ++i) {
    // i / 32 is an integer division that yields the wave: sparks 0 to 31 start at 0, 32 to 63 at
    // -0.15 and 64 to 95 at -0.30. Spark 40, for example, belongs to wave 1.
    EXPECT_DOUBLE_EQ(sparks[i]->clock, -0.15 * static_cast<double>(i / 32)) << i;
    EXPECT_EQ(sparks[i]->start.color, 0xC86464C8u);
  }
  // Three rings of this texture for each of the three waves, and two of the next texture for each.
  EXPECT_EQ(WithTexture("circle_11").size(), 9u);
  EXPECT_EQ(WithTexture("circle_04").size(), 6u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef909", "ef933", "ef044", "ef703"}));  // the later waves wait
}

}  // namespace knife_skills_test

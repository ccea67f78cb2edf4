// The magic square and the skill circle from a known generator state: the rings of the tenth-
// second marks with the current clock's turn, the last ring before the duration, the owner's
// hold through SetFlag; the streaks and bands at the speed factor's rate, the fourth band ending
// the circle in its update, a band's draws and settings and a band without a mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/classes/elements/element_fixture.h"
#include "effect/classes/elements/magic_square.h"
#include "effect/models/effect_model.h"
#include "effect/particles/particle_kinds.h"

namespace magic_square_test {

using tovrane::CBillboard;
using tovrane::CEffectModel;
using tovrane::CPrimitive;
using tovrane::efEffect::CMagicSquare;
using tovrane::efEffect::CSkill;
namespace ef = tovrane::efEffect;

// Moves the two emitters along by hand-set clocks or by UpdateAllEffects and checks what they
// leave behind: billboards on layer 5 and, for the skill circle, band models as effects of their
// own. Step updates a single effect, so particles spawned through it do not age between steps;
// UpdateAllEffects ages them together with their emitter. Where random values matter, the expected
// ones are drawn first in a Replay whose scope closes before the emitter spawns, so its draws must
// follow the emitter's order one for one.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);

class MagicSquareTest : public ElementEffectTest {
 protected:
  // A started effect brought from clock - dt to clock.
  static bool Step(tovrane::CEffect& effect, const double clock, const double dt) {
    // Setting the started flag by hand lets a test begin at any clock without running a first
    // update of 0.0.
    effect.flags |= tovrane::EffectStarted;
    effect.clock = clock;
    // A false result means the effect has ended. The object can still be read afterwards, as the
    // test of the long frame does with its band count.
    return effect.Update(dt);
  }
  // Streaks and the bands' flashes share layer 5, so the texture is what tells them apart.
  static std::vector<CBillboard*> Textured(const char* texture) {
    std::vector<CBillboard*> found;
    for (CBillboard* particle : Particles(5)) {
      if (TextureOf(particle) == texture) found.push_back(particle);
    }
    return found;
  }
};

// An update of no length crosses no mark, so besides the empty layer the generator must not have
// been drawn from.
TEST_F(MagicSquareTest, TheFirstUpdateSpawnsNothing) {
  auto* square = new CMagicSquare(kAt, 0x506464C8u, 2.0f, 1.0f, 1.0);
  auto* skill = new CSkill(kAt, 0xC8C86432u, 3.0f, 12.0f, 1.2);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Alive(square));
  EXPECT_TRUE(Alive(skill));
  EXPECT_EQ(square->layer, 16);
  EXPECT_EQ(skill->layer, 16);
  EXPECT_TRUE(Particles(5).empty());
  EXPECT_TRUE(GeneratorUntouched());
}

// The frame from 0 to 0.25 crosses the marks at 0.1 and 0.2. Both rings take their turn from the
// clock at the end of the frame, 0.25 * -1.5 = -0.375, not from their own marks.
TEST_F(MagicSquareTest, AFrameCrossingTwoMarksSpawnsTwoRingsTurnedByTheCurrentClock) {
  constexpr float kRate = -1.5f;
  auto* square = new CMagicSquare(kAt, 0x286464C8u, 2.6f, kRate, 1.0);
  EXPECT_TRUE(Step(*square, 0.25, 0.25));
  const std::vector<CBillboard*> rings = Particles(5);
  ASSERT_EQ(rings.size(), 2u);
  for (const CBillboard* particle : rings) {
    const auto* ring = dynamic_cast<const CPrimitive*>(particle);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(TextureOf(ring), "s_ring0");
    EXPECT_DOUBLE_EQ(ring->life, 0.5);
    EXPECT_EQ(ring->start.position, kAt + D3DXVECTOR3(0.0f, 0.3f, 0.0f));
    EXPECT_EQ(ring->start.half_size, D3DXVECTOR2(2.6f, 2.6f));
    EXPECT_FLOAT_EQ(ring->start.angle, 0.25f * kRate);
    EXPECT_EQ(ring->start.color, 0x286464C8u);
    EXPECT_EQ(ring->direction, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(ring->align, 0);
    EXPECT_EQ(ring->face_camera, 0);
    EXPECT_EQ(ring->depth_test, 1);
    EXPECT_EQ(ring->angle_channel.function, &ef::ChannelLerp1);
    // The end angle lies a further 0.2 * -1.5 = -0.3 on, at -0.675.
    EXPECT_FLOAT_EQ(ring->angle_channel.x1[0], 0.25f * kRate + 0.2f * kRate);
    EXPECT_EQ(ring->alpha_channel.function, &ef::ChannelEnvelope);
    // The first value of the envelope is the share of the life spent rising: 0.1 of 0.5 s is 0.05
    // s.
    EXPECT_FLOAT_EQ(ring->alpha_channel.x1[0], 0.1f);
    EXPECT_FLOAT_EQ(ring->alpha_channel.x2[0], 0.7f);
  }
}

TEST_F(MagicSquareTest, WithADurationOfOneTheLastRingIsTheOneOfTheNinthMark) {
  // A power of two adds up without rounding, so 32 steps give exactly 1.0 and the frame count
  // below is certain.
  constexpr double kStep = 1.0 / 32.0;  // exact clocks
  auto* square = new CMagicSquare(kAt, 0x506464C8u, 2.0f, 1.0f, 1.0);
  tovrane::UpdateAllEffects(0.0);
  int frames = 0;
  // The bound of 100 frames keeps a square that fails to end from hanging the test.
  while (Alive(square) && frames < 100) {
    tovrane::UpdateAllEffects(kStep);
    ++frames;
  }
  EXPECT_EQ(frames, 32);  // ends at its first update at 1.0
  float latest = 0.0f;  // the turn of the newest ring still alive
  // At a rate of 1.0 a ring's start angle equals the clock it was spawned at, so the largest angle
  // belongs to the newest ring. Rings live 0.5 s, so the last one is still there when the square
  // ends.
  for (const CBillboard* ring : Particles(5)) latest = std::max(latest, ring->start.angle);
  // The mark at 0.9 falls between 28/32 = 0.875 and 29/32 = 0.90625, so its ring carries the
  // latter clock.
  EXPECT_FLOAT_EQ(latest, 29.0f / 32.0f);  // the frame crossing 0.9; none at 1.0
}

TEST_F(MagicSquareTest, AnOwnersHoldKeepsItEmittingUntilSetFlagZero) {
  auto* square = new CMagicSquare(kAt, 0x506464C8u, 2.0f, 1.0f, 1.0);
  square->SetFlag(1);
  // The clock is already past the duration of 1.0. The frame from 1.45 to 1.55 crosses the mark at
  // 1.5, which gives one ring.
  EXPECT_TRUE(Step(*square, 1.55, 0.1));
  EXPECT_EQ(Particles(5).size(), 1u);
  const D3DXVECTOR3 moved(5.0f, 0.0f, 5.0f);
  // The new position applies to rings spawned later; the second entry below is the one from the
  // mark at 1.6.
  square->SetPosition(&moved);
  EXPECT_TRUE(Step(*square, 1.65, 0.1));
  ASSERT_EQ(Particles(5).size(), 2u);
  EXPECT_EQ(Particles(5)[1]->start.position, moved + D3DXVECTOR3(0.0f, 0.3f, 0.0f));
  square->SetFlag(0);
  // This frame crosses the mark at 1.7, yet the count stays at two: once released, the square ends
  // before it spawns.
  EXPECT_FALSE(Step(*square, 1.75, 0.1));
  EXPECT_EQ(Particles(5).size(), 2u);
}

// A first frame of the skill circle at a speed factor: the streaks and bands it spawns.
struct RateCase {
  // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
  // underscores, hence K1_2 for 1.2.
  const char* name;
  double speed;
  // Used both as the clock and as the length of the frame, which therefore starts at 0.
  double clock;
  std::size_t streaks, bands;
};

class SkillRateTest : public MagicSquareTest, public ::testing::WithParamInterface<RateCase> {};

// A band shows up twice, as a circle_18 flash and as a CEffectModel, so both counts must agree
// with the circle's own counter. The cases stay below four bands, where the circle would end and
// Step return false.
TEST_P(SkillRateTest, StreaksComeEvery0_02AndBandsEvery0_1OverK) {
  const RateCase& c = GetParam();
  auto* skill = new CSkill(kAt, 0xC8C86432u, 3.0f, 12.0f, c.speed);
  EXPECT_TRUE(Step(*skill, c.clock, c.clock));
  EXPECT_EQ(Textured("effect06").size(), c.streaks);
  EXPECT_EQ(Textured("circle_18").size(), c.bands);
  EXPECT_EQ(EffectsOf<CEffectModel>().size(), c.bands);
  EXPECT_EQ(skill->bands, static_cast<std::int32_t>(c.bands));
}

// At 1.2, 0.09 s holds 5.4 streak intervals and 1.08 band intervals, giving 5 and 1; 0.26 s holds
// 15.6 and 3.12. At 1.0, 0.09 s holds 4.5 and 0.9. The clocks lie between marks, so rounding
// cannot change a count.
INSTANTIATE_TEST_SUITE_P(Speeds, SkillRateTest,
                         ::testing::Values(RateCase{"K1_2", 1.2, 0.09, 5, 1},   // marks of 1/60 and 1/12 s
                                           RateCase{"K1", 1.0, 0.09, 4, 0},     // marks of 1/50 and 1/10 s
                                           RateCase{"K1_2Later", 1.2, 0.26, 15, 3}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// The frame holds nine band marks, 0.1 to 0.9, but four bands are made. The streaks are not cut
// off at the fourth band's mark of 0.4, which would leave 20: 0.95 / 0.02 = 47.5 gives 47.
TEST_F(MagicSquareTest, ALongFrameSpawnsBandsOnlyUpToTheFourthAndEndsTheCircle) {
  auto* skill = new CSkill(kAt, 0xC8C86432u, 3.0f, 12.0f, 1.0);
  EXPECT_FALSE(Step(*skill, 0.95, 0.95));
  EXPECT_EQ(skill->bands, 4);
  EXPECT_EQ(Textured("circle_18").size(), 4u);
  EXPECT_EQ(EffectsOf<CEffectModel>().size(), 4u);
  EXPECT_EQ(Textured("effect06").size(), 47u);  // the streaks of every mark come first
}

TEST_F(MagicSquareTest, AStreakTakesItsDrawsInTheDocumentedOrder) {
  constexpr float s = 3.0f;
  constexpr double k = 1.2;
  double life;
  float w, h, r, a, lift;
  {
    // Each draw has a statement of its own, because C++ does not fix the order in which the
    // operands of one expression are evaluated.
    Replay draw;
    life = (0.4 + 0.2 * draw.R()) * 0.3 / k;
    w = (0.02f + 0.04f * draw.U()) * s;
    h = (0.8f + 0.8f * draw.U()) * s;
    r = 0.7f + 0.2f * draw.U();
    a = kTurn * draw.UAngle();
    lift = (2.0f + draw.U()) * s;
  }
  auto* skill = new CSkill(kAt, 0xC8C86432u, s, 4.0f * s, k);
  // At 1.2 the streak marks are at 0.0167 and 0.0333 and the first band mark at 0.0833, so 0.02
  // crosses one streak mark.
  EXPECT_TRUE(Step(*skill, 0.02, 0.02));  // one streak mark, no band mark
  const std::vector<CBillboard*> streaks = Particles(5);
  ASSERT_EQ(streaks.size(), 1u);
  const auto* streak = dynamic_cast<const CPrimitive*>(streaks[0]);
  ASSERT_NE(streak, nullptr);
  // The streak starts on a circle of radius r * s and ends at 1.25 times that radius, raised by
  // lift. The vectors are compared exactly, so regrouping these float products could change the
  // last bit and fail the test.
  const D3DXVECTOR3 p0 = kAt + D3DXVECTOR3(std::cos(a) * r * s, 0.0f, std::sin(a) * r * s);
  const D3DXVECTOR3 p1 = kAt + D3DXVECTOR3(std::cos(a) * 1.25f * r * s, lift, std::sin(a) * 1.25f * r * s);
  EXPECT_EQ(TextureOf(streak), "effect06");
  EXPECT_DOUBLE_EQ(streak->life, life);
  EXPECT_EQ(streak->start.position, p0);
  EXPECT_EQ(streak->start.half_size, D3DXVECTOR2(w, h));
  // The red, green and blue of the circle's colour are kept, while its alpha of C8 is replaced by
  // 78.
  EXPECT_EQ(streak->start.color, 0x78C86432u);
  EXPECT_EQ(D3DXVECTOR3(streak->position_channel.x1), p1);
  EXPECT_FLOAT_EQ(streak->alpha_channel.x1[0], 0.2f);
  EXPECT_FLOAT_EQ(streak->alpha_channel.x2[0], 0.8f);
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 rise = p1 - p0;
  D3DXVec3Normalize(&axis, &rise);
  EXPECT_EQ(streak->direction, axis);
  EXPECT_EQ(streak->align, 1);
  EXPECT_EQ(streak->face_camera, 1);
  EXPECT_EQ(streak->depth_test, 1);
}

TEST_F(MagicSquareTest, ABandWidensAndFlattensWithItsTopRimClear) {
  constexpr float s = 3.0f;
  float b;
  {
    // The band's angle is the seventh draw; the six of the streak have to be used up first or b
    // would come from the wrong place in the sequence.
    Replay draw;
    draw.R();  // the streak of the same mark comes first: R, U, U, U, U', U
    for (int i = 0; i < 3; ++i) draw.U();
    draw.UAngle();
    draw.U();
    b = kTurn * draw.U();
  }
  auto* skill = new CSkill(kAt, 0xC8C86432u, s, 4.0f * s, 1.0);
  // Starting at 0.095 leaves the streak marks up to 0.08 behind, so exactly one streak draws
  // before the band.
  EXPECT_TRUE(Step(*skill, 0.105, 0.01));  // the marks at 0.1 of a streak and a band
  const std::vector<CEffectModel*> bands = EffectsOf<CEffectModel>();
  ASSERT_EQ(bands.size(), 1u);
  CEffectModel& band = *bands[0];
  EXPECT_EQ(band.layer, 5);
  EXPECT_DOUBLE_EQ(band.life, 0.3);
  EXPECT_EQ(band.start.position, kAt + D3DXVECTOR3(0.0f, 0.3f, 0.0f));
  EXPECT_EQ(band.start.scale, D3DXVECTOR3(0.7f * s, 4.0f * s, 0.7f * s));
  EXPECT_FLOAT_EQ(band.start.angle, b);
  EXPECT_EQ(band.start.top_color, 0x00C86432u);
  EXPECT_EQ(band.start.bottom_color, 0x64C86432u);
  EXPECT_FLOAT_EQ(band.start.uv[2], 2.0f);
  EXPECT_FLOAT_EQ(band.start.uv[3], 1.0f);
  EXPECT_EQ(band.model.columns, 12);
  EXPECT_EQ(band.model.rows, 1);
  EXPECT_NE(band.texture, nullptr);
  // The scale goes from (2.1, 12, 2.1) to (3, 0, 3): wider at the base while the height shrinks to
  // nothing.
  EXPECT_EQ(D3DXVECTOR3(band.scale_channel.x1), D3DXVECTOR3(s, 0.0f, s));
  EXPECT_FLOAT_EQ(band.angle_channel.x1[0], b + 0.15707964f);
  EXPECT_EQ(band.opacity_channel.function, &ef::ChannelEnvelope);
  EXPECT_EQ(band.opacity_channel.param.easing, &tovrane::EaseSquare);
  EXPECT_FLOAT_EQ(band.opacity_channel.x1[0], 0.2f);
  EXPECT_FLOAT_EQ(band.opacity_channel.x2[0], 0.6f);
  EXPECT_EQ(band.cull_back_faces, 0);
  const std::vector<CBillboard*> flashes = Textured("circle_18");
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(flashes[0]->start.color, 0x78C86432u);
  EXPECT_DOUBLE_EQ(flashes[0]->life, 0.3);
  // Half way into its rise the band shows a quarter below and stays clear on top.
  EXPECT_TRUE(Step(band, 0.03, 0.03));
  EXPECT_EQ(band.current_top_color >> 24, 0u);
  // The rise takes 0.2 of 0.3 s, or 0.06 s. At 0.03 s it is half done, the square easing makes
  // that 0.25, and 0.25 of the bottom alpha 0x64 = 100 is 25.
  EXPECT_NEAR(static_cast<double>(band.current_bottom_color >> 24), 25.0, 1.0);
}

TEST_F(MagicSquareTest, ABandWithoutAMeshShowsNothingAndStillEndsAtItsLife) {
  auto* skill = new CSkill(kAt, 0xC8C86432u, 3.0f, 12.0f, 1.0);
  // Loading the textures now keeps the failure armed below from being spent on one of them instead
  // of on the mesh.
  EXPECT_TRUE(Step(*skill, 0.105, 0.105));  // the first band loads the textures
  platform::test::FailDefaultPoolCreations(1);
  EXPECT_TRUE(Step(*skill, 0.205, 0.1));  // the second band's mesh cannot be built
  CEffectModel* failed = nullptr;
  for (CEffectModel* band : EffectsOf<CEffectModel>()) {
    if (band->model.rows == 0) {
      // Fails if a second band without rows turns up, so exactly one may have lost its mesh.
      EXPECT_EQ(failed, nullptr);
      failed = band;
    }
  }
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->texture, nullptr);
  EXPECT_EQ(failed->opacity_channel.function, &ef::ChannelNone);
  EXPECT_EQ(failed->scale_channel.function, &ef::ChannelNone);
  // The band without a mesh still counts towards the four that end the circle.
  EXPECT_EQ(skill->bands, 2);
  skill->SetFlag(0);  // no more bands
  // Starts the bands at clock 0, so the next two updates bring them to 0.29 and 0.31, either side
  // of their life of 0.3.
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.29);
  EXPECT_TRUE(Alive(failed));
  tovrane::UpdateAllEffects(0.02);
  EXPECT_FALSE(Alive(failed));
}

TEST_F(MagicSquareTest, SetFlagZeroStopsTheSkillCircleAtItsNextUpdate) {
  auto* skill = new CSkill(kAt, 0xC8C86432u, 3.0f, 12.0f, 1.0);
  skill->SetFlag(1);
  EXPECT_TRUE(Step(*skill, 0.05, 0.05));
  const std::size_t before = Particles(5).size();
  skill->SetFlag(0);
  // The frame passes several streak marks and the band mark at 0.1, so an unchanged count shows
  // that the circle ends before it emits.
  EXPECT_FALSE(Step(*skill, 0.2, 0.15));
  EXPECT_EQ(Particles(5).size(), before);
}

}  // namespace magic_square_test

// Lightning, beams and thunder balls: segment counts, re-jitter and fading of a volt, a run's
// window, the trail's history and v, a beam's end, a thunder ball's steps, strips split at points
// behind the camera, and shapes whose counts come from no number.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/particles/particle_fixture.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_table.h"

namespace {
using tovrane::CEffectBeam;
using tovrane::CEffectThunder;
using tovrane::CLightningRun;
using tovrane::CLightningVolt;
using tovrane::CThunderBall;

// Adds two measures to the particle frame: how many effects a layer holds, and which draw calls it
// issues.
class LightningTest : public ParticleTest {
 protected:
  // Without the subtraction, a layer with one bolt and some glows would count 2, and the count
  // would depend on whether a glow was ever made there. The layer is compared with
  // ParticleLayerCount first, so ForLayer is not asked about layers beyond it, such as the thunder
  // ball's 16.
  static std::int32_t LiveEffects(const std::int32_t layer) {
    // The particle manager of the layer is an effect of it too.
    const bool manager = layer < tovrane::ParticleLayerCount && tovrane::CVertexMgr::ForLayer(layer) != nullptr;
    return tovrane::EffectTable::Instance().LiveCount(layer) - (manager ? 1 : 0);
  }
  // The draw calls of one layer-5 pass inside a scene.
  std::vector<platform::test::RecordedDraw> RecordPass() {
    // Reset before recording, as one test records three passes and expects each to hold just its
    // own draws.
    platform::test::ResetDirect3DControls();
    return RecordLayer(5);
  }
};

// The segment count written into the bolt, and the count that must stand there after BuildPath.
struct SegmentCase {
  std::int32_t requested;
  std::int32_t built;
};

class ThunderSegmentTest : public LightningTest, public testing::WithParamInterface<SegmentCase> {};

// The count is written straight into the field, so BuildPath is what has to bring it into range,
// and it must write the result back to segments. A path of n segments has n + 1 points, which puts
// the end at index n.
TEST_P(ThunderSegmentTest, CountIsClampedWhenThePathIsBuilt) {
  const D3DXVECTOR3 start(-4.0f, 0.0f, 0.0f), apex(0.0f, 3.0f, 0.0f), end(4.0f, 0.0f, 0.0f);
  auto* bolt = new CEffectThunder(start, apex, end, 0.5f, 0.0f, 0, 0.0f, 0);
  bolt->segments = GetParam().requested;
  bolt->BuildPath();
  EXPECT_EQ(bolt->segments, GetParam().built);
  EXPECT_EQ(bolt->built_segments, GetParam().built);
  EXPECT_EQ(bolt->bolt_points[0], start);
  EXPECT_EQ(bolt->bolt_points[GetParam().built], end);
}

// The limits are 1 and 32: 0 and -7 rise to 1, 40 falls to 32, and 6 passes unchanged.
INSTANTIATE_TEST_SUITE_P(Counts, ThunderSegmentTest,
                         testing::Values(SegmentCase{0, 1}, SegmentCase{40, 32}, SegmentCase{-7, 1}, SegmentCase{6, 6}));

// With 8 segments the apex is point 4. Both halves are equally long here, so the exact comparison
// holds. For v, the test fixes the jump of 0.25 between the two values and leaves the starting
// value open apart from its sign.
TEST_F(LightningTest, TheCurvePassesTheApexHalfwayAndTheTextureJumpsAlongIt) {
  const D3DXVECTOR3 start(-4.0f, 0.0f, 0.0f), apex(0.0f, 3.0f, 0.0f), end(4.0f, 0.0f, 0.0f);
  auto* bolt = new CEffectThunder(start, apex, end, 0.5f, 0.0f, 0, 0.0f, 0);
  bolt->segments = 8;
  bolt->BuildPath();
  EXPECT_EQ(bolt->curve_points[4], apex);
  EXPECT_EQ(bolt->bolt_points[4], apex);  // no jitter
  EXPECT_GT(bolt->v_first, 0.0f);
  EXPECT_FLOAT_EQ(bolt->v_second - bolt->v_first, 0.25f);
}

TEST_F(LightningTest, AVoltRejittersAboutEveryOtherFrameFadesAndStopsAtEightyPerCent) {
  // The constructor puts the volt into the effect table, which updates it and removes it at its
  // end, so the test does not delete it.
  auto* volt = new CLightningVolt({-4.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 0.3f, 0, 0.5f, 8, 1.0);
  // The float is widened on purpose: 0.03f as a double differs from the double 0.03, and the
  // comparison is exact.
  EXPECT_EQ(volt->rejitter_interval, static_cast<double>(0.03f));
  EXPECT_EQ(volt->last_drawn, 8);
  tovrane::UpdateAllEffects(0.0);
  int changes_before = 0, changes_after = 0;
  for (int frame = 1; frame < 60; ++frame) {
    const D3DXVECTOR3 inner = volt->bolt_points[3];
    tovrane::UpdateAllEffects(1.0 / 60.0);
    const bool changed = volt->bolt_points[3] != inner;
    // Frame 48 is 0.8 s, 80% of the life. Frame 49 is counted on neither side, so rounding of the
    // summed clock cannot decide the result.
    if (frame <= 48) changes_before += changed ? 1 : 0;
    if (frame >= 50) changes_after += changed ? 1 : 0;
    if (frame == 30) {
      // 127.5 is truncated to 127. The shift leaves the alpha byte of the colour.
      EXPECT_EQ(volt->strip_color >> 24, 127u);  // (1 - 0.5) x 255
    }
  }
  // 0.8 s / 0.03 s is about 26.7 changes. Two frames last 0.033 s, so a timer restarted from zero
  // at each change would give only 24 and fail: the surplus has to carry over.
  EXPECT_GE(changes_before, 25);
  EXPECT_LE(changes_before, 28);
  EXPECT_EQ(changes_after, 0);
  EXPECT_EQ(volt->rejitter_interval, 0.0);
  EXPECT_EQ(LiveEffects(5), 1);
  // 59 frames have brought the clock to 0.983 s, so these two frames take it past the life of 1 s.
  tovrane::UpdateAllEffects(2.0 / 60.0);
  EXPECT_EQ(LiveEffects(5), 0);
}

// A jitter of 0 and a segment count of 0 ask the volt to work out its own. The apex lies halfway
// between the ends, which gives the two legs of 10.
TEST_F(LightningTest, AVoltTakesItsShapeFromThePathWhenGivenNone) {
  // L = 10 + 10: jitter L x width / 10 = 4, segments trunc(L / width / 5) = 2.
  auto* volt = new CLightningVolt({-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 2.0f, 0, 0.0f, 0, 1.0);
  EXPECT_EQ(volt->jitter, 4.0f);
  EXPECT_EQ(volt->segments, 2);
  EXPECT_EQ(volt->last_drawn, 2);
}

// Shapes for which length / width / 5 gives no usable segment count.
struct DegenerateCase {
  const char* name;
  D3DXVECTOR3 start, apex, end;
  float width;
};

class DegenerateBoltTest : public LightningTest, public testing::WithParamInterface<DegenerateCase> {};

// Volt and run both get 0 segments and must derive the count. Converting infinity or NaN to an
// integer is undefined in C++, so such a quotient has to be caught before the conversion. The
// updates and the pass then take the shape through drawing at half its life.
TEST_P(DegenerateBoltTest, BuildsOneSegmentAndDrawsNoNumberless) {
  const DegenerateCase& c = GetParam();
  auto* volt = new CLightningVolt(c.start, c.apex, c.end, c.width, 0, 0.1f, 0, 1.0);
  auto* run = CLightningRun::Create(u"thunder_00", c.start, c.apex, c.end, c.width, 0, 0.1f, 0, 0, 1.0, 0.5f);
  EXPECT_EQ(volt->segments, 1);
  EXPECT_EQ(volt->built_segments, 1);
  EXPECT_EQ(run->segments, 1);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.5);
  RecordPass();
}

// NoWidth divides by zero and gives infinity, NoLength gives 0, which rises to 1, and NaNWidth
// gives NaN.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DegenerateBoltTest,
    testing::Values(DegenerateCase{"NoWidth", {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f},
                    DegenerateCase{"NoLength", {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f},
                    DegenerateCase{"NaNWidth", {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                                   std::numeric_limits<float>::quiet_NaN()}),
    [](const testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// A point in the run's life and the window of path points expected there.
struct RunCase {
  std::int32_t segments;
  double fraction_of_life;
  std::int32_t first, last;
};

class LightningRunTest : public LightningTest, public testing::WithParamInterface<RunCase> {};

// The clock is set directly and Update gets no time, so the window belongs to exactly that
// fraction of the 2 s life. At fraction 1.0 Update must still answer true.
TEST_P(LightningRunTest, DrawsItsWindowOfThePath) {
  const RunCase& c = GetParam();
  auto* run = CLightningRun::Create(u"thunder_00", {-4.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 0.2f,
                                    0, 0.1f, c.segments, 0, 2.0, 0.2f);
  EXPECT_EQ(run->caps, 1);
  run->clock = 2.0 * c.fraction_of_life;
  EXPECT_TRUE(run->Update(0.0));
  EXPECT_EQ(run->first_drawn, c.first);
  EXPECT_EQ(run->last_drawn, c.last);
}

// 0.4 x 32 = 12.8 gives 12 and 0.6 x 32 = 19.2 gives 19. The window is not simply centred on the
// fraction, which would give 0 to 3 at the start: it is empty at point 0 when the life begins and
// empty again at point 32 when it ends.
INSTANTIATE_TEST_SUITE_P(Windows, LightningRunTest,
                         testing::Values(RunCase{32, 0.5, 12, 19},  // trunc(0.4 n) to trunc(0.6 n)
                                         RunCase{7, 0.5, 2, 4}, RunCase{32, 0.0, 0, 0}, RunCase{32, 1.0, 32, 32}));

TEST_F(LightningTest, TheTrailKeeps129PointsAndItsVFollowsTheDistance) {
  auto* beam = new CEffectBeam(0xFFFFFFFFu, 0, 10.0, 0.5f, 0.0f);
  // The 130th point pushes out the oldest and the rest move down by one, so index 0 holds x = 2.
  for (int i = 1; i <= 130; ++i) tovrane::efEffect::TrailAppend(beam, D3DXVECTOR3(static_cast<float>(i), 0.0f, 0.0f));
  EXPECT_EQ(beam->last_index, 128);
  EXPECT_EQ(beam->points[0].x, 2.0f);
  EXPECT_EQ(beam->points[128].x, 130.0f);
  // One unit between points: v steps by 1 x (1 - 0) / (2 x 0.5) = 1.
  EXPECT_FLOAT_EQ(beam->vs[128] - beam->vs[127], 1.0f);
  EXPECT_EQ(beam->ages[128], 0.0);
  // Moves the newest point instead of adding one. Its neighbour stays at 129, so the distance
  // becomes 3 and v is worked out again from there.
  tovrane::efEffect::TrailMoveHead(beam, D3DXVECTOR3(132.0f, 0.0f, 0.0f));
  EXPECT_EQ(beam->points[128].x, 132.0f);
  EXPECT_FLOAT_EQ(beam->vs[128] - beam->vs[127], 3.0f);
}

TEST_F(LightningTest, TheFirstTrailPointIsBornExpiredAndABeamOfNoWidthKeepsItsV) {
  auto* beam = new CEffectBeam(0xFFFFFFFFu, 1, 0.5, 0.0f, 0.0f);
  tovrane::efEffect::TrailMoveHead(beam, D3DXVECTOR3(1.0f, 0.0f, 0.0f));  // no point yet: nothing
  EXPECT_EQ(beam->last_index, -1);
  // The v step divides by twice the width, which is 0 here, so v has to stay put despite the 5
  // units between the points.
  tovrane::efEffect::TrailAppend(beam, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  tovrane::efEffect::TrailAppend(beam, D3DXVECTOR3(5.0f, 0.0f, 0.0f));
  // The age equals the beam's life of 0.5 from the start.
  EXPECT_EQ(beam->ages[0], 0.5);
  EXPECT_EQ(beam->vs[0], 0.0f);
  EXPECT_EQ(beam->vs[1], 0.0f);
}

TEST_F(LightningTest, ABeamEndsOnceItsPointsAgedOutAndItsParticlesEnded) {
  auto* beam = new CEffectBeam(0xFFFFFFFFu, 0, 0.5, 0.5f, 2.0f);
  for (int i = 0; i < 3; ++i) tovrane::efEffect::TrailAppend(beam, D3DXVECTOR3(static_cast<float>(i), 0.0f, 0.0f));
  auto* glow = new CountedBillboard(Desc(), 5, 1.0);
  beam->particles.push_back(glow);
  tovrane::UpdateAllEffects(0.0);
  // 0.6 s exceeds the points' life of 0.5 s but not the glow's 1.0 s, so the beam has to wait for
  // its glow.
  for (int i = 0; i < 6; ++i) tovrane::UpdateAllEffects(0.1);
  EXPECT_EQ(beam->all_dead, 1);
  EXPECT_FLOAT_EQ(beam->vs[2] - beam->vs[1], 1.0f);  // both living points moved on alike
  EXPECT_EQ(LiveEffects(5), 1);  // the glow still lives
  // At 1.1 s the glow is over too. The beam is removed in this loop, so its fields must be read
  // before it.
  for (int i = 0; i < 5; ++i) tovrane::UpdateAllEffects(0.1);
  EXPECT_EQ(LiveEffects(5), 0);
  EXPECT_EQ(CountedBillboard::live, 0);
}

TEST_F(LightningTest, AThunderBallOfLifeOneStopsAfter35Steps) {
  CThunderBall::Create({0.0f, 0.0f, 0.0f}, 0, 1.0, 1.0f, 18.0f);
  tovrane::UpdateAllEffects(0.0);
  // 33 steps in 0.5 s are about 0.015 s apart.
  for (int i = 0; i < 100; ++i) tovrane::UpdateAllEffects(0.005);  // 0.5 s: 33 steps
  EXPECT_EQ(LiveEffects(16), 1);
  EXPECT_EQ(LiveEffects(5), 33);
  // Two glows a step (none has ended yet), with the flicker as their alpha's easing.
  const tovrane::CVertexMgr* glows = tovrane::CVertexMgr::ForLayer(5);
  ASSERT_NE(glows, nullptr);
  EXPECT_EQ(glows->Particles().size(), 66u);
  EXPECT_EQ(glows->Particles()[0]->alpha_channel.param.easing, &tovrane::efEffect::EaseFlicker);
  // The mask leaves out the alpha, which the flicker keeps changing.
  EXPECT_EQ(glows->Particles()[0]->current.color & 0x00FFFFFFu, 0xC86432u);
  EXPECT_EQ(glows->Particles()[0]->depth_test, 0);
  // 0.6 s would have room for about 40 steps, but the ball ends at 35. What it made on layer 5
  // outlives it.
  for (int i = 0; i < 20; ++i) tovrane::UpdateAllEffects(0.005);
  EXPECT_EQ(LiveEffects(16), 0);
  EXPECT_EQ(LiveEffects(5), 35);
}

TEST_F(LightningTest, AThunderBallWithoutALifeEndsAfterItsFirstStep) {
  // Ordered comparisons with NaN are false, so the check that ends the ball must also end it when
  // its comparison fails.
  for (const double life : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    CThunderBall::Create({0.0f, 0.0f, 0.0f}, 1, life, 1.0f, 18.0f);
    tovrane::UpdateAllEffects(0.0);
    tovrane::UpdateAllEffects(0.016);
    EXPECT_EQ(LiveEffects(16), 0) << life;
    // Clears what the step left behind, so the next life starts from an empty table.
    tovrane::ClearAllEffects();
  }
}

TEST_F(LightningTest, ABoltCrossingBehindTheCameraDrawsTwoStrips) {
  auto* bolt = new CEffectThunder({-4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -20.0f}, {4.0f, 0.0f, 0.0f}, 0.3f, 0.0f, 0, 0.0f, 0);
  bolt->segments = 16;
  bolt->BuildPath();
  // The window is set by hand on a plain bolt, where a volt sets last_drawn to its segment count
  // itself.
  bolt->last_drawn = 16;
  tovrane::UpdateAllEffects(0.0);
  std::vector<platform::test::RecordedDraw> draws = RecordPass();
  // An ASSERT, since both entries are indexed below.
  ASSERT_EQ(draws.size(), 2u);
  for (const platform::test::RecordedDraw& draw : draws) {
    EXPECT_STREQ(draw.call, "DrawPrimitiveUP");
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.fvf, tovrane::ParticleFVF);
  }
  EXPECT_EQ(draws[0].primitive_count, draws[1].primitive_count);  // the curve is symmetric

  bolt->apex = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
  // -1 matches no count BuildPath can produce, so the path made with the old apex cannot pass for
  // current.
  bolt->built_segments = -1;
  bolt->BuildPath();
  draws = RecordPass();
  ASSERT_EQ(draws.size(), 1u);
  // Two vertices a point make 34, and a strip has two triangles fewer than vertices.
  EXPECT_EQ(draws[0].primitive_count, 32u);  // 17 points
  // A window whose first and last point are the same holds no segment, so no draw call may be
  // issued.
  bolt->first_drawn = 10;
  bolt->last_drawn = 10;
  EXPECT_TRUE(RecordPass().empty());
}

}  // namespace

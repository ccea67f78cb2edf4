// The drains: a row of three leaving 0.1 s apart with their sounds, the arrival that ends a drain
// and fades its head, a target at the source without a direction, the fast drains' turn and
// their doubled trail points and sparks, at most one of each a frame, a paused group, the source
// of id 155, and the rising motes' alpha and spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/hits/drains.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/lightning/effect_beam.h"

namespace drains_test {

using tovrane::CBillboard;
using tovrane::efEffect::CDrain;
namespace ef = tovrane::efEffect;

// Follows drains from launch to arrival by stepping time in small frames and reading the drain,
// its beam and the sparks on layer 5. A drain moves toward its target while adding points to a
// beam that is an effect of its own and lives on after the drain has ended. The opening update of
// 0.0 runs the first frame without passing time, which already lays one trail point. The far
// target is 1000 units off, so a drain sent there stays in flight for the whole of a short test.
const D3DXVECTOR3 kSource(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 kFar(1000.0f, 1.0f, 0.0f);

class DrainsTest : public UpperHitTest {
 protected:
  // Looks the pointer up without reading through it, so it also answers for a drain that has
  // already ended.
  static bool Alive(const CDrain* drain) {
    const auto live = Live<CDrain>();
    return std::find(live.begin(), live.end(), drain) != live.end();
  }
  // A drain still waiting to start has no beam and counts as 0. The index is that of the newest
  // point, hence the added one.
  static int Points(const CDrain& drain) { return drain.beam == nullptr ? 0 : drain.beam->last_index + 1; }
  // Counts everything on layer 5, so it gives a single drain's sparks only while nothing else uses
  // that layer.
  static int Sparks() { return static_cast<int>(Particles(5).size()); }
  static bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(DrainsTest, ThreeDrainsLeaveATenthOfASecondApartWithTheirSounds) {
  ef::MakeDrain_72(kSource, kFar, 1.0f);
  const auto drains = Live<CDrain>();
  ASSERT_EQ(drains.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The waits are 0, 0.1 and 0.2 s, held as negative clocks that run up to 0.
    EXPECT_NEAR(drains[i]->clock, -0.1 * static_cast<double>(i), 1e-12);
    EXPECT_EQ(drains[i]->colours.beam, 0xC8B428B4u);
    EXPECT_FLOAT_EQ(drains[i]->size, 0.3f);
    EXPECT_GT(drains[i]->launch.y, 0.0f);
    EXPECT_NEAR(D3DXVec3Length(&drains[i]->launch), 1.0f, 1e-6f);
  }
  // At creation ef048 has sounded for the first drain only. The other two add theirs when their
  // waits run out, which the counts below follow.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef048", "ef104"}));
  tovrane::UpdateAllEffects(0.0);
  // Ten frames make 0.167 s, past the second drain's wait of 0.1 s but short of the third's 0.2 s.
  for (int frame = 0; frame < 10; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "ef048"), 2);
  EXPECT_NE(drains[0]->beam, nullptr);
  EXPECT_NE(drains[1]->beam, nullptr);
  EXPECT_EQ(drains[2]->beam, nullptr);  // not started yet at 0.167 s
  // Fifteen frames in all make 0.25 s, so the third drain has started too.
  for (int frame = 0; frame < 5; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "ef048"), 3);
  EXPECT_NE(drains[2]->beam, nullptr);
}

TEST_F(DrainsTest, ADrainAtItsTargetEndsInItsFirstFrameWithOnePointAndAFadingHead) {
  // With source and target equal the direction has length zero, and dividing by that length would
  // give NaN. The finiteness checks below look for it in the head's channel, the trail point and
  // the sparks.
  ef::LaunchDrain(0, kSource, kSource, 0.3f, 1.0, ef::BlueDrain, 1, 0.0);
  const auto drains = Live<CDrain>();
  ASSERT_EQ(drains.size(), 1u);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Live<CDrain>().empty());
  // The drain has gone but its beam remains, holding the head while it fades.
  const auto beams = Live<tovrane::CEffectBeam>();
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0]->last_index, 0);
  ASSERT_EQ(beams[0]->particles.size(), 1u);
  const CBillboard* head = beams[0]->particles[0];
  EXPECT_DOUBLE_EQ(head->life, 0.3);
  EXPECT_EQ(head->alpha_channel.function, ef::ChannelEnvelope);
  EXPECT_TRUE(std::isfinite(head->alpha_channel.x2[0]));
  EXPECT_TRUE(Finite(beams[0]->points[0]));
  for (const CBillboard* spark : Particles(5)) EXPECT_TRUE(Finite(spark->start.position));
  // 30 frames are 0.5 s, longer than the head's 0.3 s fade, after which nothing keeps the beam.
  for (int frame = 0; frame < 30; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  EXPECT_TRUE(Live<tovrane::CEffectBeam>().empty());  // the head faded, the point was never alive
}

TEST_F(DrainsTest, ATargetWithinOneFramesStepIsReachedInTheFirstFrameThatPassesTime) {
  auto* const drain = ef::LaunchDrain(0, kSource, kSource + D3DXVECTOR3(0.5f, 0.0f, 0.0f), 0.3f, 1.0, ef::BlueDrain, 1, 0.0);
  tovrane::UpdateAllEffects(0.0);
  // Half a unit away is not yet arrival: unlike a target at the source, this one needs a step of
  // more than zero.
  ASSERT_TRUE(Alive(drain));  // the first call passes no time
  tovrane::UpdateAllEffects(1.0 / 60.0);
  EXPECT_FALSE(Alive(drain));
  const auto beams = Live<tovrane::CEffectBeam>();
  ASSERT_EQ(beams.size(), 1u);
  // The last trail point sits exactly on the target, not where the full step of that frame would
  // have carried it.
  EXPECT_EQ(beams[0]->points[beams[0]->last_index], kSource + D3DXVECTOR3(0.5f, 0.0f, 0.0f));
}

// Pairs a speed with whether the turn is complete after half a real second. Speed multiplies time,
// so 0.5 s is a full scaled second at speed 2 but only half of one at speed 1.
struct SpeedCase {
  double speed;
  bool turned_by_half_a_second;
};

class DrainTurnTest : public DrainsTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DrainTurnTest, TurnsTowardTheTargetWithinOneScaledSecond) {
  auto* const drain = ef::LaunchDrain(0, kSource, kFar, 0.3f, GetParam().speed, ef::PurpleDrain, 0, 0.0);
  tovrane::UpdateAllEffects(0.0);
  for (int frame = 0; frame < 30; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  // The heading is measured from the movement of one more frame after the half second, so it needs
  // the position from before that frame.
  const D3DXVECTOR3 before = drain->position;
  tovrane::UpdateAllEffects(1.0 / 60.0);
  D3DXVECTOR3 step = drain->position - before;
  D3DXVec3Normalize(&step, &step);
  const D3DXVECTOR3 to_target = kFar - before;
  // This is the cosine of the angle between the step and the line to the target: 1 means straight
  // at it, and 0.999 is about 2.6 degrees off.
  const float along = D3DXVec3Dot(&step, &to_target) / D3DXVec3Length(&to_target);
  if (GetParam().turned_by_half_a_second) {
    EXPECT_NEAR(along, 1.0f, 1e-5f);
  } else {
    EXPECT_LT(along, 0.999f);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, DrainTurnTest, ::testing::Values(SpeedCase{1.0, false}, SpeedCase{2.0, true}));

TEST_F(DrainsTest, TheFastDrainAddsTwiceTheTrailPointsAndSparksASecond) {
  auto* const slow = ef::LaunchDrain(0, kSource, kFar, 0.3f, 1.0, ef::PurpleDrain, 0, 0.0);
  tovrane::UpdateAllEffects(0.0);
  // The frames must be this short because a frame adds at most one point. At speed 2 a point is
  // due every 1/120 s, longer than 1/150 s; with frames of 1/60 s the limit would hide the
  // doubling.
  for (int frame = 0; frame < 45; ++frame) tovrane::UpdateAllEffects(1.0 / 150.0);
  const int slow_points = Points(*slow);
  const int slow_sparks = Sparks();
  // The slow drain's counts are taken before this, as clearing ends it. Without the clearing its
  // sparks would be added to the fast drain's.
  tovrane::ClearAllEffects();
  auto* const fast = ef::LaunchDrain(0, kSource, kFar, 0.3f, 2.0, ef::PurpleDrain, 0, 0.0);
  tovrane::UpdateAllEffects(0.0);
  for (int frame = 0; frame < 45; ++frame) tovrane::UpdateAllEffects(1.0 / 150.0);
  // 0.3 s in frames of 1/150 s (before any spark dies): the first point and one per sixtieth of
  // a scaled second, one spark per forty-fifth.
  EXPECT_NEAR(slow_points, 1 + 18, 1);
  // At speed 2, 0.3 s is 0.6 scaled seconds: 36 points at sixty a second and 27 sparks at
  // forty-five. The margin of one allows for a tick that rounding moves across the last frame.
  EXPECT_NEAR(Points(*fast), 1 + 36, 1);
  EXPECT_NEAR(slow_sparks, 13, 1);
  EXPECT_NEAR(Sparks(), 27, 1);
}

TEST_F(DrainsTest, ALongFrameAddsOneTrailPointAndOneSpark) {
  auto* const drain = ef::LaunchDrain(0, kSource, kFar, 0.3f, 1.0, ef::BlueDrain, 1, 0.0);
  tovrane::UpdateAllEffects(0.0);
  ASSERT_EQ(Points(*drain), 1);
  // 0.2 s would be due twelve points at sixty a second, yet the trail grows from one to two:
  // overdue ticks do not pile up in one frame.
  tovrane::UpdateAllEffects(0.2);
  EXPECT_EQ(Points(*drain), 2);
  EXPECT_EQ(Sparks(), 1);
  const CBillboard* spark = Particles(5)[0];
  EXPECT_EQ(TextureOf(spark), "ball_02");
  EXPECT_EQ(spark->start.color, 0xA05050B4u);
  // The spark's channel ends at least 8 times the drain's size below its start, here 2.4 units for
  // a size of 0.3.
  EXPECT_LT(spark->position_channel.x1[1], spark->start.position.y - 8.0f * 0.3f + 1e-5f);
}

TEST_F(DrainsTest, APausedGroupDoesNotMove) {
  auto* const drain = ef::LaunchDrain(0, kSource, kFar, 0.3f, 1.0, ef::BlueDrain, 1, 0.0);
  tovrane::UpdateAllEffects(0.0);
  // Moves the drain once before the pause, so that standing still afterwards is due to the pause
  // and not to a drain yet to set off.
  tovrane::UpdateAllEffects(1.0 / 60.0);
  const D3DXVECTOR3 before = drain->position;
  {
    // The restriction lasts as long as this object, so the inner block's end lets the drain's
    // group run again for the last check.
    const tovrane::core::effect_group_scope_t paused(2, false);  // only group 2 runs
    for (int frame = 0; frame < 10; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  }
  EXPECT_EQ(drain->position, before);
  tovrane::UpdateAllEffects(1.0 / 60.0);
  EXPECT_NE(drain->position, before);
}

TEST_F(DrainsTest, Id155SendsSixFastDrainsFromTheOffsetSource) {
  tovrane::EffectRequest request;
  request.id = 155;
  request.position = kSource;
  request.scale = 2.0f;
  request.param.x = -1.0f;
  request.SetValue(4.0f);
  request.extra = 3.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const auto drains = Live<CDrain>();
  ASSERT_EQ(drains.size(), 6u);
  for (const CDrain* drain : drains) {
    // The offset is param.x times the value on x, -1 times 4, and the extra on y. The request's
    // position is the target, so the drains fly toward it. No update has run yet, so the position
    // is still the starting point.
    EXPECT_EQ(drain->position, kSource + D3DXVECTOR3(-4.0f, 3.0f, 0.0f));
    EXPECT_EQ(drain->target, kSource);
    EXPECT_DOUBLE_EQ(drain->speed, 2.0);
    // Speed 2 is what makes these the fast drains. The size stays 0.3 although the request's scale
    // is 2.
    EXPECT_FLOAT_EQ(drain->size, 0.3f);
  }
  EXPECT_NEAR(drains[5]->clock, -0.5, 1e-12);
}

TEST_F(DrainsTest, Id155WithAValueOfNoNumberStartsAtThePosition) {
  tovrane::EffectRequest request;
  request.id = 155;
  request.position = kSource;
  request.param.x = 1.0f;
  // All bits set is a NaN when read as a float. With the infinite extra beside it, neither part of
  // the offset is usable, and the drain must start at the request's position instead.
  request.SetValue(std::int32_t{-1});  // the bits of a NaN
  request.extra = std::numeric_limits<float>::infinity();
  tovrane::CreateEffectById(request);
  const auto drains = Live<CDrain>();
  ASSERT_EQ(drains.size(), 6u);
  EXPECT_EQ(drains[0]->position, kSource);
  tovrane::UpdateAllEffects(0.0);
  // The first drain starts on its target and ends in the frame that passes no time; the other five
  // are still waiting on negative clocks.
  EXPECT_EQ(Live<CDrain>().size(), 5u);  // the first one is at its target at once
}

TEST_F(DrainsTest, Ids315And81TakeAThirdOfTheScaleOrTheWholeInTheBlueScheme) {
  tovrane::EffectRequest request;
  request.position = kSource;
  request.target = kFar;
  request.scale = 3.0f;
  request.id = 315;
  tovrane::CreateEffectById(request);
  request.id = 81;
  tovrane::CreateEffectById(request);
  const auto drains = Live<CDrain>();
  // Three drains for each request in order, so index 0 belongs to id 315 and index 3 to id 81. At
  // scale 3 their sizes are 0.3 and 0.9.
  ASSERT_EQ(drains.size(), 6u);
  EXPECT_FLOAT_EQ(drains[0]->size, 0.3f);
  EXPECT_FLOAT_EQ(drains[3]->size, 0.9f);
  EXPECT_EQ(drains[3]->colours.head, 0x78283CFFu);
  EXPECT_EQ(drains[3]->blue, 1);
}

TEST_F(DrainsTest, MotesTakeReducedAlphaAndRiseOneEveryHundredthOfASecond) {
  ef::MakeParticles_83(kSource, 0xC8643296u, 2.0f, 5);
  const std::vector<CBillboard*> motes = Particles(5);
  ASSERT_EQ(motes.size(), 120u);
  // The shift binds before the bitwise or, so this is alpha 93 over the unchanged colour bits; the
  // alpha passed in was 0xC8, which is 200.
  EXPECT_EQ(motes[0]->start.color, 93u << 24 | 0x643296u);
  EXPECT_EQ(motes[0]->clock, 0.0);
  // The wait grows by 0.01 s a mote, so the last of 120 waits 119 times that, 1.19 s.
  EXPECT_NEAR(motes[119]->clock, -1.19, 1e-12);
  for (const CBillboard* mote : motes) {
    // Height is left out, because the 2.0 passed in limits only the horizontal distance from the
    // source.
    const D3DXVECTOR3 flat(mote->start.position.x - kSource.x, 0.0f, mote->start.position.z - kSource.z);
    EXPECT_LE(D3DXVec3Length(&flat), 2.0f + 1e-5f);
    EXPECT_FLOAT_EQ(mote->start.half_size.y, 2.0f * mote->start.half_size.x);
  }
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef077b"}));
}

}  // namespace drains_test

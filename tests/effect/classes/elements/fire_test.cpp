// The fire spells as their requesters meet them: the bolt's flight (its speed and life defaults,
// its facing, the arc that ends on the ground and falls on), the fire balls' cut paths and the
// spiral, the breaths, the ground flames (their side, the missed ticks of a long frame, a row of
// none, the stat-up columns), the burst that lands and scatters eight fragments, and the hit
// rectangles of them all. The requester-owned effects stay out of the effect table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effect/classes/elements/fire_burst.h"
#include "effect/classes/elements/fire_projectiles.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect_table.h"
#include "core/scene3d/effect_runtime.h"
#include "tlib/sys/random.h"

namespace fire_test {

using tovrane::CEffect;
using tovrane::EffectPoint;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

constexpr float kPi = std::numbers::pi_v<float>;

// The first value goes in through SetValue and the second into extra; what they mean depends on
// the id, such as a signed flame count for 97. The parameter defaults to 1.
EffectRequest Request(const std::int32_t id, const D3DXVECTOR3& at, const float first, const float second = 0.0f,
                      const float param = 1.0f) {
  EffectRequest request;
  request.id = id;
  request.position = at;
  request.scale = 1.0f;
  request.param.x = param;
  request.SetValue(first);
  request.extra = second;
  return request;
}

class FireTest : public UpperHitTest {
 protected:
  // Runs an owned effect as its requester does: its clock and update, `frames` of `step`.
  static bool Drive(CEffect& effect, const double step, const int frames) {
    // The clock moves before Update, which expects it to stand at the end of the step already. The
    // table is updated as well, because the flames and particles an owned effect makes live there.
    // The loop stops at the first false, and the effect is not deleted: it belongs to the caller.
    bool alive = true;
    for (int i = 0; i < frames && alive; ++i) {
      effect.clock += step;
      alive = effect.Update(step);
      tovrane::UpdateAllEffects(step);
    }
    return alive;
  }
  static bool InTheTable(const CEffect* effect) {
    for (const CEffect* entry : tovrane::EffectTable::Instance().entries) {
      if (entry == effect) return true;
    }
    return false;
  }
  // AppendPoints adds to the list it is given, so each call starts from an empty one and the size
  // is the number of rectangles at this moment.
  static std::vector<EffectPoint> Rects(CEffect& effect) {
    std::vector<EffectPoint> points;
    effect.AppendPoints(&points);
    return points;
  }
};

TEST_F(FireTest, ABoltWithoutSpeedOrLifeFlies20UnitsInASecond) {
  ef::CFireShoot right({0.0f, 2.0f, 0.0f}, 0xC8C85032u, 0.0f, 0.0, 0.0f, false, 0.0, 1.0f, 1.0f);
  // Checked before the second bolt is built, which would add its own sounds to the list.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef063"}));
  EXPECT_DOUBLE_EQ(right.life, 1.0);
  EXPECT_EQ(right.start, D3DXVECTOR3(0.0f, 2.0f, -1.0f));
  EXPECT_NEAR(right.end.x, 20.0f, 1e-5f);
  EXPECT_NEAR(right.end.y, 2.0f, 1e-5f);
  ef::CFireShoot left({0.0f, 2.0f, 0.0f}, 0xC8C85032u, 0.0f, 0.0, 0.0f, false, 0.0, -1.0f, 1.0f);
  EXPECT_NEAR(left.end.x, -20.0f, 1e-4f);
  EXPECT_NEAR(left.end.y, 2.0f, 1e-4f);
  EXPECT_FALSE(InTheTable(&right));
  // Ten additions of 0.1 come to slightly less than 1.0 in double arithmetic, so the tenth frame
  // may not reach the life. The next line therefore allows two frames for the end.
  EXPECT_TRUE(Drive(right, 0.1, 9));
  EXPECT_FALSE(Drive(right, 0.1, 2));  // ends at its life
}

TEST_F(FireTest, AnArcEndsOnTheGroundAndTheBallFallsOnBelowIt) {
  ef::CFireShoot bolt({0.0f, 3.0f, 0.0f}, 0xC8C85032u, 10.0f, 0.5, 4.0f, false, 0.0, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(bolt.end.y, 0.0f);
  std::vector<tovrane::CBillboard*> balls;
  // The ball is told from the other particles of the layer by its class.
  for (tovrane::CBillboard* particle : Particles(5)) {
    if (dynamic_cast<tovrane::CBBAfter*>(particle) != nullptr) balls.push_back(particle);
  }
  ASSERT_EQ(balls.size(), 1u);
  tovrane::CBillboard& ball = *balls[0];
  // With the position bit set the path goes on after the life of 0.5 s; the straight bolt's ball
  // in the next test has no bit set.
  EXPECT_EQ(ball.active_channels, tovrane::ChannelBitPosition);
  // Setting the clock and updating by 0 s reads the path at a chosen time without running the
  // frames before it.
  ball.clock = 0.49;
  EXPECT_TRUE(ball.Update(0.0));
  EXPECT_GT(ball.current.position.y, 0.0f);
  ball.clock = 0.52;  // past the end the arc goes on down
  // Update reports the end but has still moved the ball, so the current position can be checked
  // after a false.
  EXPECT_FALSE(ball.Update(0.0));
  EXPECT_LT(ball.current.position.y, 0.0f);
  EXPECT_GT(ball.current.position.x, bolt.end.x);
}

// A straight bolt above the ground would never come down: its ball ends with its life instead of
// flying on for ever.
TEST_F(FireTest, AStraightBoltsBallEndsWithItsLife) {
  ef::CFireShoot bolt({0.0f, 3.0f, 0.0f}, 0xC8C85032u, 10.0f, 0.5, 0.0f, false, 0.0, 1.0f, 1.0f);
  const std::vector<tovrane::CBillboard*> held = Particles(5);
  ASSERT_EQ(held.size(), 1u);
  tovrane::CBillboard& ball = *held[0];
  EXPECT_EQ(ball.active_channels, 0u);
  // The end is inclusive: a clock equal to the life already ends the ball.
  ball.clock = 0.5;
  EXPECT_FALSE(ball.Update(0.0));
}

TEST_F(FireTest, TheGroundFlameBoltStartsItsFlames0Point1sBeforeLanding) {
  // The factory hands the bolt to its requester, here the unique_ptr, which has to keep it alive
  // while shoot and its children are used.
  std::unique_ptr<CEffect> bolt(tovrane::CreateEffectById(Request(117, {0.0f, 4.0f, 0.0f}, 10.0f, 5.0f)));
  auto* const shoot = dynamic_cast<ef::CFireShoot*>(bolt.get());
  ASSERT_NE(shoot, nullptr);
  EXPECT_DOUBLE_EQ(shoot->life, 0.5);
  ASSERT_EQ(shoot->children.size(), 2u);
  // The bolt lands at 0.5 s and the flames start 0.1 s earlier, so the children wait with a clock
  // of 0.1 - 0.5 = -0.4.
  for (const CEffect* child : shoot->children) EXPECT_DOUBLE_EQ(child->clock, -0.4);
  const auto* const first = dynamic_cast<const ef::CGroundFlame*>(shoot->children[0]);
  const auto* const second = dynamic_cast<const ef::CGroundFlame*>(shoot->children[1]);
  EXPECT_FLOAT_EQ(first->direction, 1.0f);
  EXPECT_FLOAT_EQ(second->direction, -1.0f);
  EXPECT_EQ(first->total, 3);
  EXPECT_FLOAT_EQ(first->size, 0.5f);
  EXPECT_FALSE(InTheTable(bolt.get()));
  // In flight only the head's rectangle; once the flames have started, theirs follow.
  EXPECT_EQ(Rects(*shoot).size(), 1u);
  EXPECT_TRUE(Drive(*shoot, 0.05, 9));  // 0.45 s: the first flames are out
  EXPECT_EQ(Rects(*shoot).size(), 1u + 2u);
  // Thirteen frames make 0.65 s, past the bolt's life of 0.5. It stays alive all the same, because
  // its two rows of flames are still burning.
  EXPECT_TRUE(Drive(*shoot, 0.05, 4));
  EXPECT_EQ(Rects(*shoot).size(), 2u * 3u);  // the head is done; three flames a row
}

// dx and dy give the direction of flight, and life and end_x are the expected results. A life of 0
// marks a direction that never meets the ground.
struct BallCase {
  const char* name;
  float dx, dy;
  double life;
  float end_x;
};

class FireBallTest : public FireTest, public ::testing::WithParamInterface<BallCase> {};

TEST_P(FireBallTest, TheBallIsCutWhereItMeetsTheGround) {
  const BallCase& c = GetParam();
  // The vertical part of the direction comes before the horizontal one in the constructor, the
  // other way round from BallCase.
  ef::CFireBall ball({2.0f, 10.0f, 0.0f}, 0xC8C85032u, c.dy, 0.0, c.dx, 1.0f);
  EXPECT_NEAR(ball.life, c.life, 1e-4);
  EXPECT_NEAR(ball.end.x, c.end_x, 1e-4f);
  // A ball that would not come down gets no path: it ends at its first update, so there is no
  // landing point or rectangle left to check.
  if (c.life == 0.0) {
    EXPECT_FALSE(ball.Update(0.0));
    return;
  }
  EXPECT_FLOAT_EQ(ball.end.y, 0.0f);
  const std::vector<EffectPoint> rect = Rects(ball);
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_FLOAT_EQ(rect[0].values[2] - rect[0].values[0], 1.2f);  // the middle 60 % of 2 wide
  // Seven frames reach 0.7 s, just short of the life of 0.7071; the eighth passes it.
  EXPECT_TRUE(Drive(ball, 0.1, 7));
  EXPECT_FALSE(Drive(ball, 0.1, 1));
}

// Going down at 45 degrees from a height of 10, the ball covers 10 * sqrt(2) = 14.14 units in
// 0.7071 s, which is 20 units a second, and lands 10 units further on, at x = 2 + 10 = 12.
INSTANTIATE_TEST_SUITE_P(Directions, FireBallTest,
                         ::testing::Values(BallCase{"DownRight", 1.0f, -1.0f, 0.70710677, 12.0f},
                                           BallCase{"Horizontal", 1.0f, 0.0f, 0.0, 2.0f},
                                           BallCase{"Rising", 1.0f, 1.0f, 0.0, 2.0f}),
                         [](const ::testing::TestParamInfo<BallCase>& info) { return std::string(info.param.name); });

TEST_F(FireTest, TheRotatingBallLeavesAlongItsAngleAndTurnsByItsSign) {
  const D3DXVECTOR3 centre(0.0f, 5.0f, 0.0f);
  // Builds a new ball for each reading and gives the angle of its marker as seen from the centre.
  // The first argument is in turns, so 0.25 is pi / 2. The clock must be above 0, as the angle has
  // no meaning at the centre itself, and small enough that the ball has not turned past pi, where
  // atan2 changes sign.
  const auto heading = [&](const float t, const double clock) {
    ef::CRotateFireBall ball(centre, t, 0.0, 1.0f);
    EXPECT_DOUBLE_EQ(ball.life, 3.0);
    ball.marker->clock = clock;
    ball.marker->Update(0.0);
    const D3DXVECTOR3 off = ball.marker->current.position - centre;
    return std::atan2(off.y, off.x);
  };
  // The tolerance of 0.03 leaves room for the little the ball has already turned after 0.01 s.
  EXPECT_NEAR(heading(0.25f, 0.01), kPi / 2.0f, 0.03f);
  EXPECT_GT(heading(0.25f, 0.3), kPi / 2.0f);  // toward -x
  EXPECT_NEAR(heading(-0.25f, 0.01), -kPi / 2.0f, 0.03f);
  EXPECT_LT(heading(-0.25f, 0.3), -kPi / 2.0f);  // the other way round
}

TEST_F(FireTest, AShortBreathBuildsOneStreamPerDirectionInTheDefaultColour) {
  ef::MakeFireBreath_462({0.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 0.0f}, 1.0f, 9, 0.1f);
  const std::vector<ef::CFireBreath*> breaths = Live<ef::CFireBreath>();
  ASSERT_EQ(breaths.size(), 5u);
  for (int j = 0; j < 5; ++j) {
    const ef::CFireBreath& breath = *breaths[j];
    EXPECT_EQ(breath.colour, 0xC8C85032u);
    // The tolerance is needed because 0.1f widened to double is not exactly 0.1.
    EXPECT_NEAR(breath.travel_time, 0.1, 1e-6);
    const D3DXVECTOR3 d = breath.end - breath.start;
    // The five streams fan out about the vertical in steps of 18 degrees, from -36 to 36, with the
    // middle one straight at the target. The minus before d.z makes positive angles turn toward
    // -z.
    EXPECT_NEAR(std::atan2(-d.z, d.x), static_cast<float>(j - 2) * kPi / 10.0f, 1e-5f) << j;
    EXPECT_TRUE(breath.high_layer);
  }
  // The two sounds are played once for the whole fan, not once per stream.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef063"}));
}

// With the start equal to the end there is no direction or travel time to work with, so the breath
// must leave the table even on an update of 0 s.
TEST_F(FireTest, AZeroLengthBreathEndsInItsFirstUpdate) {
  new ef::CFireBreath(0.0, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.0f, 0xC8C85032u, false, 1);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Live<ef::CFireBreath>().empty());
}

TEST_F(FireTest, ANegativeCountMarchesTheFlamesToTheOtherSide) {
  // The value -3 holds both the number of flames and their side: the total takes its size and the
  // direction its sign.
  std::unique_ptr<CEffect> row(tovrane::CreateEffectById(Request(97, {1.0f, 0.0f, 0.0f}, -3.0f, 0.0f, 1.0f)));
  auto* const flames = dynamic_cast<ef::CGroundFlame*>(row.get());
  ASSERT_NE(flames, nullptr);
  EXPECT_EQ(flames->total, 3);
  EXPECT_FLOAT_EQ(flames->direction, -1.0f);
  EXPECT_FALSE(InTheTable(row.get()));
  Drive(*flames, 0.05, 7);  // 0.35 s: the ticks at 0.1, 0.2 and 0.3
  ASSERT_EQ(flames->markers.size(), 3u);
  // Flames stand 1.5 units apart, so the row goes from 1 to -0.5 and then -2.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(flames->markers[i]->start.position.x, 1.0f - 1.5f * i) << i;
  // Each flame's rectangle grows up from its foot.
  const std::vector<EffectPoint> rects = Rects(*flames);
  ASSERT_EQ(rects.size(), 3u);
  // The flames differ in age and so in height, yet this edge is the same for all three.
  for (const EffectPoint& rect : rects) EXPECT_FLOAT_EQ(rect.values[3], 0.3f);
  // The row itself stays with its requester, but the flames it lights are in the table.
  EXPECT_EQ(Live<ef::CFlame>().size(), 3u);
}

TEST_F(FireTest, ALongFrameMakesTheMissedFlamesWithTheirAges) {
  ef::CGroundFlame flames({0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0xC8C85032u, 5, false, 0.0);
  flames.Update(0.0);
  // One frame of 0.35 s has to make up for three ticks. Each flame gets the age it would have had
  // without the long frame, 0.35, 0.25 and 0.15 s, instead of all starting together.
  flames.clock = 0.35;
  flames.Update(0.35);
  ASSERT_EQ(flames.markers.size(), 3u);  // the ticks at 0.1, 0.2 and 0.3
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(flames.markers[i]->clock, 0.35 - 0.1 * i, 1e-9) << i;
  // The first flame's rectangle has sprung up in its first quarter (0.2 s).
  EXPECT_FLOAT_EQ(flames.markers[0]->current.half_size.y, 1.5f);
}

// A value of 0.5 holds no whole flame. The factory still returns an effect, and it is the first
// update that ends it.
TEST_F(FireTest, ACountBelowOneMakesNoFlameAndEndsAtOnce) {
  std::unique_ptr<CEffect> row(tovrane::CreateEffectById(Request(126, {0.0f, 0.0f, 0.0f}, 0.5f)));
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->Update(0.0));
  EXPECT_TRUE(Live<ef::CFlame>().empty());
}

// The stat-up columns come from their own family; a stand-in records what each flame hands it.
std::vector<ef::FactoryArgs>& UpperCalls() {
  // The list lasts for the whole program, since the maker registered below writes to it from
  // outside the test body; a test that reads it has to clear it first.
  static std::vector<ef::FactoryArgs> calls;
  return calls;
}

TEST_F(FireTest, TheExtraFlagSendsUpAColumnPerFlameAndEndsWithItsSound) {
  UpperCalls().clear();
  // Takes the place of the column family's maker and must be registered before the request is
  // made. It keeps a copy of the arguments and returns null, so the row also has to manage without
  // a column.
  ef::RegisterEffectMaker("efEffect::CUpper", [](const EffectRequest&, const ef::FactoryArgs& args) -> CEffect* {
    UpperCalls().push_back(args);
    return nullptr;
  });
  std::unique_ptr<CEffect> row(tovrane::CreateEffectById(Request(143, {0.0f, 0.0f, 0.0f}, 2.0f)));
  Drive(*row, 0.05, 4);
  ASSERT_EQ(UpperCalls().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const ef::FactoryArgs& args = UpperCalls()[i];
    EXPECT_EQ(args.colours[0], 0xC8C85032u);
    EXPECT_FLOAT_EQ(args.numbers[0], 1.0f);
    EXPECT_EQ(args.integers[0], 0);
    EXPECT_EQ(args.integers[1], 5);
    EXPECT_FLOAT_EQ(args.sizes[0], 1.2f);
    // The columns rise where the flames stand, at x = 0 and 1.5.
    EXPECT_FLOAT_EQ(args.position.x, 1.5f * i);
    EXPECT_FLOAT_EQ(args.position.y, 0.3f);
  }
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef064", "ef063"}));
  // The makers are shared by all tests, so the recording one is taken out again here.
  ef::test::ResetEffectMakers();
}

TEST_F(FireTest, ABurstDroppedFromNineLandsInHalfASecondAndScattersEight) {
  // The fragments leave in one of two patterns chosen by the generator, so several seeds are tried
  // and either pattern is accepted.
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    ResetEffectRuntime();
    // Set after the reset, which would otherwise put the known state back. Only the first word
    // varies; the other three keep the state from being all zero, from which xorshift never gets
    // away.
    global_xorshift128() = {seed, 362436069u, 521288629u, 88675123u};
    std::unique_ptr<CEffect> effect(tovrane::CreateEffectById(Request(121, {3.0f, 9.0f, 0.0f}, 0.5f)));
    auto* const burst = dynamic_cast<ef::CFireBurst*>(effect.get());
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(InTheTable(effect.get()));
    EXPECT_DOUBLE_EQ(burst->marker->life, 0.5);
    EXPECT_NEAR(burst->marker->position_channel.x1[1], 0.0f, 1e-5f);  // 9 straight down
    EXPECT_EQ(Rects(*burst).size(), 1u);
    // Eleven frames reach 0.55 s, just past the landing at 0.5: the falling marker is gone and the
    // fragments have taken over its rectangle.
    Drive(*burst, 0.05, 11);
    ASSERT_EQ(burst->marker, nullptr);
    ASSERT_EQ(burst->fragments.size(), 8u);
    EXPECT_EQ(Rects(*burst).size(), 8u);
    const ef::EffectMarker& first = *burst->fragments[0];
    // The heading is taken from the start of the first fragment's path to its end. Eight even
    // directions lie pi / 4 apart, so the turned pattern is off by half a gap, pi / 8.
    const float angle = std::atan2(first.position_channel.x1[1] - first.start.position.y,
                                   first.position_channel.x1[0] - first.start.position.x);
    const bool turned = std::fabs(angle - kPi / 8.0f) < 1e-4f;
    EXPECT_TRUE(turned || std::fabs(angle) < 1e-4f) << angle;
    EXPECT_NEAR(first.start.position.y, 0.0f, 1e-4f);
    // The fragments fly 1.5 s.
    EXPECT_TRUE(Drive(*burst, 0.05, 29));
    EXPECT_FALSE(Drive(*burst, 0.05, 2));
  }
}

TEST_F(FireTest, ABurstWithASecondValueFallsInGroupTwoAndItsSmokeJoinsIt) {
  std::unique_ptr<CEffect> burst(tovrane::CreateEffectById(Request(122, {0.0f, 9.0f, 0.0f}, 0.5f, 1.0f)));
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->group_mask, 2u);
  // The switch is global and would pull unrelated particles into group 2 if it stayed up, so it is
  // checked after the request and again after the update that makes the smoke.
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);  // cleared after the request
  burst->clock = 0.05;
  burst->Update(0.05);  // two ticks of smoke
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);
  std::size_t smoke = 0;
  for (const tovrane::CBillboard* particle : Particles(5)) {
    // Particles of the class CBBAfter are left out even with the smoke texture, so that just the
    // two smoke puffs of the ticks are counted.
    if (TextureOf(particle) != "smoke" || dynamic_cast<const tovrane::CBBAfter*>(particle) != nullptr) continue;
    EXPECT_EQ(particle->group_mask, 2u);
    ++smoke;
  }
  EXPECT_EQ(smoke, 2u);
  std::unique_ptr<CEffect> plain(tovrane::CreateEffectById(Request(122, {0.0f, 9.0f, 0.0f}, 0.5f, 0.0f)));
  EXPECT_EQ(plain->group_mask, 1u);
}

}  // namespace fire_test

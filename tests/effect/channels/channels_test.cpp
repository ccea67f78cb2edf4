// The channel functions at their phase edges, one table of cases.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "effect/channels/channels.h"

namespace ef = tovrane::efEffect;

namespace {

// Angles in radians. The swing cases pass a quarter turn in x2, so the swing from 3 back to 1 is
// at 1 + 2 * cos(pi / 4) = 2.41421356 when half of it is done.
constexpr float kHalfPi = 1.57079633f;
// The orbit cases use it to end across the base: azimuth 0 points along +x and pi along -x, so
// base x 1 with radius 4 ends at 1 - 4 = -3.
constexpr float kPi = 3.14159265f;

// One call of a channel function with its inputs and the result it must give. The arrays have four
// floats whatever the width, and short braces fill up with zeros, so `{}` passes zeros and not a
// null pointer.
struct ChannelCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // characters that gtest accepts in a name.
  std::string name;
  ef::ChannelFunction function;
  ef::ChannelParam param;
  // How many components the function may write; the components from here up to the fourth must
  // stay as they were.
  int width;
  std::array<float, 4> start, x1, x2;
  // The clock may lie beyond the life: the Rate3 case has clock 1.5 in a life of 0.5 and expects 2
  // + 2 * 1.5 = 5, so the clock must not be clamped there.
  double clock, life;
  std::array<float, 4> expected;
  // The return value expected from the function. Only the arc shot that has reached its end clears
  // it, and it must still write its landing point.
  bool animating = true;
};

class ChannelTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelTest, WritesItsValue) {
  const ChannelCase& c = GetParam();
  // The fill value lets the second loop tell an untouched component from one that was set to zero.
  std::array<float, 4> out{7.0f, 7.0f, 7.0f, 7.0f};
  EXPECT_EQ(c.function(out.data(), c.start.data(), c.clock, c.life, c.param, c.x1.data(), c.x2.data()), c.animating);
  // The tolerance is absolute. Near 10, the largest size expected here, neighbouring floats are
  // about 1e-6 apart, so it allows roughly two steps of rounding.
  for (int i = 0; i < c.width; ++i) EXPECT_NEAR(out[i], c.expected[i], 2e-6) << "component " << i;
  // Compared exactly, since nothing may have been computed into these components.
  for (int i = c.width; i < 4; ++i) EXPECT_EQ(out[i], 7.0f) << "beyond the width, component " << i;
}

// A ChannelParam carries either an easing, as in these two, or a number made by
// ChannelParam::Phase, which the rise cases use instead.
const ef::ChannelParam kLinear(tovrane::EaseLinear);
const ef::ChannelParam kSquare(tovrane::EaseSquare);

// Worked values: the envelope with edges 0.2 and 0.8 gives 0.8 * 0.1 / 0.2 = 0.4 while rising and
// 0.8 * (1 - 0.9) / (1 - 0.8) = 0.4 while falling. Ballistic3 gives y = 2 * 0.5 - 10 * 0.5 * 0.5 /
// 2 = -0.25. The arc of height 4 is at 4 * 4 * 0.25 * 0.75 = 3 after a quarter. Square easing at
// 0.5 gives 0.25, so that orbit has azimuth 0, elevation pi / 4 and radius 1.
INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelTest,
    ::testing::Values(
        ChannelCase{"NoneWritesNothing", ef::ChannelNone, kLinear, 0, {1}, {2}, {3}, 0.5, 1.0, {}},
        ChannelCase{"Lerp4ColourWithSquare", ef::ChannelLerp4, kSquare, 4, {0, 0, 0, 1}, {1, 1, 1, 0}, {}, 0.5, 1.0,
                    {0.25f, 0.25f, 0.25f, 0.75f}},
        ChannelCase{"EnvelopeRising", ef::ChannelEnvelope, kLinear, 1, {0.8f}, {0.2f}, {0.8f}, 0.1, 1.0, {0.4f}},
        ChannelCase{"EnvelopeHolding", ef::ChannelEnvelope, kLinear, 1, {0.8f}, {0.2f}, {0.8f}, 0.5, 1.0, {0.8f}},
        ChannelCase{"EnvelopeFalling", ef::ChannelEnvelope, kLinear, 1, {0.8f}, {0.2f}, {0.8f}, 0.9, 1.0, {0.4f}},
        ChannelCase{"EnvelopeFallingAtTheEndHolds", ef::ChannelEnvelope, kLinear, 1, {0.8f}, {0.2f}, {1.0f}, 1.0, 1.0,
                    {0.8f}},
        ChannelCase{"Rate3IgnoresTheLife", ef::ChannelRate3, kLinear, 3, {1, 2, 3}, {0, 2, 0}, {}, 1.5, 0.5,
                    {1, 5, 3}},
        ChannelCase{"Ballistic3", ef::ChannelBallistic3, kLinear, 3, {0, 0, 0}, {1, 2, 0}, {0, -10, 0}, 0.5, 9.0,
                    {0.5f, -0.25f, 0}},
        ChannelCase{"ArcShotAboveGround", ef::ChannelArcShot, kLinear, 3, {0, 0, 0}, {10, 0, 0}, {0, 4, 0}, 0.25, 1.0,
                    {2.5f, 3, 0}},
        ChannelCase{"ArcShotLandsFalse", ef::ChannelArcShot, kLinear, 3, {0, 0, 0}, {10, 0, 0}, {0, 4, 0}, 1.0, 1.0,
                    {10, 0, 0}, false},
        ChannelCase{"BounceFirstApex", ef::ChannelBounce, kLinear, 3, {0, 1, 0}, {10, 4, 20}, {}, 0.25, 1.0,
                    {3.5f, 5, 7}},
        ChannelCase{"BounceFirstTouchDown", ef::ChannelBounce, kLinear, 3, {0, 1, 0}, {10, 4, 20}, {}, 0.5, 1.0,
                    {7, 1, 14}},
        ChannelCase{"BounceSecondTouchDown", ef::ChannelBounce, kLinear, 3, {0, 1, 0}, {10, 4, 20}, {}, 1.0, 1.0,
                    {10, 1, 20}},
        ChannelCase{"PopScaleStart", ef::ChannelPopScale, kLinear, 2, {}, {2, 3}, {}, 0.0, 1.0, {0, 0}},
        ChannelCase{"PopScaleGrowing", ef::ChannelPopScale, kLinear, 2, {}, {2, 3}, {}, 0.125, 1.0,
                    {0.41670029f, 1.2499875f}},
        ChannelCase{"PopScaleSettled", ef::ChannelPopScale, kLinear, 2, {}, {2, 3}, {}, 0.6, 1.0, {2, 3}},
        ChannelCase{"HopY", ef::ChannelHopY, kLinear, 3, {0, 1, 0}, {4, 3, 2}, {}, 0.5, 1.0, {2, 3, 1}},
        ChannelCase{"Rise3PhaseStart", ef::ChannelRise3Phase, ef::ChannelParam::Phase(0), 3, {0, 0, 0}, {0, 3, 0},
                    {0, 5, 0}, 0.0, 2.0, {0.27961173f, 0, 0}},
        ChannelCase{"Rise3PhaseDrift", ef::ChannelRise3Phase, ef::ChannelParam::Phase(0), 3, {0, 0, 0}, {0, 3, 0},
                    {0, 5, 0}, 0.3, 2.0, {0.27961173f, 3, 0}},
        ChannelCase{"Rise3PhaseSettled", ef::ChannelRise3Phase, ef::ChannelParam::Phase(0), 3, {0, 0, 0}, {0, 3, 0},
                    {0, 5, 0}, 1.2, 2.0, {-0.29884938f, 5, 0}},
        ChannelCase{"Rise3PhaseByPhase", ef::ChannelRise3Phase, ef::ChannelParam::Phase(30), 3, {0, 0, 0}, {0, 3, 0},
                    {0, 5, 0}, 0.0, 2.0, {0.20263895f, 0, 0}},
        ChannelCase{"Rise2PhaseDrift", ef::ChannelRise2Phase, ef::ChannelParam::Phase(0), 3, {0, 0, 0}, {0, 3, 0},
                    {0, 5, 0}, 0.5, 2.0, {0.27278923f, 3, 0}},
        ChannelCase{"Swing3PhaseHolding", ef::ChannelSwing3Phase, kLinear, 2, {1, 1}, {3, 5}, {kHalfPi, kHalfPi},
                    0.1, 1.0, {3, 5}},
        ChannelCase{"Swing3PhaseSwinging", ef::ChannelSwing3Phase, kLinear, 2, {1, 1}, {3, 5}, {kHalfPi, kHalfPi},
                    0.375, 1.0, {2.41421356f, 3.82842712f}},
        ChannelCase{"Swing3PhaseBack", ef::ChannelSwing3Phase, kLinear, 2, {1, 1}, {3, 5}, {kHalfPi, kHalfPi}, 0.6,
                    1.0, {1, 1}},
        ChannelCase{"Swing2PhaseEnd", ef::ChannelSwing2Phase, kLinear, 2, {1, 1}, {3, 5}, {kHalfPi, kHalfPi}, 1.0,
                    1.0, {1, 1}},
        ChannelCase{"Curve3Middle", ef::ChannelCurve3, kLinear, 3, {0, 0, 0}, {4, 0, 0}, {0, 2, 0}, 0.5, 1.0,
                    {2, 0.5f, 0}},
        ChannelCase{"Curve3End", ef::ChannelCurve3, kLinear, 3, {0, 0, 0}, {4, 0, 0}, {0, 2, 0}, 1.0, 1.0, {4, 0, 0}},
        // The orbit: x1 and x2 hold (azimuth, elevation, radius) at the start and at the end.
        ChannelCase{"OrbitRadiusZeroStaysAtTheBase", ef::OrbitChannel, kLinear, 3, {1, 2, 3}, {1, 0.5f, 0},
                    {2, 1, 0}, 0.5, 1.0, {1, 2, 3}},
        ChannelCase{"OrbitStartStraightUp", ef::OrbitChannel, kLinear, 3, {1, 2, 3}, {0, kHalfPi, 2}, {kPi, 0, 4},
                    0.0, 2.0, {1, 4, 3}},
        ChannelCase{"OrbitLinearHalfway", ef::OrbitChannel, kLinear, 3, {1, 2, 3}, {0, 0, 2}, {kPi, 0, 4}, 1.0, 2.0,
                    {1, 2, 6}},
        ChannelCase{"OrbitEndAcross", ef::OrbitChannel, kLinear, 3, {1, 2, 3}, {0, 0, 2}, {kPi, 0, 4}, 2.0, 2.0,
                    {-3, 2, 3}},
        ChannelCase{"OrbitSquareEasingRisesSlowly", ef::OrbitChannel, kSquare, 3, {0, 0, 0}, {0, 0, 0},
                    {0, kPi, 4}, 0.5, 1.0, {0.70710678f, 0.70710678f, 0}},
        ChannelCase{"OrbitNoEasingActsAsLinear", ef::OrbitChannel, ef::ChannelParam(), 3, {0, 0, 0}, {0, 0, 0},
                    {kPi, 0, 4}, 0.5, 1.0, {0, 0, 2}}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

}  // namespace

// The element effects' easings: the shaped rises, holds and falls as a table of values, and the
// blink that steps the global generator once per call.
#include <gtest/gtest.h>

#include <string>

#include "effect/easing/effect_easing.h"
#include "tlib/sys/random.h"

namespace element_easings_test {

// One sample of one easing. The function is held directly instead of by table number, and the name
// serves both as the test's name and in the failure message, so it must be unique and free of
// spaces.
struct ShapedCase {
  std::string name;
  tovrane::EasingFunction easing;
  double t;
  float expected;
};

class ElementEasingTest : public ::testing::TestWithParam<ShapedCase> {};

TEST_P(ElementEasingTest, GivesThePartsValue) {
  const ShapedCase& c = GetParam();
  EXPECT_NEAR(c.easing(c.t), c.expected, 1e-6) << c.name << " at " << c.t;
}

using tovrane::efEffect::EaseInOut05_90;
using tovrane::efEffect::EaseInOut50_85;
using tovrane::efEffect::EaseSqrtIn15;

// The rows fit straight ramps for the two InOut shapes: 0.25 / 0.5 = 0.5 on the rise of
// EaseInOut50_85 and (1 - 0.925) / 0.15 = 0.5 on its fall. EaseSqrtIn15 fits a root of the scaled
// input: 0.0375 / 0.15 = 0.25, whose root is 0.5. The rows at 0.05, 0.5, 0.85 and 0.9 pin the
// corners, where the hold already or still gives 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ElementEasingTest,
    ::testing::Values(ShapedCase{"InOut50_85_Rise", EaseInOut50_85, 0.25, 0.5f},
                      ShapedCase{"InOut50_85_Start", EaseInOut50_85, 0.0, 0.0f},
                      ShapedCase{"InOut50_85_HoldFromHalf", EaseInOut50_85, 0.5, 1.0f},
                      ShapedCase{"InOut50_85_HoldTo85", EaseInOut50_85, 0.85, 1.0f},
                      ShapedCase{"InOut50_85_Fall", EaseInOut50_85, 0.925, 0.5f},
                      ShapedCase{"InOut50_85_End", EaseInOut50_85, 1.0, 0.0f},
                      ShapedCase{"InOut05_90_Rise", EaseInOut05_90, 0.025, 0.5f},
                      ShapedCase{"InOut05_90_HoldFrom05", EaseInOut05_90, 0.05, 1.0f},
                      ShapedCase{"InOut05_90_HoldTo90", EaseInOut05_90, 0.9, 1.0f},
                      ShapedCase{"InOut05_90_Fall", EaseInOut05_90, 0.95, 0.5f},
                      ShapedCase{"InOut05_90_End", EaseInOut05_90, 1.0, 0.0f},
                      ShapedCase{"SqrtIn15_Start", EaseSqrtIn15, 0.0, 0.0f},
                      ShapedCase{"SqrtIn15_Rise", EaseSqrtIn15, 0.0375, 0.5f},
                      ShapedCase{"SqrtIn15_Top", EaseSqrtIn15, 0.15, 1.0f},
                      ShapedCase{"SqrtIn15_Past", EaseSqrtIn15, 0.8, 1.0f}),
    [](const ::testing::TestParamInfo<ShapedCase>& info) { return info.param.name; });

TEST(ElementEasing, SqrtIn15IsExactlyOneFromItsBound) {
  // Compared without tolerance, unlike the table: from the bound on, the result must be 1 itself
  // and not a root that rounds close to it.
  EXPECT_EQ(EaseSqrtIn15(0.15), 1.0f);
  EXPECT_EQ(EaseSqrtIn15(2.0), 1.0f);
}

TEST(ElementEasing, BlinkStepsTheGlobalGeneratorOncePerCallAndAnswersByTheLowBit) {
  // The generator is shared by the whole program, so its state is copied here and put back at the
  // end. The checks between are all EXPECT, which do not leave the test early, so the last line is
  // reached even after a failure.
  const xorshift128_t saved = global_xorshift128();
  const xorshift128_t start{123456789u, 362436069u, 521288629u, 88675123u};
  xorshift128_t expected = start;
  global_xorshift128() = start;
  for (int call = 0; call < 2; ++call) {
    // The private copy steps first, so it holds the state the generator should have after the
    // call. The answer comes from that new w: an even w gives 1, an odd one 0.
    xorshift128_step(expected);
    const float answer = tovrane::efEffect::EaseBlink(0.37);
    EXPECT_EQ(answer, (expected.w & 1u) == 0 ? 1.0f : 0.0f) << call;
    // A call that drew no number, or two, would leave the generator out of line with the copy.
    EXPECT_EQ(global_xorshift128().x, expected.x);
    EXPECT_EQ(global_xorshift128().w, expected.w);
  }
  global_xorshift128() = saved;
}

TEST(ElementEasing, BlinkIgnoresItsInput) {
  const xorshift128_t saved = global_xorshift128();
  for (const double t : {0.0, 0.5, 1.0, -3.0}) {
    // The same state is set before both calls. Without the second reset, the next call would draw
    // the following number, and a difference would say nothing about the input.
    global_xorshift128() = {1u, 2u, 3u, 4u};
    const float first = tovrane::efEffect::EaseBlink(t);
    global_xorshift128() = {1u, 2u, 3u, 4u};
    EXPECT_EQ(tovrane::efEffect::EaseBlink(0.25), first) << t;
    EXPECT_TRUE(first == 0.0f || first == 1.0f);
  }
  global_xorshift128() = saved;
}

TEST(ElementEasing, TheNamedTableMembersAreTheirNumbers) {
  // Functions are compared by address, so an equal curve under another function would not pass.
  EXPECT_EQ(tovrane::EffectEasing[0], &tovrane::EaseOne);
  EXPECT_EQ(tovrane::EffectEasing[2], &tovrane::EaseSine);
  EXPECT_EQ(tovrane::EffectEasing[7], &tovrane::EaseSixteenthRoot);
  EXPECT_EQ(tovrane::EffectEasing[13], &tovrane::EaseSineBump);
}

}  // namespace element_easings_test

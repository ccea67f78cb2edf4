// Every numbered easing function at 0, 0.25, 0.5 and 1, one table; the lookup by a stored
// number; and the bumps used by address.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "effect/easing/effect_easing.h"

using tovrane::EffectEasing;
using tovrane::EffectEasingByNumber;

namespace {

// One row of the table. The number indexes EffectEasing directly, the shape serves only the test's
// name, and the four expected values stand in the same order as xs in the test body.
struct EasingCase {
  int number;
  std::string shape;
  std::array<float, 4> at;  // the values at 0, 0.25, 0.5 and 1
};

class EffectEasingTest : public ::testing::TestWithParam<EasingCase> {};

TEST_P(EffectEasingTest, GivesItsValues) {
  const EasingCase& c = GetParam();
  const std::array<double, 4> xs{0.0, 0.25, 0.5, 1.0};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The tolerance absorbs float rounding. Row 13 needs it: at 1 its sine gives about -8.7e-8,
    // while the row says 0.
    EXPECT_NEAR(EffectEasing[c.number](xs[i]), c.at[i], 1e-6) << "at " << xs[i];
  }
}

// Rows 15 to 22 apply a power to the tent of row 12. At 0.25 the tent is 0.5, so row 15 expects
// its square root 0.70710678 and row 21 its cube 0.125. Rows 8 and 19 stay 1 even where the input
// or the tent is 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, EffectEasingTest,
    ::testing::Values(EasingCase{0, "Constant", {1, 1, 1, 1}}, EasingCase{1, "Linear", {0, 0.25f, 0.5f, 1}},
                      EasingCase{2, "Sine", {0, 0.38268343f, 0.70710678f, 1}},
                      EasingCase{3, "Cosine", {0, 0.14644661f, 0.5f, 1}},
                      EasingCase{4, "SquareRoot", {0, 0.5f, 0.70710678f, 1}},
                      EasingCase{5, "FourthRoot", {0, 0.70710678f, 0.84089642f, 1}},
                      EasingCase{6, "EighthRoot", {0, 0.84089642f, 0.91700404f, 1}},
                      EasingCase{7, "SixteenthRoot", {0, 0.91700404f, 0.95760328f, 1}},
                      EasingCase{8, "OnePower", {1, 1, 1, 1}}, EasingCase{9, "Square", {0, 0.0625f, 0.25f, 1}},
                      EasingCase{10, "Cube", {0, 0.015625f, 0.125f, 1}},
                      EasingCase{11, "Fourth", {0, 0.00390625f, 0.0625f, 1}},
                      EasingCase{12, "Tent", {0, 0.5f, 1, 0}},
                      EasingCase{13, "SineBump", {0, 0.70710678f, 1, 0}},
                      EasingCase{14, "CosineBump", {0, 0.5f, 1, 0}},
                      EasingCase{15, "TentSquareRoot", {0, 0.70710678f, 1, 0}},
                      EasingCase{16, "TentFourthRoot", {0, 0.84089642f, 1, 0}},
                      EasingCase{17, "TentEighthRoot", {0, 0.91700404f, 1, 0}},
                      EasingCase{18, "TentSixteenthRoot", {0, 0.95760328f, 1, 0}},
                      EasingCase{19, "TentOnePower", {1, 1, 1, 1}},
                      EasingCase{20, "TentSquare", {0, 0.25f, 1, 0}},
                      EasingCase{21, "TentCube", {0, 0.125f, 1, 0}},
                      EasingCase{22, "TentFourth", {0, 0.0625f, 1, 0}}),
    [](const ::testing::TestParamInfo<EasingCase>& info) {
      // Test names must be unique within the suite, which the leading number ensures, for example
      // "Number12_Tent".
      return "Number" + std::to_string(info.param.number) + "_" + info.param.shape;
    });

TEST(EffectEasing, OvershootPassesThroughLinear) {
  // The comparison is exact: an input above 1 is neither clamped nor changed beyond its rounding
  // to float.
  EXPECT_EQ(EffectEasing[1](1.0333), 1.0333f);
}

TEST(EffectEasing, NumbersOutsideTheTableActAsLinear) {
  // The table above ends at 22, so 23 is the first number past it. The functions are compared by
  // address, and 12 shows that a number in range still gets its own entry.
  EXPECT_EQ(EffectEasingByNumber(23), EffectEasing[1]);
  EXPECT_EQ(EffectEasingByNumber(-1), EffectEasing[1]);
  EXPECT_EQ(EffectEasingByNumber(12), EffectEasing[12]);
}

TEST(EffectEasing, NamedMembersAreTheirNumbers) {
  EXPECT_EQ(EffectEasing[1], &tovrane::EaseLinear);
  EXPECT_EQ(EffectEasing[4], &tovrane::EaseSquareRoot);
  EXPECT_EQ(EffectEasing[5], &tovrane::EaseFourthRoot);
  EXPECT_EQ(EffectEasing[9], &tovrane::EaseSquare);
  EXPECT_EQ(EffectEasing[10], &tovrane::EaseCube);
}

TEST(EffectEasing, PiIsTheSinglePrecisionValue) {
  // sin of the float pi widened is -8.742278e-8, not 0.
  EXPECT_FLOAT_EQ(EffectEasing[13](1.0), -8.742278e-8f);
}

TEST(EffectEasing, BumpsRiseAndFallOnceTwiceAndFourTimes) {
  // Each hump of EaseAbsSin4 is 0.25 wide, so 0.375 is the top of the second one and 0.25 the zero
  // between the first two. That zero is only reached to within rounding, hence EXPECT_NEAR with an
  // absolute tolerance.
  EXPECT_FLOAT_EQ(tovrane::EaseAbsSin1(0.5), 1.0f);
  EXPECT_FLOAT_EQ(tovrane::EaseAbsSin2(0.25), 1.0f);
  EXPECT_FLOAT_EQ(tovrane::EaseAbsSin2(0.75), 1.0f);
  EXPECT_FLOAT_EQ(tovrane::EaseAbsSin4(0.375), 1.0f);
  EXPECT_NEAR(tovrane::EaseAbsSin4(0.25), 0.0f, 1e-6);
}

}  // namespace

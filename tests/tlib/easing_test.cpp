// The easing curves at their ends, at their branch boundaries and just inside them.
#include "tlib/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using tovrane::ease_curve;

// One row of the table below and one test: curve n at t must give expected. The row may place t
// outside 0 to 1, and n may be a number with no curve of its own, such as 1000, where t is
// expected back unchanged.
struct EaseCase {
  std::uint32_t n;
  double t;
  double expected;
};

std::string CaseName(const EaseCase& c) {
  // std::to_string gives six decimals, enough to keep 0.449999 and 0.45 apart. Two rows of one
  // curve that agree to six decimals would get the same name, which GoogleTest does not accept.
  std::string t = std::to_string(c.t);
  // Test names may hold only letters, digits and underscores: curve 0 at -0.25 becomes
  // "Curve0At_0_250000".
  for (char& ch : t)
    if (ch == '.' || ch == '-') ch = '_';
  return "Curve" + std::to_string(c.n) + "At" + t;
}

class EaseCurve : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurve, GivesTheHandComputedValue) {
  // The tolerance covers rounding in the expected values, yet is far below the steps under test:
  // curve 27 moves by about 0.008 between 0.449999 and 0.45, and curve 17 ends 0.0039 short of 1.
  EXPECT_NEAR(ease_curve(GetParam().n, GetParam().t), GetParam().expected, 1e-9);
}

// Ends (t = 0 and 1), the midpoint, and each strict boundary with a point just before it.
const EaseCase kCases[] = {
    {0, 0, 0}, {0, 0.5, 0.5}, {0, 1, 1},
    {1, 0, 0}, {1, 0.5, 0.70710678118654752}, {1, 1, 1},
    {2, 0, 0}, {2, 0.5, 0.29289321881345248}, {2, 1, 1},
    {3, 0, 0}, {3, 0.25, 0.14644660940672624}, {3, 0.5, 0.5}, {3, 1, 1},
    {4, 0, 0}, {4, 0.5, 0.25}, {4, 1, 1},
    {5, 0, 0}, {5, 0.5, 0.75}, {5, 1, 1},
    {6, 0, 0}, {6, 0.25, 0.125}, {6, 0.5, 0.5}, {6, 0.75, 0.875}, {6, 1, 1},
    {7, 0, 0}, {7, 0.5, 0.125}, {7, 1, 1},
    {8, 0, 0}, {8, 0.5, 0.875}, {8, 1, 1},
    {9, 0, 0}, {9, 0.25, 0.0625}, {9, 0.5, 0.5}, {9, 0.75, 0.9375}, {9, 1, 1},
    {10, 0, 0}, {10, 0.5, 0.0625}, {10, 1, 1},
    {11, 0, 0}, {11, 0.5, 0.9375}, {11, 1, 1},
    {12, 0, 0}, {12, 0.25, 0.03125}, {12, 0.5, 0.5}, {12, 0.75, 0.96875}, {12, 1, 1},
    {13, 0, 0}, {13, 0.5, 0.03125}, {13, 1, 1},
    {14, 0, 0}, {14, 0.5, 0.96875}, {14, 1, 1},
    {15, 0, 0}, {15, 0.25, 0.015625}, {15, 0.5, 0.5}, {15, 0.75, 0.984375}, {15, 1, 1},
    {16, 0, 0}, {16, 0.5, 15.0 / 255}, {16, 1, 1},
    {17, 0, 0}, {17, 0.5, 0.9375}, {17, 1, 0.99609375},
    {18, 0, 0.00048828125}, {18, 0.25, 0.015625}, {18, 0.5, 0.5}, {18, 0.75, 0.984375}, {18, 1, 0.99951171875},
    {19, 0, 0}, {19, 0.75, 0.5}, {19, 1, 1},
    {20, 0, 0}, {20, 0.25, 0.5}, {20, 1, 1},
    {21, 0, 0}, {21, 0.5, 0.86602540378443865}, {21, 1, 1},
    {22, 0, 0}, {22, 0.5, -0.0876975}, {22, 1, 1},
    {23, 0, 0}, {23, 0.5, 1.0876975}, {23, 1, 1},
    {24, 0, 0}, {24, 0.25, -0.09375}, {24, 0.5, 0.5}, {24, 0.75, 1.09375}, {24, 1, 1},
    {25, 0, 0}, {25, 0.5, 0.044194173824159220}, {25, 1, 1},
    {26, 0, 0}, {26, 0.5, 0.95580582617584078}, {26, 1, 1},
    // 27's boundaries are where its three pieces disagree, so the side taken is visible.
    {27, 0, 0},
    {27, 0.449999, 0.05130870895626574},
    {27, 0.45, 0.05916106078064498},
    {27, 0.5, 0.5},
    {27, 0.549999, 0.9408313143790091},
    {27, 0.55, 0.9486816737435524},
    {27, 1, 1},
    {28, 0, 0}, {28, 0.5, 0.088388347648318441}, {28, 1, 1},
    {29, 0, 0}, {29, 0.5, 0.91161165235168156}, {29, 1, 1},
    {30, 0, 0}, {30, 0.25, 0.088388347648318441}, {30, 0.5, 0.5}, {30, 0.75, 0.91161165235168156}, {30, 1, 1},
    {31, 0, 1}, {31, 0.5, 1}, {31, -3, 1},
    {32, 0.3, 0.3}, {33, -2, -2}, {1000, 0.7, 0.7}, {0xFFFFFFFFu, 2.5, 2.5},
    {0, -0.25, -0.25}, {0, 1.5, 1.5},
};

INSTANTIATE_TEST_SUITE_P(Easing, EaseCurve, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param); });

// Compares without a tolerance, so a tiny residue at an end, which the table would let pass, fails
// here.
TEST(Easing, ExactEnds) {
  EXPECT_EQ(ease_curve(16, 0), 0.0);
  EXPECT_EQ(ease_curve(16, 1), 1.0);
  EXPECT_EQ(ease_curve(6, 0.5), 0.5);
  EXPECT_EQ(ease_curve(30, 0), 0.0);
  EXPECT_EQ(ease_curve(31, 0), 1.0);
}

// NaN compares unequal to everything, itself included, so these inputs cannot be rows of the table
// and need isnan. They also show that t is not clamped to 0 to 1 first.
TEST(Easing, SquareRootCurvesGiveNaNOutsideTheUnitRange) {
  EXPECT_TRUE(std::isnan(ease_curve(19, 2)));
  EXPECT_TRUE(std::isnan(ease_curve(20, -1)));
  EXPECT_TRUE(std::isnan(ease_curve(21, 3)));
}

}  // namespace
